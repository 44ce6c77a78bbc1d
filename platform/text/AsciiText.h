#pragma once
// The small text routines every layer shares: trimming, ASCII case, hexadecimal digits and the
// reading of a 32-bit integer. One rule each, so that the registry, the settings store, the
// Guardian rules and the command line agree on what "12 " or "+-5" is.
//
// Contract
// - Pure functions on byte strings (UTF-8 or single-byte text alike: only ASCII bytes are ever
//   changed or compared without case); nothing raises, nothing is allocated that the caller
//   must free. Views returned point into the argument.
// - Trimming sets: blanks (the character 32 only), blanks and tabs (the white space of registry
//   text files), or blanks and controls (every byte up to and including 32).
// - parseInt32 accepts exactly: optional leading blanks (character 32), one optional "+" or "-",
//   at least one decimal digit, nothing after the digits (not even a blank), and a value from
//   -2147483648 to 2147483647. Anything else gives std::nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// --- case ---

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// Upper-cases (lower-cases) the ASCII letters only.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// Equality without regard to the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);
// True when text begins with prefix, ASCII letters compared without case.
bool StartsWithTextAscii(std::string_view text, std::string_view prefix);

// --- trimming ---

enum class TrimSet {
    blanks,          // " "
    blanksAndTabs,   // " " and tab
    blanksControls,  // every byte up to and including " "
};
std::string_view trimLeft(std::string_view text, TrimSet set = TrimSet::blanksControls);
std::string_view trimRight(std::string_view text, TrimSet set = TrimSet::blanksControls);
std::string_view trimmed(std::string_view text, TrimSet set = TrimSet::blanksControls);
// trimmed(text) as a string: blanks and control characters removed at both ends.
std::string Trim(std::string_view text);

// --- hexadecimal digits ---

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
// The digit of a value 0 to 15 (higher bits ignored).
constexpr char hexDigitUpper(unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}
constexpr char hexDigitLower(unsigned value) {
    return "0123456789abcdef"[value & 15];
}
// Appends the two hexadecimal digits of a byte.
void appendHexByte(std::string& out, uint8_t byte, bool upperCase = false);

// --- integers ---

// Skips leading blanks and one "+" or "-": the rest of the text is returned and negative says
// which sign was read. Shared by every reader of signed numbers.
std::string_view splitSign(std::string_view text, bool& negative);
// The value of digits (at least one, in the given base 10 or 16, nothing else) with the sign
// applied, when it lies in the 32-bit signed range; std::nullopt otherwise.
std::optional<int32_t> int32FromDigits(std::string_view digits, bool negative, int base = 10);
// The value of a text that reads as a decimal integer (see above), else std::nullopt.
std::optional<int32_t> parseInt32(std::string_view text);

}  // namespace zel
