// /proc/meminfo as any kernel (or a broken file) may give it: parsing never crashes and the
// figures keep their promises (available never above total, load within 0 to 100).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/memory/MemoryStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto s =
        zel::platform::ParseMemInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    if (s.availPhys > s.totalPhys || s.availPageFile > s.totalPageFile || s.memoryLoad > 100)
        abort();
    return 0;
}
