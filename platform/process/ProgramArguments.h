#pragma once
// The arguments a program was started with, as the UTF-8 text the core holds.
//
// Contract
// - programArguments() gives the arguments after the program's own name.
// - POSIX: argv as it came (file names and arguments are bytes, UTF-8 by convention).
// - Win32: argv of the C runtime is in the ANSI code page, which cannot hold most letters; the
//   arguments are read again from the UTF-16 command line (GetCommandLineW, split as
//   CommandLineToArgvW splits it) and turned into UTF-8, so Cyrillic, Japanese or accented names
//   and file paths arrive whole.
#include <string>
#include <vector>

namespace zel::platform {

std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace zel::platform
