#pragma once
// Where a hive keeps the history of the changes this program made to it (store/history/ gives
// the rows their meaning).
// - POSIX: two tables of the hive file beside the registry tree, which nothing that reads the
//   tree (client applications, exports, backups, listings) sees; they are made by the first
//   write, and an entry is committed in the same SQLite transaction as its change.
// - Win32: a file of our own in the user's local application data, one per hive root, private
//   to the user (platform/registry/win32/HistoryFile.h). The registry has no transaction to share
//   with it, so an entry is written, and forced to disk, before the commit changes the registry,
//   and marked done after it (or dropped when the commit fails). An entry whose writer was killed
//   in between is unsettled until someone who can compare the registry with its before-images
//   says whether its change took place (unsettledEntries, settleEntry).
//
// Contract
// - Writes are meant for the open Transaction of the hive: they are committed or rolled back
//   with it. Reads may run in a ReadTransaction. Win32: reads do not see the writes of the open
//   Transaction; items, fingerprints and counts are only kept for an entry of the same
//   Transaction.
// - A hive opened read-only, or one without the tables (or file) yet, reads as an empty history.
// - Reads never show an entry that is being made or is unsettled.
// - Errors raise reg::RegistryError as every other access to the hive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::reg::history {

// One user action.
struct EntryRow {
    int64_t id = 0;
    int64_t atMs = 0;     // when, milliseconds since 1970 (UTC)
    std::string what;     // the command's own words ("Delete 3 sessions")
    std::string action;   // a short code of the kind of change ("delete", "undo", ...)
    int64_t target = 0;   // undo / redo: the entry whose before-images it put back; else 0
    int64_t items = 0;    // how many keys it touched
};

// One key an entry touched: what it held before the entry (or nothing), and a fingerprint of
// what it held once the entry was done (or nothing).
struct ItemRow {
    int64_t entry = 0;
    int64_t seq = 0;           // order of first touch within the entry
    std::string path;          // stored spelling of the key's full path
    std::string fold;          // the same path folded (foldName of each segment)
    bool tree = false;         // the image holds the whole tree below the key, not its values only
    std::optional<std::vector<uint8_t>> before;  // nothing: the key did not exist
    std::optional<uint64_t> afterHash;           // nothing: the key did not exist after
};

bool available(Hive& hive);

// Writes (into the open Transaction).
int64_t addEntry(Hive& hive, const EntryRow& entry);
void addItem(Hive& hive, const ItemRow& item);
void setAfterHash(Hive& hive, int64_t entry, int64_t seq, std::optional<uint64_t> hash);
void setItemCount(Hive& hive, int64_t entry, int64_t items);
void deleteEntry(Hive& hive, int64_t entry);
// Drops every entry older than both limits: beyond the newest keepCount entries and made at or
// before keepSinceMs (an age limit of 0 keeps none for its age, not even one made this very
// millisecond). Gives how many entries went.
int64_t prune(Hive& hive, int64_t keepCount, int64_t keepSinceMs);

// Reads.
// Every entry, oldest first.
std::vector<EntryRow> entries(Hive& hive);
std::optional<EntryRow> entry(Hive& hive, int64_t id);
// The items of one entry in order; without images when withImages is false (before then holds an
// empty vector for a key that existed).
std::vector<ItemRow> items(Hive& hive, int64_t entry, bool withImages = true);
// Items whose folded path is `foldPrefix` or lies below it, of every entry, entry by entry
// (oldest first). Without images when withImages is false.
std::vector<ItemRow> itemsBelow(Hive& hive, const std::string& foldPrefix,
                                bool withImages = false);
// The before-image of one item; nothing when the key did not exist or there is no such item.
std::optional<std::vector<uint8_t>> itemImage(Hive& hive, int64_t entry, int64_t seq);

// Entries whose writer ended between writing them and marking them done or dropped (Win32; none
// on POSIX), once the registry's own recovery of that writer is complete. items() gives their
// items.
std::vector<int64_t> unsettledEntries(Hive& hive);
// Shows an unsettled entry from now on (kept) or drops it. Nothing happens when another process
// is writing the history at this moment: the entry stays unsettled for a later reader.
void settleEntry(Hive& hive, int64_t entry, bool kept);

}  // namespace zel::reg::history
