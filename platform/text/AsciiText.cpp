// Hand-written rather than <cctype> or std::stoi: those follow the locale and accept forms
// ("0x", trailing garbage, silent wrap) that no stored value may be read with.
#include "platform/text/AsciiText.h"

namespace zel {

namespace {

// Trims, compares and parses byte strings by fixed ASCII rules. The trimming functions all rest on
// this membership test, and the comparisons fold both sides to upper case byte by byte. Reading a
// number goes in two steps, first the blanks and sign, then the digits, so that callers with
// another base or prefix can use the steps separately.
bool inSet(char c, TrimSet set) {
    switch (set) {
        case TrimSet::blanks:
            return c == ' ';
        case TrimSet::blanksAndTabs:
            return c == ' ' || c == '\t';
        case TrimSet::blanksControls:
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // trimming would eat UTF-8 text.
            return static_cast<unsigned char>(c) <= ' ';
    }
    return false;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string r(text);
    for (char& c : r) c = asciiUpper(c);
    return r;
}

std::string LowerAscii(std::string_view text) {
    std::string r(text);
    for (char& c : r) c = asciiLower(c);
    return r;
}

bool StartsWithTextAscii(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (asciiUpper(text[i]) != asciiUpper(prefix[i])) return false;
    return true;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    // With equal sizes, the prefix test covers the whole text.
    return a.size() == b.size() && StartsWithTextAscii(a, b);
}

std::string_view trimLeft(std::string_view text, TrimSet set) {
    while (!text.empty() && inSet(text.front(), set)) text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text, TrimSet set) {
    while (!text.empty() && inSet(text.back(), set)) text.remove_suffix(1);
    return text;
}

std::string_view trimmed(std::string_view text, TrimSet set) {
    return trimRight(trimLeft(text, set), set);
}

std::string Trim(std::string_view text) {
    // Makes a copy, so the result may outlive the argument, unlike the view from trimmed.
    return std::string(trimmed(text));
}

void appendHexByte(std::string& out, uint8_t byte, bool upperCase) {
    out.push_back(upperCase ? hexDigitUpper(byte >> 4) : hexDigitLower(byte >> 4));
    // The digit functions mask to the low four bits, so the high half needs no clearing.
    out.push_back(upperCase ? hexDigitUpper(byte) : hexDigitLower(byte));
}

std::string_view splitSign(std::string_view text, bool& negative) {
    text = trimLeft(text, TrimSet::blanks);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        // Only one sign is taken: "+-5" leaves "-5", whose "-" int32FromDigits then refuses as a
        // digit.
        text.remove_prefix(1);
    }
    return text;
}

std::optional<int32_t> int32FromDigits(std::string_view digits, bool negative, int base) {
    if (digits.empty() || (base != 10 && base != 16)) return std::nullopt;
    // Checked after every digit against the bound of the sign, so no length overflows and
    // "2147483648" is refused while "-2147483648" is read.
    const int64_t bound = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        // hexDigitValue also knows letters, so d >= base is what refuses "A" in base 10.
        if (d < 0 || d >= base) return std::nullopt;
        value = value * base + d;
        if (value > bound) return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 itself does not fit an int32_t.
    return static_cast<int32_t>(negative ? -value : value);
}

std::optional<int32_t> parseInt32(std::string_view text) {
    bool negative = false;
    std::string_view digits = splitSign(text, negative);
    return int32FromDigits(digits, negative, 10);
}

}  // namespace zel
