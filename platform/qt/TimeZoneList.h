#pragma once
// The system's time zones as the Windows zone list presents them: one entry per Windows zone id,
// with a display name and the 172-byte TIME_ZONE_INFORMATION record, built from Qt's time-zone
// database. Also the provider of the machine's current zone for the core layer.
//
// Contract: SystemTimeZones() is built on first use (or by LoadSystemTimeZones) and
// kept for the program's lifetime; its order is stable (by standard offset from UTC, then display
// name). A zone without daylight saving time has zero dates and a daylight bias of 0. Yearly rules
// are taken from the given year's transitions (the current year by default) and encoded as
// Windows does: wYear 0, wMonth, wDayOfWeek (0 = Sunday), wDay = the week of the month (1 to 4,
// 5 = the last), wHour/wMinute in the local time in force before the change.
#include <QTimeZone>
#include <string>
#include <vector>

#include "platform/timezones/TimeZoneInformation.h"

namespace zel {

struct TTimeZoneEntry {
    std::string windowsId;    // "W. Europe Standard Time"
    std::string ianaId;       // the zone the record was built from, "Europe/Berlin"
    std::string displayName;  // "(UTC+01:00) W. Europe Standard Time"
    TTimeZoneInformation info;
};

// The record of one zone for a year (0 = the current year).
TTimeZoneInformation TimeZoneInformationOf(const QTimeZone& zone, int year = 0);

const std::vector<TTimeZoneEntry>& SystemTimeZones();
// Whether SystemTimeZones() has been built (it reads every zone of the system's database).
bool SystemTimeZonesBuilt();
// Installs the current-zone provider (SetSystemTimeZoneProvider) and leaves the list to be built
// on first use (the program's start: only a Properties dialog shows the list).
void InstallSystemTimeZoneProvider();
// Builds the list and installs the current-zone provider.
void LoadSystemTimeZones();

}  // namespace zel
