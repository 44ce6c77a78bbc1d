#pragma once
// The core's UTF-8 text shown in a console.
//
// Contract
// - useUnicodeConsole() makes std::cout and std::cerr show UTF-8 text as its letters. Win32: a
//   stream that goes to a console is written with WriteConsoleW (UTF-16), so no console code page
//   decides which letters show; a stream redirected to a file or a pipe keeps its UTF-8 bytes.
//   POSIX: a terminal takes the UTF-8 bytes as they are; nothing changes. Call it before the
//   first output.
// - wholeUtf8Length() is the length of the longest start of bytes that does not end inside a
//   UTF-8 sequence (a stream that converts to UTF-16 keeps the rest for the next write).
#include <cstddef>
#include <string_view>

namespace zel::platform {

void useUnicodeConsole();
size_t wholeUtf8Length(std::string_view bytes);

}  // namespace zel::platform
