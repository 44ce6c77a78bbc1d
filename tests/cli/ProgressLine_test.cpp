/*
 * Drives a progress line with a hand-moved clock and a string stream in place of the terminal, so
 * delays are tested exactly and without waiting. One test follows drawing, throttling and erasing;
 * the other expects silence when the terminal flag is false.
 */
#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A clock the test moves by hand.
struct FakeClock {
    Clock::time_point now{};
    zel::cli::ProgressLine::Clock fn() {
        // The function keeps a pointer to this object, so the clock must outlive the line that
        // uses it.
        return [this] { return now; };
    }
};

TEST(ProgressLine, ShowsOnATerminalAfterHalfASecondAndErasesItself) {
    std::ostringstream err;
    FakeClock clock;
    {
        zel::cli::ProgressLine line(err, true, "Importing", 10000, clock.fn());
        line.update(100);
        clock.now += 400ms;
        line.update(900);
        EXPECT_EQ(err.str(), "") << "quick work shows nothing";
        clock.now += 200ms;
        line.update(1200);
        EXPECT_EQ(err.str(), "\rImporting: 1200 of 10000 sessions");
        clock.now += 50ms;
        line.update(1300);  // redrawn at most ten times a second
        EXPECT_EQ(err.str(), "\rImporting: 1200 of 10000 sessions");
        // Now 150 ms after the draw at 600 ms, so the next update is drawn; 1300 never appears.
        clock.now += 100ms;
        line.update(1400);
        EXPECT_EQ(err.str(), "\rImporting: 1200 of 10000 sessions\rImporting: 1400 of 10000 sessions");
    }
    // Gone when the object goes: blanks over the line, the cursor back at its start.
    const std::string shown = "Importing: 1400 of 10000 sessions";
    EXPECT_EQ(err.str().substr(err.str().size() - shown.size() - 2),
              "\r" + std::string(shown.size(), ' ') + "\r");
}

TEST(ProgressLine, WritesNothingOffATerminal) {
    std::ostringstream err;
    FakeClock clock;
    zel::cli::ProgressLine line(err, false, "Backing up", 5, clock.fn());
    // Well past the half-second delay, so timing cannot explain the silence.
    clock.now += 10s;
    line.update(3);
    line.finish();
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(zel::cli::progressTerminal()) << "in-process callers never get a progress line";
}

}  // namespace
