#pragma once
// A UTF-16 command line split into its arguments, each as UTF-8.
//
// Contract
// - splitCommandLine() splits as CommandLineToArgvW does (quotes, backslashes before quotes) and
//   returns every argument, the program's name first; an empty list when the system cannot split
//   it.
#include <string>
#include <vector>

namespace zel::win32 {

std::vector<std::string> splitCommandLine(const wchar_t* commandLine);

}  // namespace zel::win32
