#pragma once
// The text routines of the settings store: the password's hexadecimal form, the word booleans,
// Guardian user ids and counting. Trimming, ASCII case and the integer parse they build on live
// in platform/text/AsciiText.h (included here, as every user of these routines needs them).
//
// Contract
// - Pure functions on UTF-8 / ASCII text; nothing is allocated that the caller must free and
//   nothing raises except IntToFixedHex for a digit count outside 1..12.
// - "Reads as a decimal integer" is parseInt32: optional leading blanks, an optional sign, at
//   least one decimal digit, nothing after the digits, and a value that fits a signed 32-bit
//   integer. Anything else does not read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/AsciiText.h"

namespace zel {

// The first n characters of UTF-8 text; a cut never splits a character. Each byte that does not
// begin a well-formed UTF-8 sequence counts as one character, so the result is never longer than
// 4 * n bytes.
std::string CutCharacters(std::string_view text, size_t n);

// Upper-case hexadecimal text of exactly `digits` digits (1 to 12), leading zeros kept, higher
// digits dropped: IntToFixedHex(255, 2) == "FF", IntToFixedHex(0x1FF, 2) == "FF".
// Raises std::invalid_argument when digits is outside 1..12.
std::string IntToFixedHex(uint64_t value, int digits);

// Hexadecimal text to a number, four bits per character ("0"-"9", "A"-"F" in either case).
// Any other character makes the whole result 0; the empty text gives 0. Digits beyond the
// sixteenth shift the high bits out.
uint64_t FixedHexToInt(std::string_view text);

// True when the text, trimmed of blanks and control characters and upper-cased, is one of
// "YES", "Y", "ON", "TRUE", "T". "1" is false.
bool TextIsTrue(std::string_view text);

// "TRUE" or "FALSE".
std::string BoolText(bool value);

// Guardian user id "group,user" with both numbers zero-padded to three digits ("8,1" gives
// "008,001"). The text is returned unchanged when it has no ",", ends in "*", or either part
// does not read as a decimal integer.
std::string FormatUserId(std::string_view text);

// True when the text is "group,user" and both parts read as decimal integers from 0 to 255.
bool IsValidUserId(std::string_view text);

// Occurrences of pattern in text, overlapping ones included (the search resumes one character
// after each match's start). An empty pattern occurs 0 times.
size_t CountOccurrences(std::string_view text, std::string_view pattern);

}  // namespace zel
