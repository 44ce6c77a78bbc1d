// Wave files from wherever the user points a sound field: the header reader never reads past the
// bytes given, and what it accepts keeps its promises (a format and rates, data no longer than
// the file).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto info = zel::sound::ParseWaveHeader(std::span(data, size));
    if (info) {
        if (info->channels == 0 || info->sampleRate == 0 || info->byteRate == 0) abort();
        if (info->dataBytes > size) abort();
        (void)info->durationMs();
    }
    return 0;
}
