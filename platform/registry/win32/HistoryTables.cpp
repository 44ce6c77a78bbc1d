// The history of a hive on Win32, in the history file of its root: writes go to the open
// Transaction's log (HistoryLog.h), which the commit turns into records; reads come from the
// file's index and show only the entries that are done.
#include "platform/registry/HistoryTables.h"

#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg {

// Answers the history calls on a hive by handing writes to its HistoryLog and taking reads from
// the index that the file's refresh() returns. The file itself is read again only where
// before-images are wanted. The log is made on first use; when it is not usable, the calls that
// record a change raise accessDenied, while reading, deleting and pruning find nothing to do.
// Entries whose writer ended without marking them are listed by unsettledEntries() and closed one
// at a time by settleEntry().
win32hive::HistoryLog& Hive::Impl::historyLog() {
    if (!history) history = std::make_unique<win32hive::HistoryLog>(rootPath);
    return *history;
}

namespace history {

namespace {

using win32hive::EntryState;
using win32hive::IndexedEntry;

// The file of a hive whose history has a place; nullptr otherwise.
win32hive::HistoryFile* fileOf(Hive& hive) {
    auto& log = hive.impl().historyLog();
    return log.usable() ? &log.file() : nullptr;
}

// what is a phrase that completes "Cannot ...", such as "record the change".
win32hive::HistoryLog& writableLog(Hive& hive, const char* what) {
    auto& log = hive.impl().historyLog();
    if (!log.usable())
        throw RegistryError(RegError::accessDenied,
                            std::string("Cannot ") + what + ": the history has no place to be kept");
    return log;
}

// The pointer leads into the file's index, so callers copy what they need before anything
// refreshes that index again.
const IndexedEntry* shownEntry(Hive& hive, int64_t id) {
    auto* file = fileOf(hive);
    if (!file) return nullptr;
    const auto& index = file->refresh();
    auto it = index.find(id);
    if (it == index.end() || it->second.state != EntryState::done) return nullptr;
    return &it->second;
}

// An entry that is done or still being made (settling reads the items of the latter).
const IndexedEntry* anyEntry(Hive& hive, int64_t id) {
    auto* file = fileOf(hive);
    if (!file) return nullptr;
    const auto& index = file->refresh();
    auto it = index.find(id);
    if (it == index.end() || it->second.state == EntryState::dropped) return nullptr;
    return &it->second;
}

// A backslash must follow the prefix: for a\b, the path a\b\c is below, while a\bc and a\b itself
// are not. The size test comes first to keep the index into fold in range.
bool below(const std::string& fold, const std::string& prefix) {
    return fold.size() > prefix.size() && fold[prefix.size()] == '\\' &&
           fold.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// For a read-only hive this answers false without making the log.
bool available(Hive& hive) {
    return !hive.readOnly() && hive.impl().historyLog().usable();
}

int64_t addEntry(Hive& hive, const EntryRow& entry) {
    return writableLog(hive, "record the change").addEntry(entry);
}

void addItem(Hive& hive, const ItemRow& item) {
    writableLog(hive, "record the change").addItem(item);
}

void setAfterHash(Hive& hive, int64_t entry, int64_t seq, std::optional<uint64_t> hash) {
    writableLog(hive, "record the change").setAfterHash(entry, seq, hash);
}

void setItemCount(Hive& hive, int64_t entry, int64_t items) {
    writableLog(hive, "record the change").setItemCount(entry, items);
}

// Without a place for the history there is no entry to delete, so this does nothing where the
// recording calls would raise an error.
void deleteEntry(Hive& hive, int64_t entry) {
    auto& log = hive.impl().historyLog();
    if (log.usable()) log.deleteEntry(entry);
}

int64_t prune(Hive& hive, int64_t keepCount, int64_t keepSinceMs) {
    auto& log = hive.impl().historyLog();
    return log.usable() ? log.prune(keepCount, keepSinceMs) : 0;
}

std::vector<EntryRow> entries(Hive& hive) {
    std::vector<EntryRow> out;
    auto* file = fileOf(hive);
    if (!file) return out;
    for (const auto& [id, e] : file->refresh())
        if (e.state == EntryState::done) out.push_back(e.row);
    return out;
}

std::optional<EntryRow> entry(Hive& hive, int64_t id) {
    const IndexedEntry* e = shownEntry(hive, id);
    if (!e) return std::nullopt;
    return e->row;
}

// Also serves an entry still being made, which settling has to look into. With images the entry is
// read from the file anew, and one that cannot be found there gives an empty list.
std::vector<ItemRow> items(Hive& hive, int64_t entry, bool withImages) {
    const IndexedEntry* e = anyEntry(hive, entry);
    if (!e) return {};
    if (!withImages) return e->items;
    auto decoded = fileOf(hive)->readEntry(entry);
    if (!decoded) return {};
    // A member of a local is not moved by a plain return, so without the move all images would be
    // copied.
    return std::move(decoded->items);
}

// The item at foldPrefix itself counts too. When images are wanted, the index first picks the
// entries with at least one match, and only those are read from the file, after the loop over the
// index has ended.
std::vector<ItemRow> itemsBelow(Hive& hive, const std::string& foldPrefix, bool withImages) {
    std::vector<ItemRow> out;
    auto* file = fileOf(hive);
    if (!file) return out;
    std::vector<int64_t> wanted;
    for (const auto& [id, e] : file->refresh()) {
        if (e.state != EntryState::done) continue;
        bool any = false;
        for (const auto& item : e.items) {
            if (item.fold != foldPrefix && !below(item.fold, foldPrefix)) continue;
            any = true;
            if (!withImages) out.push_back(item);
        }
        if (any) wanted.push_back(id);
    }
    if (!withImages) return out;
    for (int64_t id : wanted) {
        auto decoded = file->readEntry(id);
        if (!decoded) continue;
        for (auto& item : decoded->items)
            if (item.fold == foldPrefix || below(item.fold, foldPrefix))
                out.push_back(std::move(item));
    }
    return out;
}

// Nothing is returned both for an item that does not exist and for one that has no before-image;
// callers cannot tell the two apart.
std::optional<std::vector<uint8_t>> itemImage(Hive& hive, int64_t entry, int64_t seq) {
    if (!anyEntry(hive, entry)) return std::nullopt;
    auto decoded = fileOf(hive)->readEntry(entry);
    if (!decoded) return std::nullopt;
    for (auto& item : decoded->items)
        if (item.seq == seq) return std::move(item.before);
    return std::nullopt;
}

std::vector<int64_t> unsettledEntries(Hive& hive) {
    std::vector<int64_t> out;
    auto* file = fileOf(hive);
    if (!file) return out;
    for (const auto& [id, e] : file->refresh()) {
        if (e.state != EntryState::pending) continue;
        const std::wstring writer = win32::widen(e.writer);
        // A writer that still runs may yet mark its entry itself, and while its journal is left
        // the change in the registry may not be whole, so neither can be judged now.
        if (win32hive::ownerRuns(writer) || win32hive::journalLeftBy(writer)) continue;
        out.push_back(id);
    }
    return out;
}

void settleEntry(Hive& hive, int64_t entry, bool kept) {
    auto* file = fileOf(hive);
    // When the lock is taken elsewhere the entry simply stays pending and can be settled at a
    // later call.
    if (!file || !file->tryLock()) return;
    // Lets the lock go on every way out, also when refresh() or append() throws.
    struct Unlock {
        win32hive::HistoryFile* file;
        ~Unlock() { file->unlock(); }
    } unlock{file};
    // Looked up again under the lock, because another program may have settled or removed the
    // entry since it was listed; a second mark is not written.
    const auto& index = file->refresh();
    auto it = index.find(entry);
    if (it == index.end() || it->second.state != EntryState::pending) return;
    file->append({win32hive::encodeMark(
                     kept ? win32hive::RecordKind::done : win32hive::RecordKind::dropped, {entry})},
                 false);
}

}  // namespace history

}  // namespace zel::reg
