/*
 * Checks the two texts made for a time zone, the display name with its UTC offset and the name
 * picked from an id and an offset, using fixed tables that do not depend on the machine's zone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/timezones/ClockTimeZone.h"
#include "platform/timezones/TimeZoneInformation.h"

// A bias of 210 is 3 hours 30 minutes behind UTC. Hours and minutes have to come from the
// magnitude, with the sign put in front; rounding -210 / 60 down would give -04.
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

// With an empty id the offset decides: 0 gives "UTC", -1 leaves the name empty.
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
