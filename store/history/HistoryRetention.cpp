/*
 * Keeps the process-wide limits in two atomics, seeded from the struct's defaults, so threads can
 * read and set them without a mutex.
 */
#include "store/history/HistoryRetention.h"

#include <algorithm>
#include <atomic>

namespace zel::history {

namespace {
std::atomic<int64_t> keptEntries{HistoryRetention{}.entries};
std::atomic<int64_t> keptDays{HistoryRetention{}.days};
}  // namespace

HistoryRetention historyRetention() {
    return {keptEntries.load(), keptDays.load()};
}

void setHistoryRetention(HistoryRetention retention) {
    // Clamped before storing, so historyRetention() never returns a negative limit: -5 becomes 0.
    keptEntries = std::max<int64_t>(retention.entries, 0);
    keptDays = std::max<int64_t>(retention.days, 0);
}

}  // namespace zel::history
