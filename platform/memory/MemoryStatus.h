#pragma once
// The machine's memory status, as the Memory Pool tab shows it: physical memory and the page
// file (swap on Linux), total and available, and the load in percent.
//
// Contract
// - Byte counts are 64-bit: a machine with 4 GB or more is counted in full.
// - ReadMemoryStatus never raises: a status that cannot be read gives every figure 0.
// - ReadMemoryStatus() has one backend per system: posix/ parses /proc/meminfo as below; win32/
//   asks GlobalMemoryStatusEx (the page file there is the commit limit, physical memory included,
//   as Windows counts it).
// - ParseMemInfo takes the text of /proc/meminfo ("Name:   value kB" lines). MemTotal, SwapTotal
//   and SwapFree give the totals and the free page file; MemAvailable the available physical
//   memory (a kernel without it: MemFree + Buffers + Cached). Lines it does not know, or cannot
//   read, are skipped; a missing figure is 0; a value too large for 64 bits saturates.
// - The load is the used share of physical memory, (total - available) / total, in whole percent
//   rounded to the nearest (0 when the total is 0).
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::platform {

struct TMemoryStatus {
    uint32_t memoryLoad = 0;  // percent, 0 to 100
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    bool operator==(const TMemoryStatus&) const = default;
};

TMemoryStatus ParseMemInfo(std::string_view text);
// A status from the four byte counts, each available figure capped at its total, with the load.
TMemoryStatus MemoryStatusOf(uint64_t totalPhys, uint64_t availPhys, uint64_t totalPageFile,
                             uint64_t availPageFile);
// The status of this machine (Linux: /proc/meminfo; Windows: GlobalMemoryStatusEx).
TMemoryStatus ReadMemoryStatus();
// The same from another file in the /proc/meminfo format (tests, other roots).
TMemoryStatus ReadMemoryStatus(const std::string& memInfoPath);

}  // namespace zel::platform
