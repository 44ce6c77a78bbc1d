#pragma once
// The header of a RIFF wave file: enough to know whether a file is a wave sound at all and how
// long it plays.
//
// Contract
// - ParseWaveHeader reads "RIFF" <size> "WAVE" and its chunks, bounds-checked against the bytes
//   given: a "fmt " chunk of at least 16 bytes and a "data" chunk. The data chunk may be cut short
//   (only what is there counts); the "fmt " chunk must be whole. Chunks are padded to even sizes.
//   Anything else gives nothing; nothing raises.
// - durationMs is the data's playing time in milliseconds, rounded up (0 for empty data).
#include <cstdint>
#include <optional>
#include <span>

namespace zel::sound {

struct TWaveInfo {
    uint16_t format = 0;  // 1 = PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataBytes = 0;
    uint64_t durationMs() const;
};

std::optional<TWaveInfo> ParseWaveHeader(std::span<const uint8_t> bytes);

}  // namespace zel::sound
