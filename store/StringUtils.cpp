// The numeric routines parse by hand so that the accepted forms are exactly the documented ones
// (no locale, no "0x" prefixes, no silent overflow).
#include "store/StringUtils.h"

#include "store/TextToInt.h"

#include <cstdio>
#include <stdexcept>

namespace zel {

std::string IntToFixedHex(uint64_t value, int digits) {
    if (digits < 1 || digits > 12)
        throw std::invalid_argument("IntToFixedHex: digit count must be 1 to 12");
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = hex[value & 0xF];
        value >>= 4;
    }
    return out;
}

uint64_t FixedHexToInt(std::string_view text) {
    uint64_t result = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return 0;
        }
        result = (result << 4) | digit;
    }
    return result;
}

namespace {

bool isTrimmable(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimControls(std::string_view s) {
    while (!s.empty() && isTrimmable(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrimmable(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsUpper(std::string_view s, std::string_view upperWord) {
    if (s.size() != upperWord.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upperWord[i]) return false;
    }
    return true;
}

}  // namespace

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string CutCharacters(std::string_view s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == n) return std::string(s.substr(0, i));
        ++count;
    }
    return std::string(s);
}

bool TextIsTrue(std::string_view text) {
    std::string_view t = trimControls(text);
    for (std::string_view word : {"YES", "Y", "ON", "TRUE", "T"}) {
        if (equalsUpper(t, word)) return true;
    }
    return false;
}

std::string BoolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

std::optional<int32_t> ParseDecimalInteger(std::string_view text) {
    // The standard conversion, without its "$" hexadecimal form.
    if (text.find('$') != std::string_view::npos) return std::nullopt;
    return textToInt(text);
}

std::string FormatUserId(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.back() == '*') return std::string(text);
    auto group = ParseDecimalInteger(text.substr(0, comma));
    auto user = ParseDecimalInteger(text.substr(comma + 1));
    if (!group || !user) return std::string(text);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3d,%.3d", *group, *user);
    return buf;
}

bool IsValidUserId(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    auto group = ParseDecimalInteger(text.substr(0, comma));
    auto user = ParseDecimalInteger(text.substr(comma + 1));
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
