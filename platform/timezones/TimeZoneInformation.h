#pragma once
// The Windows TIME_ZONE_INFORMATION record as client applications read it from the registry:
// 172 bytes, little-endian, names as UTF-16 with room for 32 code units (zero-padded).
//
// Layout: Bias (int32), StandardName (32 x uint16), StandardDate (SYSTEMTIME: 8 x uint16),
// StandardBias (int32), DaylightName (32 x uint16), DaylightDate (SYSTEMTIME), DaylightBias
// (int32). Biases are minutes west of UTC (UTC = local time + bias).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct TSystemTime {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
    uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
    bool operator==(const TSystemTime&) const = default;
};

struct TTimeZoneInformation {
    int32_t Bias = 0;
    std::array<uint16_t, 32> StandardName{};
    TSystemTime StandardDate;
    int32_t StandardBias = 0;
    std::array<uint16_t, 32> DaylightName{};
    TSystemTime DaylightDate;
    int32_t DaylightBias = 0;

    static constexpr size_t kByteSize = 172;
    // The 172-byte record.
    std::vector<uint8_t> toBytes() const;
    // The record from 172 bytes; shorter input is zero-extended.
    static TTimeZoneInformation fromBytes(const std::vector<uint8_t>& bytes);

    // Names as UTF-8 (up to the first zero unit) and from UTF-8 (cut to 31 units).
    std::string standardName() const;
    std::string daylightName() const;
    void setStandardName(const std::string& utf8);
    void setDaylightName(const std::string& utf8);
    bool operator==(const TTimeZoneInformation&) const = default;
};

// The name under which the zone lists show a zone: "(UTC+01:00) " + its standard name, the offset
// being -Bias in hours and minutes ("(UTC-05:00) Eastern Standard Time").
std::string TimeZoneDisplayName(const TTimeZoneInformation& zone);

// The machine's current zone. The GUI layer installs a provider at start-up (the zone list is
// built from the toolkit's time-zone database); without one this is an all-zero record (UTC).
using TimeZoneProvider = TTimeZoneInformation (*)();
void SetSystemTimeZoneProvider(TimeZoneProvider provider);
TTimeZoneInformation SystemTimeZoneInformation();

}  // namespace zel
