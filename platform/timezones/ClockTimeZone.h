#pragma once
// The machine's zone as the C library's clock sees it, for programs that run without the GUI's
// zone database (zelsession): enough to name the zone, not a full record.
//
// Contract
// - Bias is minus the standard offset from UTC in minutes: the smaller of the offsets on 1 January
//   and 1 July of the current year (daylight saving time adds to the standard offset). No yearly
//   rule is filled in: the record names the zone, it is not meant to be stored.
// - The standard name is the machine's zone id (platform/timezones/MachineZoneId.h: POSIX
//   "Europe/Berlin" from TZ, /etc/timezone or the /etc/localtime link; Windows "W. Europe
//   Standard Time"); ids of Coordinated Universal Time (UTC, Etc/UTC, GMT, Zulu, ...), and a
//   machine that names no zone and stays at offset 0 all year, give "UTC", the name the zone
//   lists use for it.
#include <string>
#include <string_view>

#include "platform/timezones/TimeZoneInformation.h"

namespace zel {

TTimeZoneInformation ClockTimeZoneInformation();
// The name part of ClockTimeZoneInformation for a zone id and the zone's offset in minutes
// (-1 for a zone with daylight saving time).
std::string ClockZoneName(std::string_view zoneId, int standardOffsetMinutes);

}  // namespace zel
