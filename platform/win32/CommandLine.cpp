// CommandLineToArgvW gives one allocation holding every argument; it is freed with LocalFree.
#include "platform/win32/CommandLine.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/WideText.h"

namespace zel::win32 {

std::vector<std::string> splitCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(commandLine, &count);
    if (!wide) return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(narrow(wide[i]));
    LocalFree(wide);
    return out;
}

}  // namespace zel::win32
