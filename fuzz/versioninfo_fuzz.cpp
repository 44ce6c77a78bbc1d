// Fuzz target: the version-resource reader on arbitrary bytes taken as a PE file, an ELF file and
// a bare VS_VERSIONINFO block. Any input must end in a result or "nothing", never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/versioninfo/ByteSource.h"
#include "platform/versioninfo/ElfSection.h"
#include "platform/versioninfo/PeResources.h"
#include "platform/versioninfo/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zel::ver;
    std::span<const uint8_t> bytes(data, size);
    MemoryByteSource src(bytes);
    if (auto pe = PeResources::open(src)) {
        if (auto block = pe->findFirst(kRtVersion)) ParseVersionBlock(*block);
        pe->find(kRtBitmap, "IDB_16_ZEL_APP");
        for (const auto& name : pe->names(kRtBitmap)) pe->find(kRtBitmap, name);
    }
    if (auto block = FindElfSection(src, kElfSection, 0xFFFF)) ParseVersionBlock(*block);
    ParseVersionBlock(bytes);
    return 0;
}
