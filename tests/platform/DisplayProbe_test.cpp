/*
 * Checks when the X display must be tried before the toolkit starts, and that one without a server
 * is reported as not answering.
 */
#include "platform/display/DisplayProbe.h"

#include <gtest/gtest.h>

using zel::display::needsXDisplayCheck;
using zel::display::xDisplayAnswers;

TEST(DisplayProbe, ChecksXOnlyWhenTheToolkitWillUseIt) {
    struct Case {
        const char* qpa;
        const char* display;
        const char* wayland;
        bool check;
    };
    // With no platform named, DISPLAY decides unless WAYLAND_DISPLAY is set. A named xcb is
    // checked even without a display.
    const Case cases[] = {
        {"", ":0", "", true},        {"xcb", "", "", true},          {"xcb:foo", ":1", "", true},
        {"", ":0", "wayland-0", false}, {"offscreen", ":0", "", false}, {"", "", "", false},
        {"wayland", ":0", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(needsXDisplayCheck(c.qpa, c.display, c.wayland), c.check)
            << c.qpa << " / " << c.display << " / " << c.wayland;
    }
}

TEST(DisplayProbe, ADisplayWithoutAServerDoesNotAnswer) {
    EXPECT_FALSE(xDisplayAnswers(":987"));
    EXPECT_FALSE(xDisplayAnswers("no-such-host.invalid:0"));
}
