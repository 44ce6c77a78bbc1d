// The numeric routines parse by hand so that the accepted forms are exactly the documented ones
// (no locale, no "0x" prefixes, no silent overflow).
#include "store/StringUtils.h"

#include "platform/text/TextEncodings.h"

#include <cstdio>
#include <stdexcept>

namespace zel {

std::string IntToFixedHex(uint64_t value, int digits) {
    if (digits < 1 || digits > 12)
        throw std::invalid_argument("IntToFixedHex: digit count must be 1 to 12");
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = hexDigitUpper(static_cast<unsigned>(value));
        value >>= 4;
    }
    return out;
}

uint64_t FixedHexToInt(std::string_view text) {
    uint64_t result = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return 0;
        result = (result << 4) | static_cast<unsigned>(digit);
    }
    return result;
}

std::string CutCharacters(std::string_view s, size_t n) {
    // A well-formed sequence is one character; every byte that does not start one (a stray
    // continuation byte, a cut or overlong sequence) is a character of its own, so that malformed
    // text can never come back longer than n characters allow.
    size_t pos = 0;
    for (size_t count = 0; count < n && pos < s.size(); ++count) {
        uint32_t codePoint = 0;
        const size_t length = decodeUtf8(s, pos, codePoint);
        pos += length ? length : 1;
    }
    return std::string(s.substr(0, pos));
}

bool TextIsTrue(std::string_view text) {
    const std::string_view t = trimmed(text);
    for (std::string_view word : {"YES", "Y", "ON", "TRUE", "T"}) {
        if (SameTextAscii(t, word)) return true;
    }
    return false;
}

std::string BoolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

std::string FormatUserId(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.back() == '*') return std::string(text);
    auto group = parseInt32(text.substr(0, comma));
    auto user = parseInt32(text.substr(comma + 1));
    if (!group || !user) return std::string(text);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3d,%.3d", *group, *user);
    return buf;
}

bool IsValidUserId(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    auto group = parseInt32(text.substr(0, comma));
    auto user = parseInt32(text.substr(comma + 1));
    // Guardian group and user numbers are 0..255: a negative number is no user id.
    return group && user && *group >= 0 && *group < 256 && *user >= 0 && *user < 256;
}

size_t CountOccurrences(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return 0;
    size_t count = 0;
    for (size_t pos = text.find(pattern); pos != std::string_view::npos;
         pos = text.find(pattern, pos + 1)) {
        ++count;
    }
    return count;
}

}  // namespace zel
