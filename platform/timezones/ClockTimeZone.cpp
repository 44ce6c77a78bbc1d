// Only standard C and C++ are used (broken-down local and UTC times compared field by field): the
// same code serves every platform the core is built for; the zone id is the system's own
// (platform/timezones/MachineZoneId.h).
#include "platform/timezones/ClockTimeZone.h"
#include "platform/timezones/MachineZoneId.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace zel {

namespace {

// Local time minus UTC at a moment, in minutes.
int offsetMinutesAt(std::time_t t) {
    std::tm local{};
    std::tm utc{};
    if (const std::tm* l = std::localtime(&t)) local = *l;
    if (const std::tm* u = std::gmtime(&t)) utc = *u;
    int days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    return days * 1440 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

// A moment on 1 January of the current year (at the time of day it is now), in UTC terms.
std::time_t firstOfJanuary() {
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    return now - static_cast<std::time_t>(utc ? utc->tm_yday : 0) * 86400;
}

}  // namespace

std::string ClockZoneName(std::string_view zoneId, int standardOffsetMinutes) {
    static constexpr std::array<std::string_view, 16> kUtcIds = {
        "UTC",           "Etc/UTC",  "UCT",  "Etc/UCT", "Universal", "Etc/Universal",
        "Zulu",          "Etc/Zulu", "GMT",  "Etc/GMT", "GMT0",      "Etc/GMT0",
        "Etc/Greenwich", "Greenwich", "GMT+0", "GMT-0"};
    if (std::find(kUtcIds.begin(), kUtcIds.end(), zoneId) != kUtcIds.end()) return "UTC";
    // A machine that names no zone runs on UTC when its clock never leaves offset 0.
    if (zoneId.empty() && standardOffsetMinutes == 0) return "UTC";
    return std::string(zoneId);
}

TTimeZoneInformation ClockTimeZoneInformation() {
    const std::time_t jan = firstOfJanuary();
    const int january = offsetMinutesAt(jan);
    const int july = offsetMinutesAt(jan + std::time_t(181) * 86400);
    const int standard = std::min(january, july);
    TTimeZoneInformation zone;
    zone.Bias = -standard;
    const std::string id = machineZoneId();
    zone.setStandardName(ClockZoneName(id, january == july ? standard : -1));
    return zone;
}

}  // namespace zel
