// Wave files come from anywhere the user points the file field at, so every length is checked
// against what was read before it is used.
#include "platform/sound/WaveFile.h"

#include <cstring>

namespace zel::sound {

namespace {

// Walks the chunks of a wave file held in memory, starting after the 12-byte file header, and
// gathers the sound's format and data length. The samples themselves are measured, not decoded.
// The format chunk has to come before the data chunk, which ends the walk; durationMs then needs
// only the byte rate and the data length.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

uint64_t TWaveInfo::durationMs() const {
    if (byteRate == 0) return 0;
    // Adding byteRate - 1 rounds up: 44101 bytes at 44100 a second give 1001 ms.
    return (dataBytes * 1000 + byteRate - 1) / byteRate;
}

std::optional<TWaveInfo> ParseWaveHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    TWaveInfo info;
    bool haveFormat = false;
    size_t at = 12;
    // at never passes bytes.size(), so this subtraction cannot wrap.
    while (bytes.size() - at >= 8) {
        const uint8_t* chunk = bytes.data() + at;
        const uint64_t size = u32(chunk + 4);
        const size_t bodyAt = at + 8;
        const size_t available = bytes.size() - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) return std::nullopt;
            const uint8_t* f = bytes.data() + bodyAt;
            info.format = u16(f);
            info.channels = u16(f + 2);
            info.sampleRate = u32(f + 4);
            info.byteRate = u32(f + 8);
            info.bitsPerSample = u16(f + 14);
            if (info.channels == 0 || info.sampleRate == 0 || info.byteRate == 0)
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            info.dataBytes = size < available ? size : available;
            return info;
        }
        // Summed in 64 bits so that a size near 4 GiB cannot wrap; size & 1 adds the pad byte, so
        // a 5-byte body advances by 6.
        const uint64_t next = uint64_t(bodyAt) + size + (size & 1);
        if (next > bytes.size()) return std::nullopt;
        at = static_cast<size_t>(next);
    }
    return std::nullopt;
}

}  // namespace zel::sound
