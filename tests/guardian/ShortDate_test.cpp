/*
 * Runs rows of format, text and expected verdict through isValidShortDate, covering field order,
 * separator, leap years, short forms and malformed texts.
 */
#include "guardian/ShortDate.h"

#include <gtest/gtest.h>

#include <string>

// The century rule shows in 29.02.2000 passing and 29.02.1900 failing. An empty format still
// accepts month/day/year.
TEST(ShortDate, OrderAndSeparatorComeFromTheFormat) {
    struct {
        std::string format, text;
        bool valid;
    } cases[] = {
        {"M/d/yyyy", "12/31/2024", true},   {"M/d/yyyy", "31/12/2024", false},
        {"dd.MM.yyyy", "31.12.2024", true}, {"dd.MM.yyyy", "31.02.2024", false},
        {"dd.MM.yyyy", "29.02.2024", true}, {"dd.MM.yyyy", "29.02.2023", false},
        {"dd.MM.yyyy", "29.02.2000", true}, {"dd.MM.yyyy", "29.02.1900", false},
        {"yyyy-MM-dd", "2024-12-31", true}, {"yyyy-MM-dd", "2024/12/31", false},
        {"dd.MM.yyyy", "1.2", true},        {"dd.MM.yyyy", " 1.2.25 ", true},
        {"dd.MM.yyyy", "1.2.3.4", false},   {"dd.MM.yyyy", "1..2", false},
        {"dd.MM.yyyy", "1.2.", false},      {"dd.MM.yyyy", "x", false},
        {"dd.MM.yyyy", "", false},          {"dd.MM.yyyy", "0.1.2024", false},
        {"dd.MM.yyyy", "1.13.2024", false}, {"dd.MM.yyyy", "1.1.12345", false},
        {"dd.MM.yyyy", "1.1.0000", false},  {"", "12/31/2024", true},
    };
    // The year 2025 is passed in, so "1.2", which has no year, does not depend on the clock.
    for (const auto& c : cases) {
        EXPECT_EQ(zel::isValidShortDate(c.text, c.format, 2025), c.valid)
            << c.format << " [" << c.text << "]";
    }
}
