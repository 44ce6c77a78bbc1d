#include "platform/text/TextEncodings.h"

#include <gtest/gtest.h>

namespace {

// The one Windows-1252 table: every byte decodes to one character and encodes back to itself.
TEST(TextEncodings, Windows1252RoundTripsEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = zel::windows1252ToUtf8(one);
        EXPECT_TRUE(zel::fitsWindows1252(utf8)) << b;
        EXPECT_EQ(zel::utf8ToWindows1252(utf8), one) << b;
    }
}

TEST(TextEncodings, Windows1252Table) {
    struct Case {
        uint8_t byte;
        uint32_t codePoint;
    };
    const Case cases[] = {{0x41, 0x41},   {0x80, 0x20AC}, {0x81, 0x81},   {0x8A, 0x0160},
                          {0x92, 0x2019}, {0x9F, 0x0178}, {0xA0, 0xA0},   {0xE9, 0xE9},
                          {0xFF, 0xFF},   {0x9D, 0x9D},   {0x96, 0x2013}, {0x99, 0x2122}};
    for (const auto& c : cases) {
        EXPECT_EQ(zel::windows1252CodePoint(c.byte), c.codePoint) << int(c.byte);
        EXPECT_EQ(zel::windows1252ByteOf(c.codePoint), c.byte) << int(c.byte);
    }
    EXPECT_EQ(zel::windows1252ByteOf(0x0416), std::nullopt);  // Cyrillic Zhe
    EXPECT_EQ(zel::windows1252ByteOf(0x80), std::nullopt);  // U+0080 has no byte: 0x80 is the euro
}

TEST(TextEncodings, Utf8ToWindows1252ReplacesWhatItCannotHold) {
    struct Case {
        const char* utf8;
        const char* bytes;
        bool fits;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Caf\xE9", true},
        {"\xE2\x82\xAC 5", "\x80 5", true},
        {"\xD0\x96\xD0\xB0", "??", false},  // Cyrillic
        {"\xE6\x97\xA5", "?", false},       // CJK
        {"\xF0\x9F\x98\x80", "?", false},   // outside the BMP
        {"a\xC3", "a?", false},             // cut sequence
        {"\xC0\xAF", "??", false},          // overlong form
        {"\xED\xA0\x80", "???", false},     // surrogate
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zel::utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(zel::fitsWindows1252(c.utf8), c.fits) << c.utf8;
    }
}

TEST(TextEncodings, DecodeUtf8) {
    uint32_t cp = 0;
    EXPECT_EQ(zel::decodeUtf8("\xE2\x82\xAC", 0, cp), 3u);
    EXPECT_EQ(cp, 0x20ACu);
    EXPECT_EQ(zel::decodeUtf8("a\xF0\x9F\x98\x80", 1, cp), 4u);
    EXPECT_EQ(cp, 0x1F600u);
    EXPECT_EQ(zel::decodeUtf8("\xE2\x82", 0, cp), 0u);
    EXPECT_EQ(zel::decodeUtf8("a", 1, cp), 0u);
    EXPECT_EQ(zel::firstInvalidUtf8("ok\xE2\x82"), 2u);
    EXPECT_EQ(zel::utf8ToUtf16("a\xFF"
                               "b"),
              u"a\uFFFDb");
}

// A name shown in a terminal must not be able to move the cursor, end the line or reorder text.
TEST(TextEncodings, VisibleTextShowsEveryControl) {
    struct Case {
        const char* in;
        const char* shown;
    };
    const Case cases[] = {
        {"Prod", "Prod"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {"\x1b[2K\x1b[1A", "\\e[2K\\e[1A"},
        {"\x7f\x01", "\\x7f\\x01"},
        {"C:\\dir", "C:\\\\dir"},
        {"\xC2\x9B"
         "31m",
         "\\u009b31m"},  // C1 control sequence introducer
        {"abc\xE2\x80\xAE"
         "cba",
         "abc\\u202ecba"},            // right-to-left override
        {"\xE2\x80\xA8", "\\u2028"},  // line separator
        {"Caf\xC3\xA9 \xD0\x96 \xE6\x97\xA5", "Caf\xC3\xA9 \xD0\x96 \xE6\x97\xA5"},
        {"bad\xFF", "bad\\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(zel::visibleText(c.in), c.shown) << c.shown;
}

}  // namespace

// The lossless pair: every byte string comes back unchanged through UTF-16 (what the Windows
// registry stores), stray bytes travelling as U+DC80..U+DCFF.
TEST(TextEncodings, EscapedUtf16RoundTripsEveryByteString) {
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"Caf\xC3\xA9", u"Caf\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC3" "a", u"\xDCC3" u"a"},
        {"\xFF\xFE", u"\xDCFF\xDCFE"},
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate is not well-formed UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zel::utf8ToUtf16Escaped(c.bytes), c.units) << zel::visibleText(c.bytes);
        EXPECT_EQ(zel::utf16ToUtf8Escaped(c.units), c.bytes) << zel::visibleText(c.bytes);
    }
    // An unpaired surrogate outside the escape range reads as U+FFFD; the plain conversion turns
    // escapes into U+FFFD too.
    EXPECT_EQ(zel::utf16ToUtf8Escaped(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(zel::utf8ToUtf16("\xC3" "a"), u"\xFFFD" u"a");
}
