#include "platform/process/ConsoleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string bytes;
    size_t whole;
};

// "é" is 2 bytes, "М" 2, "東" 3, "😀" 4: a text cut inside one of them ends before it.
const Case kCases[] = {
    {"", 0},
    {"Caf", 3},
    {"Café", 5},
    {"Caf\xC3", 3},
    {"Москва", 12},
    {"Мо\xD0", 4},
    {"東京", 6},
    {"東\xE4\xBA", 3},
    {"😀", 4},
    {"a\xF0\x9F\x98", 1},
    {"\x80\x80", 2},
};

TEST(ConsoleText, WholeUtf8LengthEndsBeforeAnIncompleteSequence) {
    for (const Case& c : kCases)
        EXPECT_EQ(zel::platform::wholeUtf8Length(c.bytes), c.whole) << c.bytes;
}

}  // namespace
