// The rounding is done on whole numbers for the byte counts (exact for any 64-bit count) and with
// the floating-point environment's round-to-nearest-even for the estimate, which is defined as a
// floating-point computation.
#include "properties/MemoryPool.h"

#include <cmath>

namespace zel {

uint64_t RoundedMegabytes(uint64_t bytes) {
    constexpr uint64_t kHalf = uint64_t(1) << 19;
    uint64_t whole = bytes >> 20;
    const uint64_t rest = bytes & ((uint64_t(1) << 20) - 1);
    if (rest > kHalf || (rest == kHalf && (whole & 1))) ++whole;
    return whole;
}

int64_t BufferEstimateMegabytes(int64_t entries) {
    const double n = entries < 0 ? 0.0 : static_cast<double>(entries);
    double estimate = n * 3000.0 / 1024.0 / 1024.0;
    if (estimate < 1.0) estimate = 1.0;
    return static_cast<int64_t>(std::nearbyint(estimate));
}

std::string MegabyteText(uint64_t megabytes) {
    return std::to_string(megabytes) + " MB";
}

TMemoryFigures MemoryFigures(const platform::TMemoryStatus& s) {
    const uint64_t availPhys = RoundedMegabytes(s.availPhys);
    const uint64_t availPage = RoundedMegabytes(s.availPageFile);
    const uint64_t totalPhys = RoundedMegabytes(s.totalPhys);
    const uint64_t totalPage = RoundedMegabytes(s.totalPageFile);
    TMemoryFigures f;
    f.memoryLoad = std::to_string(s.memoryLoad) + "%";
    f.availPhys = MegabyteText(availPhys);
    f.availPageFile = MegabyteText(availPage);
    f.availTotal = MegabyteText(availPhys + availPage);
    f.totalPhys = MegabyteText(totalPhys);
    f.totalPageFile = MegabyteText(totalPage);
    f.totalTotal = MegabyteText(totalPhys + totalPage);
    return f;
}

}  // namespace zel
