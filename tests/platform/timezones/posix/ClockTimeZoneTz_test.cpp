// The clock's zone follows the C library's TZ variable with IANA zone ids, as POSIX systems read
// it (the Windows C runtime reads TZ in another form).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/timezones/ClockTimeZone.h"
#include "platform/timezones/TimeZoneInformation.h"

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
