/*
 * Runs textToInt over a table of texts, each paired with the 32-bit value expected or with
 * nullopt, then checks that textToIntDef gives the caller's default only when the text does not
 * convert.
 */
#include "store/TextToInt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using zel::textToInt;

TEST(TextToInt, DecimalAndDollarHexadecimal) {
    struct {
        std::string text;
        // The smallest value is written -2147483647 - 1 in the table because 2147483648 does not
        // fit a 32-bit int literal, and the minus sign would be applied to it only afterwards.
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"255", 255},
        {"+5", 5},
        {"-17", -17},
        {" 12", 12},
        {"$ff", 255},
        {"$FF", 255},
        {"  -$1A", -26},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", -2147483647 - 1},
        {"000000000000000000042", 42},
        // Not converted.
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"$g", std::nullopt},
        {"$-1", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(textToInt(c.text), c.value) << "[" << c.text << "]";
    EXPECT_EQ(zel::textToIntDef("x", -7), -7);
    EXPECT_EQ(zel::textToIntDef("$10", -7), 16);
}
