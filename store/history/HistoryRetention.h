#pragma once
// How much history is kept: every entry younger than `days` and the newest `entries`, whichever
// keeps more. Applied by every change that writes an entry, inside its transaction.
//
// Contract: one setting for the whole process (the program sets it from its settings at start);
// until then the defaults hold. Values below 0 count as 0.
#include <cstdint>

namespace zel::history {

struct HistoryRetention {
    int64_t entries = 500;
    int64_t days = 90;
};

HistoryRetention historyRetention();
void setHistoryRetention(HistoryRetention retention);

}  // namespace zel::history
