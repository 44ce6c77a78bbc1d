// /proc/meminfo counts in kibibytes; the figures are turned into bytes here so that callers work
// with the same unit the Windows status record uses.
#include "platform/memory/MemoryStatus.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace zel::platform {

namespace {

// Turns the text of /proc/meminfo into a status record. ReadMemoryStatus loads the file,
// ParseMemInfo picks the known lines and has lineBytes convert them, and MemoryStatusOf caps the
// figures and works out the load. Figures too large for 64 bits stop at kMax instead of wrapping
// round.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    // Compares by subtraction, since a + b could already have wrapped.
    return a > kMax - b ? kMax : a + b;
}

// The value of one "Name:   123 kB" line in bytes; nothing when it holds no number.
std::optional<uint64_t> lineBytes(std::string_view rest) {
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i == rest.size() || rest[i] < '0' || rest[i] > '9') return std::nullopt;
    uint64_t n = 0;
    bool saturated = false;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        const unsigned digit = unsigned(rest[i] - '0');
        // Checks before multiplying. With n at 1844674407370955161, a digit 5 still fits and gives
        // exactly kMax; a digit 6 saturates.
        if (n > (kMax - digit) / 10) saturated = true;
        if (!saturated) n = n * 10 + digit;
    }
    if (saturated) return kMax;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    const std::string_view unit = rest.substr(i);
    // "16 kB" gives 16384; a product beyond 64 bits becomes kMax.
    if (unit.substr(0, 2) == "kB") return n > kMax / 1024 ? kMax : n * 1024;
    return n;  // counts without a unit (pages, not used here) stay as they are
}

}  // namespace

TMemoryStatus ParseMemInfo(std::string_view text) {
    std::optional<uint64_t> total, available, memFree, buffers, cached, swapTotal, swapFree;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Without a final newline this passes the end of the text, which ends the loop.
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::optional<uint64_t>* target = name == "MemTotal"       ? &total
                                          : name == "MemAvailable" ? &available
                                          : name == "MemFree"      ? &memFree
                                          : name == "Buffers"      ? &buffers
                                          : name == "Cached"       ? &cached
                                          : name == "SwapTotal"    ? &swapTotal
                                          : name == "SwapFree"     ? &swapFree
                                                                   : nullptr;
        // The first readable line of a name wins; one without a number leaves the place open for a
        // later line.
        if (!target || target->has_value()) continue;
        *target = lineBytes(line.substr(colon + 1));
    }
    // A MemAvailable of 0 is still a figure and is used; only its absence brings in the sum.
    const uint64_t availPhys =
        available ? *available
                  : saturatingAdd(saturatingAdd(memFree.value_or(0), buffers.value_or(0)),
                                  cached.value_or(0));
    return MemoryStatusOf(total.value_or(0), availPhys, swapTotal.value_or(0),
                          swapFree.value_or(0));
}

TMemoryStatus MemoryStatusOf(uint64_t totalPhys, uint64_t availPhys, uint64_t totalPageFile,
                             uint64_t availPageFile) {
    TMemoryStatus s;
    s.totalPhys = totalPhys;
    // The cap also keeps the subtraction below from wrapping.
    s.availPhys = std::min(availPhys, totalPhys);
    s.totalPageFile = totalPageFile;
    s.availPageFile = std::min(availPageFile, totalPageFile);
    if (s.totalPhys > 0) {
        const long double used = static_cast<long double>(s.totalPhys - s.availPhys);
        // A total of 1000 with 335 available gives 66.5, plus 0.5, cut to 67. Floating point keeps
        // the product with 100 from overflowing.
        s.memoryLoad = static_cast<uint32_t>(used * 100 / s.totalPhys + 0.5L);
    }
    return s;
}

TMemoryStatus ReadMemoryStatus(const std::string& memInfoPath) {
    std::ifstream in(memInfoPath, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    // Reads until the stream ends, as files under /proc report no useful size in advance.
    text << in.rdbuf();
    return ParseMemInfo(text.str());
}

}  // namespace zel::platform
