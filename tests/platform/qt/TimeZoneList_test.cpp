/*
 * Checks how Qt time zones become Windows records of bias and switching rules, and how the list of
 * such zones is ordered and labelled. Bias counts minutes and has the opposite sign of the UTC
 * offset, so UTC+1 is -60 and New York's UTC-5 is 300.
 */
#include "platform/qt/TimeZoneList.h"

#include <gtest/gtest.h>

using namespace zel;

namespace {
// A yearly rule instead of a date: wDay counts the Sundays of the month, with 5 for the last one,
// and the hour is the local time just before the switch. Fields not set here keep their defaults
// and take part in the comparison.
TSystemTime rule(uint16_t month, uint16_t week, uint16_t hour) {
    TSystemTime t;
    t.wMonth = month;
    t.wDayOfWeek = 0;  // Sunday
    t.wDay = week;
    t.wHour = hour;
    return t;
}
}  // namespace

TEST(TimeZoneList, BerlinAndNewYorkRecordsAsWindowsEncodesThem) {
    // The rule must not vary with the year although the date does: the last Sunday of March is the
    // 31st, 30th and 29th in these years.
    for (int year : {2024, 2025, 2026}) {
        auto berlin = TimeZoneInformationOf(QTimeZone("Europe/Berlin"), year);
        EXPECT_EQ(berlin.Bias, -60);
        EXPECT_EQ(berlin.StandardBias, 0);
        EXPECT_EQ(berlin.DaylightBias, -60);
        EXPECT_EQ(berlin.DaylightDate, rule(3, 5, 2)) << year;   // last Sunday of March, 02:00
        EXPECT_EQ(berlin.StandardDate, rule(10, 5, 3)) << year;  // last Sunday of October, 03:00
        EXPECT_EQ(berlin.standardName(), "W. Europe Standard Time");
        EXPECT_EQ(berlin.daylightName(), "W. Europe Daylight Time");

        auto newYork = TimeZoneInformationOf(QTimeZone("America/New_York"), year);
        EXPECT_EQ(newYork.Bias, 300);
        EXPECT_EQ(newYork.DaylightBias, -60);
        EXPECT_EQ(newYork.DaylightDate, rule(3, 2, 2)) << year;   // second Sunday of March
        EXPECT_EQ(newYork.StandardDate, rule(11, 1, 2)) << year;  // first Sunday of November
        EXPECT_EQ(newYork.toBytes().size(), 172u);
    }
}

TEST(TimeZoneList, ZoneWithoutDaylightSavingHasNoRule) {
    auto tokyo = TimeZoneInformationOf(QTimeZone("Asia/Tokyo"), 2025);
    EXPECT_EQ(tokyo.Bias, -540);
    EXPECT_EQ(tokyo.DaylightBias, 0);
    EXPECT_EQ(tokyo.DaylightDate, TSystemTime{});
    EXPECT_EQ(tokyo.StandardDate, TSystemTime{});
}

TEST(TimeZoneList, ListIsStableAndOrderedByOffset) {
    const auto& zones = SystemTimeZones();
    ASSERT_GT(zones.size(), 50u);
    // Bias falls as the offset rises, so the list runs from west to east; zones with equal bias
    // may stand side by side.
    for (size_t i = 1; i < zones.size(); ++i) EXPECT_GE(zones[i - 1].info.Bias, zones[i].info.Bias);
    auto berlin = std::find_if(zones.begin(), zones.end(), [](const auto& z) {
        return z.windowsId == "W. Europe Standard Time";
    });
    ASSERT_NE(berlin, zones.end());
    EXPECT_EQ(berlin->displayName, "(UTC+01:00) W. Europe Standard Time");
    EXPECT_EQ(berlin->info.Bias, -60);

    LoadSystemTimeZones();
    EXPECT_EQ(SystemTimeZoneInformation(), TimeZoneInformationOf(QTimeZone::systemTimeZone()));
}
