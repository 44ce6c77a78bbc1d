#pragma once
// The figures of the Memory Pool tab: the machine's memory in megabytes and the estimate of the
// memory an event buffer of n entries takes.
//
// Contract
// - A megabyte figure is the byte count / 1024 / 1024 rounded to the nearest whole number, a half
//   going to the even neighbour; counts are 64-bit (a machine with 4 GB or more is shown in full).
// - The two sums are sums of the rounded figures.
// - The estimate takes 3000 bytes per entry: n x 3000 / 1024 / 1024 in floating point, at least 1,
//   rounded half to even. Negative n counts as 0 (and so gives 1).
// - Texts are the number followed by " MB"; the load is the percentage followed by "%".
#include <cstdint>
#include <string>

#include "platform/memory/MemoryStatus.h"

namespace zel {

// Lower and upper bound and step of the buffer size field (event entries).
inline constexpr int kMemoryPoolMinEntries = 2500;
inline constexpr int kMemoryPoolMaxEntries = 1048575;
inline constexpr int kMemoryPoolStep = 25;

uint64_t RoundedMegabytes(uint64_t bytes);
int64_t BufferEstimateMegabytes(int64_t entries);
std::string MegabyteText(uint64_t megabytes);

struct TMemoryFigures {
    std::string memoryLoad;  // "57%"
    std::string availPhys;
    std::string availPageFile;
    std::string availTotal;
    std::string totalPhys;
    std::string totalPageFile;
    std::string totalTotal;
};
TMemoryFigures MemoryFigures(const platform::TMemoryStatus& status);

}  // namespace zel
