// Written once for every rule that reads a number (id numbers, limits, days, priorities). Values
// are accumulated in 64 bits and range-checked after every digit, so no input length overflows.
// Hexadecimal values above $7FFFFFFF are refused rather than wrapped to negative numbers, so
// "$FFFFFFFF" can never pass a range check as -1.
#include "store/TextToInt.h"

namespace zel {

namespace {

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
    }
    return v;
}

}  // namespace

std::optional<int32_t> textToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) return std::nullopt;  // no digits at all
    const int64_t bound = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0) return std::nullopt;
        value = value * base + d;
        if (value > bound) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace zel
