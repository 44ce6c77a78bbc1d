#pragma once
// Conversions between the encodings of registry text files and the UTF-8 text of the core.
//
// Contract
// - Pure functions on byte strings; nothing raises except where stated.
// - Decoding errors are reported as the byte offset of the first bad unit, so that callers can
//   name the line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// Windows-1252 bytes to UTF-8. Every byte maps to one character (the five bytes that the code
// page leaves undefined map to the control characters of the same number, as Windows does).
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-16 little-endian bytes (no byte-order mark) to UTF-8. On failure (odd length, unpaired
// surrogate) returns std::nullopt and sets errorOffset to the byte offset of the bad unit.
std::optional<std::string> utf16leToUtf8(std::string_view bytes, size_t* errorOffset = nullptr);

// Offset of the first byte that does not belong to well-formed UTF-8 (overlong forms, surrogates
// and values above U+10FFFF are ill-formed), or std::nullopt when the whole text is well formed.
std::optional<size_t> firstInvalidUtf8(std::string_view text);

// Number of characters (code points) of well-formed UTF-8 text.
size_t utf8Length(std::string_view text);

}  // namespace zel
