/*
 * Covers the text helpers for fixed-width hex, cutting by characters, word booleans, two-part user
 * ids and counting substrings. The tests share no state, and most run a table of inputs through
 * one or two functions. Much of each table is malformed or borderline input, since the helpers
 * differ in how they answer it: some throw, some return a neutral value and some give the text
 * back unchanged.
 */
#include "store/StringUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(StringUtils, FixedHex) {
    EXPECT_EQ(zel::IntToFixedHex(255, 2), "FF");
    EXPECT_EQ(zel::IntToFixedHex(5, 2), "05");
    EXPECT_EQ(zel::IntToFixedHex(0x1FF, 2), "FF");  // higher digits dropped
    EXPECT_EQ(zel::IntToFixedHex(0xABCDEF123456ull, 12), "ABCDEF123456");
    EXPECT_EQ(zel::IntToFixedHex(0, 1), "0");
    // Widths from 1 to 12 are accepted; 0 and 13 are the first values outside that range.
    EXPECT_THROW(zel::IntToFixedHex(1, 0), std::invalid_argument);
    EXPECT_THROW(zel::IntToFixedHex(1, 13), std::invalid_argument);

    EXPECT_EQ(zel::FixedHexToInt("FF"), 255u);
    EXPECT_EQ(zel::FixedHexToInt("a0"), 160u);
    EXPECT_EQ(zel::FixedHexToInt(""), 0u);
    // One bad character makes the whole result 0: "1G" does not give 1. A caller cannot tell this
    // from a real zero.
    EXPECT_EQ(zel::FixedHexToInt("1G"), 0u);
    EXPECT_EQ(zel::FixedHexToInt(" 1"), 0u);
}

// Malformed text never comes back longer than its limit allows: each byte that does not begin a
// well-formed sequence is one character.
TEST(StringUtils, CutCharactersCountsEveryCharacterOnce) {
    struct Case {
        std::string text;
        size_t n;
        std::string cut;
    };
    const std::string stray(110, '\x87');  // continuation bytes without a lead byte
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 5, "abc"},
        {"abc", 0, ""},
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},               // two-byte characters stay whole
        {"\xE6\x97\xA5\xF0\x9F\x98\x80x", 2, "\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"\x01" + stray, 27, "\x01" + stray.substr(0, 26)},  // the settings fuzz finding
        {"\xC3", 1, "\xC3"},                                  // a cut sequence is one byte
        {"\xC3x", 1, "\xC3"},
        {"\xC0\x80z", 2, "\xC0\x80"},                        // an overlong form: two bytes
        {"\xED\xA0\x80", 1, "\xED"},                         // a surrogate: bytes one by one
        {"\xFF\xFE" "ab", 3, "\xFF\xFE" "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        EXPECT_EQ(zel::CutCharacters(c.text, c.n), c.cut);
        // A UTF-8 character takes at most four bytes, so n characters fit in 4n. For the stray
        // bytes with n = 27 the limit is 108, below the 111 bytes of the input, so returning the
        // text uncut would fail.
        EXPECT_LE(zel::CutCharacters(c.text, c.n).size(), 4 * c.n);
    }
}

TEST(StringUtils, WordBooleans) {
    for (const char* yes : {"YES", "y", " on ", "True", "t", "\tYes\r\n"}) {
        EXPECT_TRUE(zel::TextIsTrue(yes)) << yes;
    }
    // "1" is not a true word, and a blank inside a word is not removed, so "ye s" stays false.
    for (const char* no : {"1", "", "no", "OFF", "TRUEX", "ye s"}) {
        EXPECT_FALSE(zel::TextIsTrue(no)) << no;
    }
    EXPECT_EQ(zel::BoolText(true), "TRUE");
    EXPECT_EQ(zel::BoolText(false), "FALSE");
}

TEST(StringUtils, UserIds) {
    struct Case {
        const char* in;
        const char* formatted;
        bool valid;
    };
    // Formatting and validity are separate: "256,1" is padded to "256,001" yet is invalid, as 255
    // is the highest part allowed. Padding goes after a minus sign, and text without exactly two
    // numeric parts is left as it was. A blank before a part is accepted, one at the end is not.
    const Case cases[] = {
        {"12,5", "012,005", true},   {"8,1", "008,001", true},      {"255,255", "255,255", true},
        {"256,1", "256,001", false}, {"12,*", "12,*", false},       {"ab,5", "ab,5", false},
        {"12", "12", false},         {"1,2,3", "1,2,3", false},     {" 3,4", "003,004", true},
        {"3, 4", "003,004", true},   {"3,4 ", "3,4 ", false},       {"-1,5", "-001,005", false},
        {",", ",", false},           {"1000,2", "1000,002", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zel::FormatUserId(c.in), c.formatted) << c.in;
        EXPECT_EQ(zel::IsValidUserId(c.in), c.valid) << c.in;
    }
}

TEST(StringUtils, CountOccurrences) {
    EXPECT_EQ(zel::CountOccurrences("3.1.0", "."), 2u);
    EXPECT_EQ(zel::CountOccurrences("3.1", "."), 1u);
    // Matches start at positions 0, 1 and 2.
    EXPECT_EQ(zel::CountOccurrences("aaaa", "aa"), 3u);  // overlapping matches count
    EXPECT_EQ(zel::CountOccurrences("abc", ""), 0u);
    EXPECT_EQ(zel::CountOccurrences("", "."), 0u);
}

}  // namespace
