// Hand-written codecs: the reader must not depend on the locale of the machine, and needs the
// exact offset of a bad unit to name the line of the file.
#include "platform/text/TextEncodings.h"

#include <cstdint>

namespace zel {

namespace {

// Code points of 0x80..0x9F in Windows-1252; the rest of the upper half equals Latin-1.
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Defined for every byte: outside 0x80..0x9F a byte is its own code point, and the table covers
// the rest. 0x80 gives U+20AC, 0xE9 stays U+00E9, and 0x81 maps to U+0081, so decoding never
// fails.
uint32_t windows1252CodePoint(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : byte;
}

// The inverse of windows1252CodePoint. Code points U+0080..U+009F are not taken directly but
// looked up in the table, so U+0081 gives 0x81 while U+0080 gives nothing, since byte 0x80 belongs
// to U+20AC.
std::optional<uint8_t> windows1252ByteOf(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
    for (uint8_t i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

// Decodes one code point at pos and returns its length in bytes, or 0 at the end of the text and
// for a malformed sequence. On 0 codePoint keeps its old value, which toUtf16 relies on for its
// replacement character. Callers that go on after a 0 must advance by themselves, or they would
// loop forever. The bytes E2 82 AC build up 0x2, 0x82 and then 0x20AC, with length 3.
size_t decodeUtf8(std::string_view text, size_t pos, uint32_t& codePoint) {
    if (pos >= text.size()) return 0;
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(pos);
    if (b < 0x80) {
        codePoint = b;
        return 1;
    }
    size_t len;
    uint32_t min;
    uint32_t cp;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    // Written as a subtraction, which cannot wrap since pos is below the size; it also keeps the
    // loop within the text.
    if (len > text.size() - pos) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char c = at(pos + k);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // min refuses overlong forms: E0 80 80 would give 0, below 0x800. The upper limit is needed
    // even though the lead byte stops at 0xF4, because F4 90 80 80 would give 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return len;
}

// Does not check cp: a surrogate would come out as three bytes that decodeUtf8 refuses, so callers
// replace or reject those first.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The two conversions with one rule for what does not convert: U+FFFD, or (escape) the
// surrogate U+DC80..U+DCFF that stands for a stray byte.
std::string fromUtf16(std::u16string_view units, bool escape) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // Pairs are tested before lone units, so the low half of a real pair is never taken for an
        // escaped byte. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (escape && u >= 0xDC80 && u <= 0xDCFF) {
            // The raw byte is put back without encoding: DCE9 becomes the single byte E9. The
            // result need not be valid UTF-8.
            out.push_back(static_cast<char>(u - 0xDC00));
            continue;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::u16string toUtf16(std::string_view s, bool escape) {
    std::u16string units;
    // Enough for any input, as no sequence yields more units than it has bytes.
    units.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0xFFFD;
        const size_t len = decodeUtf8(s, i, cp);
        // Only bytes from 0x80 up can fail to decode here, so the escape lies in DC80..DCFF, the
        // range fromUtf16 turns back.
        if (len == 0 && escape) cp = 0xDC00 + static_cast<unsigned char>(s[i]);
        // A bad sequence costs one byte, not its announced length, so that good text after it
        // survives: E2 82 41 gives two replacements and then "A".
        i += len ? len : 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view units) {
    return fromUtf16(units, false);
}

std::u16string utf8ToUtf16(std::string_view s) {
    return toUtf16(s, false);
}

// Loses nothing: utf16ToUtf8Escaped turns the result back into the same bytes, even where they
// were not valid UTF-8. The units may hold lone surrogates, so a strict UTF-16 reader can refuse
// them.
std::u16string utf8ToUtf16Escaped(std::string_view s) {
    return toUtf16(s, true);
}

// Only joins bytes, low byte first, without checking surrogates: 41 00 AC 20 gives 0041 20AC. An
// odd last byte is dropped, whereas utf16leToUtf8 reports it as an error.
std::u16string utf16leUnits(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

std::string utf16ToUtf8Escaped(std::u16string_view units) {
    return fromUtf16(units, true);
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) appendUtf8(out, windows1252CodePoint(static_cast<uint8_t>(ch)));
    return out;
}

// Puts one "?" for a whole character that has no byte, but one for each byte that does not decode.
// E4 B8 AD gives a single "?", and the cut-off E4 B8 gives two.
void appendUtf8AsWindows1252(std::string& out, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        const auto byte = windows1252ByteOf(cp);
        out.push_back(byte ? static_cast<char>(*byte) : '?');
        i += len;
    }
}

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendUtf8AsWindows1252(out, utf8);
    return out;
}

// Tells beforehand whether utf8ToWindows1252 would lose anything; its output alone cannot, because
// a "?" may also stand in the source. Empty text fits.
bool fitsWindows1252(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0 || !windows1252ByteOf(cp)) return false;
        i += len;
    }
    return true;
}

// Strict, unlike utf16ToUtf8: the first bad unit ends the conversion and no partial text is
// returned. The offset counts bytes, not units, and is written only on failure and only when
// errorOffset is not null.
std::optional<std::string> utf16leToUtf8(std::string_view bytes, size_t* errorOffset) {
    auto fail = [&](size_t offset) -> std::optional<std::string> {
        if (errorOffset) *errorOffset = offset;
        return std::nullopt;
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    size_t i = 0;
    auto unitAt = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    while (i + 1 < bytes.size()) {
        uint32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return fail(i);
            uint32_t low = unitAt(i + 2);
            // A high surrogate without its partner is reported at its own offset, not at that of
            // the unit after it.
            if (low < 0xDC00 || low > 0xDFFF) return fail(i);
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            i += 4;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return fail(i);
        } else {
            appendUtf8(out, u);
            i += 2;
        }
    }
    // True only when a single byte is left over, as the loop takes whole units.
    if (i != bytes.size()) return fail(i);
    return out;
}

// Gives the offset where the bad sequence starts, not the byte that broke it: 41 E2 82 gives 1.
std::optional<size_t> firstInvalidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) return i;
        i += len;
    }
    return std::nullopt;
}

std::string visibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    auto hex = [&](const char* prefix, uint32_t value, int digits) {
        out += prefix;
        // Takes the highest digit first: two digits use shifts 4 and 0, so 0x1f gives "1f".
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out.push_back("0123456789abcdef"[(value >> shift) & 15]);
    };
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            hex("\\x", static_cast<unsigned char>(utf8[i]), 2);
            ++i;
            continue;
        }
        i += len;
        switch (cp) {
            case '\\':
                // Doubled so that a backslash followed by "n" in the text differs from an escaped
                // line feed.
                out += "\\\\";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case 0x1B:
                out += "\\e";
                continue;
            default:
                break;
        }
        if (cp < 0x20 || cp == 0x7F) {
            hex("\\x", cp, 2);
        } else if ((cp >= 0x80 && cp < 0xA0) || (cp >= 0x202A && cp <= 0x202E) ||
                   (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029 ||
                   cp == 0x200E || cp == 0x200F || cp == 0x061C) {
            hex("\\u", cp, 4);
        } else {
            appendUtf8(out, cp);
        }
    }
    return out;
}

size_t utf8Length(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        // Counts every byte that is not a continuation byte, which for valid UTF-8 is the number
        // of code points: C3 A9 E2 82 AC gives 2. Combining marks count separately, and nothing is
        // validated.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace zel
