#pragma once
// UTF-8 text of the core to and from the UTF-16 of the Windows API, shared by the Win32 backends.
//
// Contract
// - widen() never fails: well-formed UTF-8 becomes the same characters; each byte that is not
//   part of well-formed UTF-8 becomes the unpaired surrogate U+DC80..U+DCFF of that byte, so that
//   narrow() gives every byte string back unchanged (embedded zeros included).
// - narrow() turns a surrogate pair into its character, an unpaired U+DC80..U+DCFF back into its
//   byte, and any other unpaired surrogate into U+FFFD.
// - systemMessage() is the system's text for an error number, without the trailing line break;
//   "error N" when the system has none.
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
std::string systemMessage(uint32_t error);

}  // namespace zel::win32
