// A Transaction's history writes, kept in order and turned into records at its commit.
#include "platform/registry/win32/HistoryLog.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg::win32hive {

// Collects a Transaction's history writes in memory as one ordered list and, at commit, folds them
// into records that reach the history file in two rounds: the new entries first, then the marks
// that say how they ended. Before writeEntries() runs nothing is in the file, so cutting the list
// back is enough for a nested rollback. The lock taken by hold() lasts until discard(), in which
// finish() also ends. When the root has no path for a history, file_ stays null, and the methods
// that use the file must not be called.
HistoryLog::HistoryLog(const std::string& rootPath) {
    std::wstring path = historyFileOf(rootPath);
    if (!path.empty()) file_ = std::make_unique<HistoryFile>(std::move(path));
}

// The next id is read only once the lock is held, so that another program taking the same lock
// cannot give out the same ids. Later calls return at once and nextId_ counts on in memory.
void HistoryLog::hold() {
    if (holding_) return;
    file_->lock();
    holding_ = true;
    nextId_ = file_->nextId();
}

int64_t HistoryLog::addEntry(const history::EntryRow& entry) {
    hold();
    Write w{Write::Kind::entry, entry, {}, {}};
    // rollbackTo() does not set nextId_ back, so an id whose entry was rolled back is not given
    // out again in this Transaction.
    w.entry.id = nextId_++;
    writes_.push_back(std::move(w));
    return writes_.back().entry.id;
}

void HistoryLog::addItem(const history::ItemRow& item) {
    writes_.push_back({Write::Kind::item, {}, item, {}});
}

// Carries only the entry, the seq and the hash; writeEntries() looks the item up by the first two,
// and a later write for the same item wins.
void HistoryLog::setAfterHash(int64_t entry, int64_t seq, std::optional<uint64_t> hash) {
    Write w{Write::Kind::afterHash, {}, {}, {}};
    w.item.entry = entry;
    w.item.seq = seq;
    w.item.afterHash = hash;
    writes_.push_back(std::move(w));
}

void HistoryLog::setItemCount(int64_t entry, int64_t items) {
    Write w{Write::Kind::itemCount, {}, {}, {}};
    w.entry.id = entry;
    w.entry.items = items;
    writes_.push_back(std::move(w));
}

void HistoryLog::deleteEntry(int64_t entry) {
    hold();
    writes_.push_back({Write::Kind::remove, {}, {}, {entry}});
}

// The same rule as on POSIX: everything below the older of the two first kept entries goes, the
// first kept by count being the keepCount-th newest and the first kept by age the oldest made
// after keepSinceMs.
int64_t HistoryLog::prune(int64_t keepCount, int64_t keepSinceMs) {
    hold();
    const auto& index = file_->refresh();
    // Entries this Transaction has already removed are left out, so they neither count towards
    // keepCount nor get removed twice.
    std::set<int64_t> gone;
    for (const auto& w : writes_)
        if (w.kind == Write::Kind::remove) gone.insert(w.ids.begin(), w.ids.end());
    std::vector<std::pair<int64_t, int64_t>> shown;  // id, atMs; oldest first
    for (const auto& [id, e] : index)
        if (e.state == EntryState::done && !gone.count(id)) shown.emplace_back(id, e.row.atMs);
    for (const auto& w : writes_)
        if (w.kind == Write::Kind::entry && !gone.count(w.entry.id))
            shown.emplace_back(w.entry.id, w.entry.atMs);
    if (shown.empty() || shown.front().second > keepSinceMs) return 0;
    // With keepCount 3 and ten entries shown, fromNewest is 2 and byCount is the id at index 7. A
    // keepCount of 0 or less works like 1: the newest entry stays.
    const size_t fromNewest = static_cast<size_t>(std::max<int64_t>(keepCount - 1, 0));
    if (fromNewest >= shown.size()) return 0;
    const int64_t byCount = shown[shown.size() - 1 - fromNewest].first;
    // If no entry is younger than keepSinceMs, byAge stays equal to byCount and the count alone
    // decides.
    int64_t byAge = byCount;
    bool young = false;
    for (const auto& [id, at] : shown) {
        if (at > keepSinceMs && (!young || id < byAge)) {
            byAge = id;
            young = true;
        }
    }
    // With ids 1 to 10, byCount 8 and byAge 5, the first kept is 5: entries 1 to 4 go and 4 is
    // returned.
    const int64_t firstKept = std::min(byCount, byAge);
    Write w{Write::Kind::remove, {}, {}, {}};
    int64_t count = 0;
    for (const auto& [id, at] : shown) {
        if (id >= firstKept) continue;
        w.ids.push_back(id);
        ++count;
    }
    // Entries nobody sees below that line (dropped, or left unsettled) go with them.
    for (const auto& [id, e] : index)
        if (id < firstKept && e.state != EntryState::done) w.ids.push_back(id);
    if (!w.ids.empty()) writes_.push_back(std::move(w));
    return count;
}

// The lock stays held even when this empties the list, since the ids given out belong to the whole
// Transaction.
void HistoryLog::rollbackTo(size_t mark) noexcept {
    if (mark < writes_.size()) writes_.resize(mark);
}

void HistoryLog::discard() noexcept {
    writes_.clear();
    written_.clear();
    removed_.clear();
    if (holding_) file_->unlock();
    holding_ = false;
}

void HistoryLog::writeEntries() {
    if (writes_.empty()) return;
    struct Made {
        history::EntryRow row;
        std::vector<history::ItemRow> items;
    };
    std::map<int64_t, Made> made;
    auto itemOf = [&](int64_t entry, int64_t seq) -> history::ItemRow* {
        auto it = made.find(entry);
        if (it == made.end()) return nullptr;
        for (auto& item : it->second.items)
            if (item.seq == seq) return &item;
        return nullptr;
    };
    removed_.clear();
    // Items, fingerprints and counts of entries committed before are not kept: only the
    // Transaction that makes an entry writes them.
    for (auto& w : writes_) {
        switch (w.kind) {
            case Write::Kind::entry: made[w.entry.id].row = std::move(w.entry); break;
            case Write::Kind::item:
                if (auto it = made.find(w.item.entry); it != made.end())
                    it->second.items.push_back(std::move(w.item));
                break;
            case Write::Kind::afterHash:
                if (auto* item = itemOf(w.item.entry, w.item.seq)) item->afterHash = w.item.afterHash;
                break;
            case Write::Kind::itemCount:
                if (auto it = made.find(w.entry.id); it != made.end())
                    it->second.row.items = w.entry.items;
                break;
            case Write::Kind::remove:
                // An entry added and removed in the same Transaction just leaves made and never
                // reaches the file. An id not found there belongs to an entry already in the file
                // and waits in removed_ for finish(true).
                for (int64_t id : w.ids)
                    if (made.erase(id) == 0) removed_.push_back(id);
                break;
        }
    }
    writes_.clear();
    std::vector<std::vector<uint8_t>> records;
    const std::string writer = win32::narrow(runId());
    for (auto& [id, m] : made) {
        records.push_back(encodeEntry(m.row, writer, m.items));
        // Frees the before-images of each entry once they are encoded, so that they are not all in
        // memory twice.
        m.items.clear();
        m.items.shrink_to_fit();
        written_.push_back(id);
    }
    // written_ is filled by now: if the append throws, finish(false) can still mark these entries
    // dropped.
    if (!records.empty()) file_->append(records, true);
}

void HistoryLog::finish(bool committed) noexcept {
    try {
        std::vector<std::vector<uint8_t>> records;
        if (!written_.empty())
            records.push_back(
                encodeMark(committed ? RecordKind::done : RecordKind::dropped, written_));
        if (committed && !removed_.empty())
            records.push_back(encodeMark(RecordKind::removed, removed_));
        if (!records.empty()) file_->append(records, false);
        if (committed && !removed_.empty()) file_->compactIfWorthIt();
    } catch (...) {
        // The entries stay as being made; the next reader settles them.
    }
    // Outside the try, so that the lock is let go even when the marks could not be appended.
    discard();
}

}  // namespace zel::reg::win32hive
