#pragma once
// The history of an open hive on Win32: its file (HistoryFile.h) and what the open Transaction
// wrote into it, which reaches the file only at the outermost commit.
//
// Contract
// - The first write of a Transaction takes the file's lock; it is held until the Transaction
//   ends, so that the ids given out stay unique and nothing else is appended in between.
// - Writes are kept in order; mark() and rollbackTo() take back those of a nested Transaction
//   that rolls back, discard() all of them (and lets the lock go).
// - The commit (Hive::Impl::commit) calls writeEntries() before it carries out any step in the
//   registry: the new entries are appended as being made and forced to disk. Then finish(true)
//   once the registry change is whole (or decided: its journal says "committed"), which marks
//   them done and appends the removals; finish(false) when it failed before that, which marks
//   them dropped. finish() raises nothing: an entry left being made is settled later
//   (HistoryTables.h), by comparing the registry with its before-images.
// - Reads do not see the open Transaction's writes; prune() counts its new entries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/HistoryTables.h"
#include "platform/registry/win32/HistoryFile.h"

namespace zel::reg::win32hive {

class HistoryLog {
  public:
    explicit HistoryLog(const std::string& rootPath);

    // False when the history has no place (no local application data folder).
    bool usable() const { return file_ != nullptr; }
    // The file; only when usable().
    HistoryFile& file() { return *file_; }

    int64_t addEntry(const history::EntryRow& entry);
    void addItem(const history::ItemRow& item);
    void setAfterHash(int64_t entry, int64_t seq, std::optional<uint64_t> hash);
    void setItemCount(int64_t entry, int64_t items);
    void deleteEntry(int64_t entry);
    int64_t prune(int64_t keepCount, int64_t keepSinceMs);

    size_t mark() const { return writes_.size(); }
    void rollbackTo(size_t mark) noexcept;
    void discard() noexcept;

    void writeEntries();
    void finish(bool committed) noexcept;

  private:
    struct Write {
        enum class Kind { entry, item, afterHash, itemCount, remove } kind;
        history::EntryRow entry;
        history::ItemRow item;
        std::vector<int64_t> ids;
    };
    void hold();

    std::unique_ptr<HistoryFile> file_;
    std::vector<Write> writes_;
    bool holding_ = false;
    int64_t nextId_ = 0;
    std::vector<int64_t> written_;  // entries writeEntries() appended
    std::vector<int64_t> removed_;  // entries to remove once the change is whole
};

}  // namespace zel::reg::win32hive
