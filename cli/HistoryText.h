#pragma once
// How the history commands (history, undo, restore) write entries, times and sessions: the same
// words and forms in each of them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/history/SessionHistory.h"

namespace zel::cli {

// Local time of a history entry: "2026-12-18 10:49:03".
std::string localTimeText(int64_t atMs);
// The same time for machines: "2026-12-18T10:49:03+01:00".
std::string isoTimeText(int64_t atMs);
// text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

// Display names of the session keys an entry touched ("QMV 3.1.0 Fred"), in order of touch.
std::vector<std::string> sessionNames(const history::HistoryEntry& entry);
// Display names of the keys above the sessions it touched ("QMV\3.1.0").
std::vector<std::string> otherKeyNames(const history::HistoryEntry& entry);
// The names joined with ", "; beyond a few, a count, the first few and "and N more".
std::string shortNameList(const std::vector<std::string>& names);
// "14 (Delete 1 session)".
std::string entryLabel(const history::HistoryEntry& entry);

}  // namespace zel::cli
