// Windows gives the figures in bytes already; the shared rule caps them and works out the load,
// so both systems round it alike.
#include <windows.h>

#include "platform/memory/MemoryStatus.h"

namespace zel::platform {

TMemoryStatus ReadMemoryStatus() {
    MEMORYSTATUSEX raw{};
    raw.dwLength = sizeof raw;
    if (!GlobalMemoryStatusEx(&raw)) return {};
    return MemoryStatusOf(raw.ullTotalPhys, raw.ullAvailPhys, raw.ullTotalPageFile,
                          raw.ullAvailPageFile);
}

}  // namespace zel::platform
