#pragma once
// Small text routines shared across the settings store, the explorer and the dialogs.
//
// Contract
// - Pure functions on UTF-8 / ASCII text; nothing is allocated that the caller must free and
//   nothing raises except IntToFixedHex for a digit count outside 1..12.
// - "Reads as a decimal integer" (ParseDecimalInteger) means: optional leading blanks, an optional
//   sign, at least one decimal digit, nothing after the digits, and a value that fits a signed
//   32-bit integer. Anything else does not read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// Upper-case hexadecimal text of exactly `digits` digits (1 to 12), leading zeros kept, higher
// digits dropped: IntToFixedHex(255, 2) == "FF", IntToFixedHex(0x1FF, 2) == "FF".
// Raises std::invalid_argument when digits is outside 1..12.
// Removes every character up to and including the blank (control characters too) at both ends.
std::string Trim(std::string_view text);

// Upper-cases the ASCII letters only.
std::string UpperAscii(std::string_view text);

// Equality without regard to the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);

// The first n characters of UTF-8 text; a cut never splits a character.
std::string CutCharacters(std::string_view text, size_t n);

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

// The value of a text that reads as a decimal integer (see above), else std::nullopt.
std::optional<int32_t> ParseDecimalInteger(std::string_view text);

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
