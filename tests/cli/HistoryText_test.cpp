// Times of history entries for machines: ISO 8601 with the local offset as +hh:mm, whatever the
// zone, also where the offset is not whole hours or lies behind UTC.
#include "cli/HistoryText.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace {

class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::optional<std::string> previous_;
};

TEST(HistoryText, IsoTimesCarryTheLocalOffset) {
    constexpr int64_t kNewYear = 1767225600000;  // 2026-01-01T00:00:00Z
    const struct {
        const char* zone;
        const char* text;
    } cases[] = {
        {"UTC0", "2026-01-01T00:00:00+00:00"},
        {"CET-1", "2026-01-01T01:00:00+01:00"},
        {"XXX3:30", "2025-12-31T20:30:00-03:30"},
        {"YYY-13", "2026-01-01T13:00:00+13:00"},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        EXPECT_EQ(zel::cli::isoTimeText(kNewYear + 999), c.text) << c.zone;
    }
}

}  // namespace
