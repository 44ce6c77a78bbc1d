#pragma once
// Character classes read by every Guardian name rule. ASCII only: bytes of 0x80 and above (parts
// of UTF-8 sequences) are "other", like every character the table does not name. `End` is the
// position after the last character; it is never the class of a character.

#include <cstdint>

#include "platform/text/AsciiText.h"

namespace zel {

enum class TCharClass : uint8_t {
    Letter,     // A to Z and a to z
    Digit,      // 0 to 9
    Backslash,  // "\"
    Dollar,     // "$"
    Period,     // "."
    Hash,       // "#"
    Asterisk,   // "*"
    Question,   // "?"
    Blank,      // " "
    Other,      // any other character
    End,        // after the last character
};

inline constexpr int kCharClassCount = 11;

constexpr TCharClass charClassOf(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TCharClass::Letter;
    if (c >= '0' && c <= '9') return TCharClass::Digit;
    switch (c) {
        case '\\':
            return TCharClass::Backslash;
        case '$':
            return TCharClass::Dollar;
        case '.':
            return TCharClass::Period;
        case '#':
            return TCharClass::Hash;
        case '*':
            return TCharClass::Asterisk;
        case '?':
            return TCharClass::Question;
        case ' ':
            return TCharClass::Blank;
        default:
            return TCharClass::Other;
    }
}

constexpr bool isAsciiLetter(char c) {
    return charClassOf(c) == TCharClass::Letter;
}
constexpr bool isAsciiDigit(char c) {
    return charClassOf(c) == TCharClass::Digit;
}

}  // namespace zel
