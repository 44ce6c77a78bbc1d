#pragma once
// Conversion of the program's UTF-8 text to the single-byte Windows-1252 code page that registry
// text files use, and back.
//
// Contract: utf8ToAnsi turns every character that Windows-1252 cannot hold, and every byte that is
// not valid UTF-8, into one "?"; ansiToUtf8 is total (the five unassigned bytes 0x81, 0x8D, 0x8F,
// 0x90, 0x9D stand for U+0081 ... as Windows maps them). Neither raises.
#include <string>
#include <string_view>

namespace zel {

std::string utf8ToAnsi(std::string_view utf8);
void appendUtf8AsAnsi(std::string& out, std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);

}  // namespace zel
