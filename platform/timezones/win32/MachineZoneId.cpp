// Windows keeps the zone it is set to as a key of its zone list; that key name is the zone's id.
#include <windows.h>

#include "platform/timezones/MachineZoneId.h"
#include "platform/win32/WideText.h"

namespace zel {

std::string machineZoneId() {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return {};
    zone.TimeZoneKeyName[sizeof zone.TimeZoneKeyName / sizeof zone.TimeZoneKeyName[0] - 1] = L'\0';
    return win32::narrow(zone.TimeZoneKeyName);
}

}  // namespace zel
