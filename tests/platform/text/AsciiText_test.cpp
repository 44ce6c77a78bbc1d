/*
 * Pins down the text helpers that know only ASCII: number parsing, trimming, case and hex digits.
 * Tables pair an input with its result, and the number table goes through two parsers so that a
 * change to just one of them shows. Refused numbers come back as std::nullopt and refused hex
 * digits as -1, never as 0. Bytes from 0x80 up, the parts of UTF-8 characters, must stay
 * untouched.
 */
#include "platform/text/AsciiText.h"

#include <gtest/gtest.h>

#include <optional>

#include "store/TextToInt.h"
#include "store/StringUtils.h"

namespace {

using zel::TrimSet;

// One rule for every reader of a 32-bit number: the store's integers, user ids and the Guardian
// conversion (which adds only its "$" form) must agree on every text.
TEST(AsciiText, Int32ParseIsOneRuleForEveryReader) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -12", -12},
        {"+7", 7},
        {"0", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"12 ", std::nullopt},  // nothing after the digits, not even a blank
        {"+-5", std::nullopt},  // one sign at most
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"- 3", std::nullopt},
        {"\t5", std::nullopt},  // only blanks lead
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"1a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zel::parseInt32(c.text), c.value) << "[" << c.text << "]";
        // The Guardian conversion reads every decimal text the same way.
        EXPECT_EQ(zel::textToInt(c.text), c.value) << "[" << c.text << "]";
    }
    // User ids are two such numbers around a comma.
    EXPECT_FALSE(zel::IsValidUserId("+-5,1"));
    // The rule holds for each side of the comma: "5 " fails for its trailing blank, while " 5" and
    // "+1" are both accepted.
    EXPECT_FALSE(zel::IsValidUserId("5 ,1"));
    EXPECT_TRUE(zel::IsValidUserId(" 5,+1"));
}

// The digits carry no sign; the second argument says whether the value is negative.
TEST(AsciiText, Int32FromDigitsChecksBaseAndRange) {
    EXPECT_EQ(zel::int32FromDigits("7FFFFFFF", false, 16), INT32_MAX);
    // Hex 80000000 is 2147483648, one more than INT32_MAX, so it fits only as a negative number.
    // The range check therefore has to know the sign.
    EXPECT_EQ(zel::int32FromDigits("80000000", true, 16), INT32_MIN);
    EXPECT_EQ(zel::int32FromDigits("80000000", false, 16), std::nullopt);
    EXPECT_EQ(zel::int32FromDigits("ff", false, 16), 255);
    EXPECT_EQ(zel::int32FromDigits("ff", false, 10), std::nullopt);
    EXPECT_EQ(zel::int32FromDigits("", false, 10), std::nullopt);
    // Both digits would be valid octal, so it is the base itself that is refused.
    EXPECT_EQ(zel::int32FromDigits("12", false, 8), std::nullopt);
}

TEST(AsciiText, TrimSets) {
    struct Case {
        const char* text;
        TrimSet set;
        const char* expected;
    };
    // Each set adds to the one before: blanks, then tabs, then control characters. Cutting stops
    // at the first character outside the set, so with a leading \r the blank behind it stays
    // unless controls are included.
    const Case cases[] = {
        {"  a b  ", TrimSet::blanks, "a b"},
        {"\t a \t", TrimSet::blanks, "\t a \t"},
        {"\t a \t", TrimSet::blanksAndTabs, "a"},
        {"\r\n a\x1b \r\n", TrimSet::blanksAndTabs, "\r\n a\x1b \r\n"},
        {"\r\n a\x1b \r\n", TrimSet::blanksControls, "a"},
        {"   ", TrimSet::blanksControls, ""},
        {"", TrimSet::blanks, ""},
        {"caf\xC3\xA9 ", TrimSet::blanksControls, "caf\xC3\xA9"},  // UTF-8 bytes are not controls
    };
    for (const auto& c : cases)
        EXPECT_EQ(zel::trimmed(c.text, c.set), c.expected) << "[" << c.text << "]";
    EXPECT_EQ(zel::trimLeft("  a  ", TrimSet::blanks), "a  ");
    EXPECT_EQ(zel::trimRight("  a  ", TrimSet::blanks), "  a");
    // Trim takes no set and removes tabs and line ends as well.
    EXPECT_EQ(zel::Trim("\t x \n"), "x");
}

TEST(AsciiText, CaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(zel::UpperAscii("Max_Msg caf\xC3\xA9"), "MAX_MSG CAF\xC3\xA9");
    EXPECT_EQ(zel::LowerAscii("Max_Msg CAF\xC3\x89"), "max_msg caf\xC3\x89");
    EXPECT_TRUE(zel::SameTextAscii("DefaultACLs", "defaultacls"));
    EXPECT_FALSE(zel::SameTextAscii("DefaultACL", "DefaultACLs"));
    // The second bytes, A9 and 89, differ by 0x20 just as ASCII upper and lower case do, so
    // folding that bit without checking for a letter would make them equal.
    EXPECT_FALSE(zel::SameTextAscii("\xC3\xA9", "\xC3\x89"));  // not ASCII: compared as is
    EXPECT_TRUE(zel::StartsWithTextAscii("zelQMV", "ZEL"));
    // A text shorter than the prefix is no match, and the comparison must not run past its end.
    EXPECT_FALSE(zel::StartsWithTextAscii("ZE", "ZEL"));
}

TEST(AsciiText, HexDigits) {
    const char* digits = "0123456789abcdefABCDEF";
    // Runs parallel to digits; the last six values repeat 10 to 15 for the capitals.
    const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                          11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (int i = 0; digits[i]; ++i)
        EXPECT_EQ(zel::hexDigitValue(digits[i]), values[i]) << digits[i];
    // '\xC3' is negative where char is signed, so a lookup by character must not use it directly
    // as an index.
    for (char c : {'g', 'G', ' ', '$', '\0', '\xC3'}) EXPECT_EQ(zel::hexDigitValue(c), -1);
    std::string out;
    // Appends two digits to what is there, small letters by default and capitals on request; 0x0F
    // keeps its leading zero.
    zel::appendHexByte(out, 0xAB);
    zel::appendHexByte(out, 0x0F, true);
    EXPECT_EQ(out, "ab0F");
}

}  // namespace
