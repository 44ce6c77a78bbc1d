#pragma once
// The history file of one hive on Win32: read into an index of its entries, appended to under a
// lock, rewritten without its removed entries when they make up most of it. The records are
// described in HistoryRecords.h.
//
// Where: %LOCALAPPDATA%\ZEL Session Manager\History\<name>.zelhist, where <name> is the hive's
// folded location with every character outside letters, digits, " ._-" as "_" (at most 80
// characters), "-" and a 64-bit hash of the folded location; beside it <name>.zelhist.lock. The
// History folder and both files are private: a protected access list with one entry, for the
// user's SID (PrivateSecurity.h).
//
// Contract
// - Readers take no lock and never wait. A record that a writer is appending, or that a killed
//   writer left cut short or with a CRC that fails at the end of the file, is not read (a torn
//   tail); the next append cuts it off. A header that is not ours, a record that fails its CRC
//   with more records after it, or a body that does not decode raises RegistryError (badHive).
// - Writers hold the lock: an exclusive LockFileEx on the .lock file, waited for up to 60
//   seconds (then RegistryError busy). The system lets it go when the holder ends, killed or not.
// - The file is made, under the lock, by the first write: a header written to a file beside it
//   and moved into place, so that it never exists without one.
// - Compaction writes the entries that are still there (with a done record for those that are
//   done) into a new file, forces it to disk and moves it over the old one
//   (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A new generation in the header tells
//   every reader to index it again.
// - Errors of the system raise RegistryError (ioError) naming the file.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/registry/HistoryTables.h"
#include "platform/registry/win32/HistoryRecords.h"

namespace zel::reg::win32hive {

enum class EntryState { pending, done, dropped };

struct IndexedEntry {
    history::EntryRow row;
    std::string writer;  // the run id of the process that wrote it
    EntryState state = EntryState::pending;
    uint64_t recordAt = 0;    // where its record begins in the file
    uint64_t recordSize = 0;  // frame included
    // Without images: before is an empty vector for a key that existed.
    std::vector<history::ItemRow> items;
};

// The folder of the history files, made (private) when missing; empty when the system names no
// local application data folder or the folder cannot be made.
std::wstring historyFolder();
// The history file of a hive root (its path below HKEY_CURRENT_USER, "" for the key itself),
// in that folder; empty when there is no folder.
std::wstring historyFileOf(const std::string& rootPath);

class HistoryFile {
  public:
    explicit HistoryFile(std::wstring path);
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    const std::wstring& path() const { return path_; }

    // Brings the index up to date with the file and gives it, by id. No file: no entries.
    const std::map<int64_t, IndexedEntry>& refresh();
    // One entry's record read again, with its images; nothing when the index has no such entry.
    std::optional<DecodedEntry> readEntry(int64_t id);

    // The lock is counted: each lock() or successful tryLock() wants one unlock().
    void lock();
    bool tryLock();
    void unlock() noexcept;
    bool locked() const { return lockDepth_ > 0; }

    // Under the lock. The id after the highest the file has given (removed entries included).
    int64_t nextId();
    // Appends whole records after the last good one (cutting off a torn tail); with flush, they
    // are on disk when it returns. The index takes them in.
    void append(const std::vector<std::vector<uint8_t>>& records, bool flush);
    // Rewrites the file when removed and dropped records make up most of it. Nothing is raised:
    // a compaction that fails leaves the file as it was, for the next one to try.
    void compactIfWorthIt() noexcept;

  private:
    struct Handle;
    void reset(const HistoryHeader& header);
    void apply(std::span<const uint8_t> body, uint64_t recordAt, uint64_t recordSize);
    void create();
    std::string name() const;

    std::wstring path_;
    std::map<int64_t, IndexedEntry> entries_;
    HistoryHeader header_;
    bool indexed_ = false;
    uint64_t goodEnd_ = 0;     // the end of the last good record
    uint64_t liveBytes_ = 0;   // records of entries still there
    int64_t highestId_ = 0;
    void* lockFile_ = nullptr;
    int lockDepth_ = 0;
};

}  // namespace zel::reg::win32hive
