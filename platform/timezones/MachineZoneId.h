#pragma once
// The id of the zone the machine is set to, as the system names it.
//
// Contract
// - POSIX: the IANA id from TZ (a leading ":" dropped, a path cut after "zoneinfo/"),
//   /etc/timezone or the target of the /etc/localtime link ("Europe/Berlin").
// - Win32: the zone's key name in the system's zone list ("W. Europe Standard Time"), the id the
//   Windows zone lists use; TZ set for the C runtime is not looked at.
// - Empty when the system names no zone. Never raises.
#include <string>

namespace zel {

std::string machineZoneId();

}  // namespace zel
