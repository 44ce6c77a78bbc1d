#pragma once
// One named section of an ELF file (32- or 64-bit, little-endian): how our own executables carry
// their version resource.
//
// Contract: the section's bytes, or std::nullopt when the source is not such an ELF file, has no
// section of that name, the section is larger than maxSize, or any header points outside the file.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/versioninfo/ByteSource.h"

namespace zel::ver {

std::optional<std::vector<uint8_t>> FindElfSection(const ByteSource& source, std::string_view name,
                                                   uint64_t maxSize);

}  // namespace zel::ver
