// Linux keeps the machine's memory figures in /proc/meminfo; the shared parser reads them.
#include "platform/memory/MemoryStatus.h"

namespace zel::platform {

TMemoryStatus ReadMemoryStatus() {
    return ReadMemoryStatus("/proc/meminfo");
}

}  // namespace zel::platform
