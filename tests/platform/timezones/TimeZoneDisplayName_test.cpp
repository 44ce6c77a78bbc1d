#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/timezones/ClockTimeZone.h"
#include "platform/timezones/TimeZoneInformation.h"

TEST(TimeZoneDisplayName, OffsetIsMinusTheBiasInHoursAndMinutes) {
    struct Case {
        int32_t bias;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {-60, "W. Europe Standard Time", "(UTC+01:00) W. Europe Standard Time"},
        {300, "Eastern Standard Time", "(UTC-05:00) Eastern Standard Time"},
        {-330, "India Standard Time", "(UTC+05:30) India Standard Time"},
        {210, "Newfoundland Standard Time", "(UTC-03:30) Newfoundland Standard Time"},
        {-840, "Line Islands Standard Time", "(UTC+14:00) Line Islands Standard Time"},
        {0, "", "(UTC+00:00) "},
    };
    for (const Case& c : cases) {
        zel::TTimeZoneInformation zone;
        zone.Bias = c.bias;
        zone.setStandardName(c.name);
        EXPECT_EQ(zel::TimeZoneDisplayName(zone), c.expected);
    }
}

TEST(ClockTimeZone, NamesTheZoneByItsIdAndUtcAsTheZoneListsDo) {
    struct Case {
        const char* id;
        int offset;  // -1: a zone with daylight saving time
        const char* name;
    };
    const Case cases[] = {
        {"Etc/UTC", 0, "UTC"},   {"UTC", 0, "UTC"},
        {"GMT", 0, "UTC"},       {"", 0, "UTC"},
        {"", -1, ""},            {"Europe/Berlin", -1, "Europe/Berlin"},
        {"Asia/Kolkata", 330, "Asia/Kolkata"},
    };
    for (const Case& c : cases) EXPECT_EQ(zel::ClockZoneName(c.id, c.offset), c.name) << c.id;
}

TEST(ClockTimeZone, FollowsTheTzVariable) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    struct Case {
        const char* tz;
        const char* display;
    };
    for (const Case& c : {Case{"UTC", "(UTC+00:00) UTC"}, Case{":Etc/UTC", "(UTC+00:00) UTC"},
                          Case{"Asia/Kolkata", "(UTC+05:30) Asia/Kolkata"},
                          Case{"America/New_York", "(UTC-05:00) America/New_York"},
                          Case{"Australia/Sydney", "(UTC+10:00) Australia/Sydney"}}) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(zel::TimeZoneDisplayName(zel::ClockTimeZoneInformation()), c.display) << c.tz;
    }
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}
