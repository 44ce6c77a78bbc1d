// Hand-written codecs: the reader must not depend on the locale of the machine, and needs the
// exact offset of a bad unit to name the line of the file.
#include "transfer/TextEncodings.h"

#include <cstdint>

namespace zel {

namespace {

// Converts Windows-1252 and UTF-16 bytes to UTF-8, and checks or counts UTF-8 text. Both
// converters write their non-ASCII characters through appendUtf8, which picks one to four bytes by
// the size of the code point and leaves range and surrogate checks to its callers. The functions
// that can fail report where the bad sequence starts, not the byte at which it was noticed. No
// state is kept between calls.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC splits into 0x2, 0x02 and 0x2C and becomes E2 82 AC.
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

// Code points of 0x80..0x9F in Windows-1252; the rest of the upper half equals Latin-1.
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            appendUtf8(out, kHigh1252[b - 0x80]);
        } else {
            // From 0xA0 up the byte is its own code point: 0xE9 becomes C3 A9.
            appendUtf8(out, b);
        }
    }
    return out;
}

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
            // A pair takes four bytes, the last at i + 3; a high surrogate without them is
            // reported at its own offset.
            if (i + 3 >= bytes.size()) return fail(i);
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return fail(i);
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            i += 4;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return fail(i);
        } else {
            appendUtf8(out, u);
            i += 2;
        }
    }
    // The loop leaves a single last byte unread: five bytes of plain units end with i at 4, which
    // is the offset reported.
    if (i != bytes.size()) return fail(i);
    return out;
}

std::optional<size_t> firstInvalidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t min;
        uint32_t cp;
        // C0 and C1 are left out because they could only start overlong forms. Stray continuation
        // bytes and F5 upwards end in the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, min = 0x80, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, min = 0x800, cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, min = 0x10000, cp = b & 0x07;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            unsigned char c = at(i + k);
            if ((c & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 gives 0, below its minimum of
        // 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::nullopt;
}

size_t utf8Length(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so E2 82 AC counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace zel
