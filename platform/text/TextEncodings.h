#pragma once
// Conversions between the encodings met outside (registry text files, version resources,
// Windows records) and the UTF-8 text of the core.
//
// Contract
// - Pure functions on byte strings; nothing raises except where stated.
// - Decoding errors are reported as the byte offset of the first bad unit, so that callers can
//   name the line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// --- Windows-1252 (the ANSI code page of registry text files and of the clipboard) ---

// The character of one byte. Every byte maps to one character (the five bytes that the code page
// leaves undefined map to the control characters of the same number, as Windows does).
uint32_t windows1252CodePoint(uint8_t byte);
// The byte of one character, or std::nullopt when the code page cannot hold it.
std::optional<uint8_t> windows1252ByteOf(uint32_t codePoint);
// Windows-1252 bytes to UTF-8.
std::string windows1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252: every character the code page cannot hold, and every byte that is not
// well-formed UTF-8, becomes one "?".
std::string utf8ToWindows1252(std::string_view utf8);
void appendUtf8AsWindows1252(std::string& out, std::string_view utf8);
// True when the text is well-formed UTF-8 and every character of it has a Windows-1252 byte, so
// that utf8ToWindows1252 and windows1252ToUtf8 give it back unchanged.
bool fitsWindows1252(std::string_view utf8);

// --- Unicode ---

// Decodes the well-formed UTF-8 character at text[pos]: returns its length in bytes (1 to 4) and
// sets codePoint, or returns 0 when the bytes there are not well-formed UTF-8 (overlong forms,
// surrogates, values above U+10FFFF, cut sequences) or pos is at the end.
size_t decodeUtf8(std::string_view text, size_t pos, uint32_t& codePoint);

// UTF-16 little-endian bytes (no byte-order mark) to UTF-8. On failure (odd length, unpaired
// surrogate) returns std::nullopt and sets errorOffset to the byte offset of the bad unit.
std::optional<std::string> utf16leToUtf8(std::string_view bytes, size_t* errorOffset = nullptr);

// The UTF-16 code units of little-endian bytes, unchecked; a last odd byte is left out.
std::u16string utf16leUnits(std::string_view bytes);

// Offset of the first byte that does not belong to well-formed UTF-8 (overlong forms, surrogates
// and values above U+10FFFF are ill-formed), or std::nullopt when the whole text is well formed.
std::optional<size_t> firstInvalidUtf8(std::string_view text);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

// UTF-16 code units to UTF-8, leniently: an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

// UTF-8 to UTF-16 code units, leniently: a malformed byte sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// The same without loss, for text that must come back byte for byte from a UTF-16 store (the
// Windows registry): each byte that is not part of well-formed UTF-8 becomes the unpaired
// surrogate U+DC80..U+DCFF of that byte, and utf16ToUtf8Escaped turns those back into the bytes
// (any other unpaired surrogate becomes U+FFFD).
std::u16string utf8ToUtf16Escaped(std::string_view text);
std::string utf16ToUtf8Escaped(std::u16string_view units);

// The text as a terminal may show it without being steered by it: every control character (C0,
// DEL, C1), every bidirectional override or isolate and the line and paragraph separators
// become an escape ("\r", "\n", "\t", "\e", "\x7f", "\u0085", "\u202e"), each byte that is not
// well-formed UTF-8 becomes "\xNN", and a backslash becomes "\\" so that no escape can be
// faked. Every other character stays as it is. Pure; never raises.
std::string visibleText(std::string_view utf8);

// Number of characters (code points) of well-formed UTF-8 text.
size_t utf8Length(std::string_view text);

}  // namespace zel
