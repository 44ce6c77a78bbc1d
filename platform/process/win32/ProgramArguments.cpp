// The Win32 backend: the arguments come from the UTF-16 command line, not from the C runtime's
// argv, whose ANSI conversion turns letters outside the code page into "?".
#include <windows.h>

#include "platform/process/ProgramArguments.h"
#include "platform/win32/CommandLine.h"

namespace zel::platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> all = win32::splitCommandLine(GetCommandLineW());
    if (all.empty()) {
        // Nothing to split (the system refused): the C runtime's reading is all there is.
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                        : std::vector<std::string>();
    }
    all.erase(all.begin());
    return all;
}

}  // namespace zel::platform
