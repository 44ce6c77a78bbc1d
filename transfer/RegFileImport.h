#pragma once
// Applies the operations of a registry text file (RegFileReader) to the hive: what
// `zelsession import` and opening a mailed ".reg" attachment do.
//
// Contract
// - Only keys at or below kMakerRootKey are accepted. A file with any other key is refused
//   whole (RegFileError naming the first offending line) before anything is written.
// - All or nothing: every change runs in one Hive::Transaction; any failure rolls all back.
// - dryRun: the changes are worked out exactly as a real import would make them, from one read of
//   the hive (a Hive::ReadTransaction) with the changes kept in memory (HiveOverlay): nothing is
//   written and no write lock is taken, so a dry run never waits for another program's write.
// - The result lists what changed, in file order: keys added and deleted, values added, changed
//   and deleted. A key line below a session whose parent is missing lists the missing keys
//   between it and the session key (that one included), top down, before it. Setting a value
//   to the type and data it already has, deleting a missing value or key, and opening an
//   existing key are no change and are not listed.
// - Raises RegFileError for refused input and reg::RegistryError for failures of the hive.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "transfer/HiveOverlay.h"
#include "transfer/RegFileReader.h"

namespace zel {

// The sessions of one product version that a deletion above the session level removed.
struct RemovedSessions {
    std::string product;
    std::string version;
    size_t sessions = 0;
};

struct RegFileChange {
    enum class Kind { addedKey, deletedKey, addedValue, changedValue, deletedValue };
    Kind kind = Kind::addedKey;
    int line = 0;                                // line of the file that caused it
    std::shared_ptr<const std::string> keyPath;  // "HKEY_CURRENT_USER\..." as the file spells it
    std::string valueName;                       // value changes; "" is the default value
    uint32_t type = 0;                           // addedValue / changedValue: the new type
    size_t removedKeys = 0;    // deletedKey: the key and every key below it
    size_t removedValues = 0;  // deletedKey: the values of all those keys
    // deletedKey of the maker's root key, a product, a version or a Sessions key: the sessions
    // it removed, by version (empty for every other change).
    std::vector<RemovedSessions> removedSessions;

    const std::string& key() const { return *keyPath; }
};

// One line for people: "added key HKEY_CURRENT_USER\...", "changed value "Timeout" (REG_DWORD)
// in HKEY_CURRENT_USER\...", "deleted session Prod of QMV 3.1.0: 2 keys, 41 values",
// "deleted key HKEY_CURRENT_USER\...: 3 keys, 0 values". Names are shown with every control
// character made visible (visibleText), so that no name can steer a terminal or hide a line.
// Value data is never shown (it may hold a stored password).
std::string describeChange(const RegFileChange& change);

// What an export of sessions writes, and all that a mailed file may hold: keys at or below
// HKEY_CURRENT_USER\Software\Veltrane Systems Inc.\<product>\<version>\Sessions\<name>, their
// values, and deletions of such keys. Raises RegFileError naming the first line that does
// anything else: a deletion of the maker's root key, a product, a version or a Sessions key, a
// value set or deleted on a key above a session, or any other key line above a session.
void checkSessionFileScope(const RegFile& file);

// The same check one operation at a time, as readRegFile hands them over: check() each
// operation in file order, then finish(). Raises the same RegFileError at the same line.
class SessionFileScope {
  public:
    void check(const RegFileOperation& op);
    void finish();

  private:
    static constexpr const char* kScopeRule =
        "; a mailed session file may only add, change or delete sessions (keys below "
        "<product>\\<version>\\Sessions\\<name>)";
    [[noreturn]] void refuse(const RegFileOperation& value, const RegFileOperation& key);
    std::optional<RegFileOperation> pending_;  // a key line above a session, awaiting its value
};

// Name of a registry type as people know it ("REG_SZ", "REG_DWORD", ..., "type 0x1f").
std::string regTypeName(uint32_t type);

// Applies operations one at a time, in file order, as readRegFile hands them over: the work of an
// import without a list of operations or of changes. Each change goes to onChange as it is worked
// out and is not kept. Values already in a key are loaded once when its key line is reached, so
// that telling "added" from "changed" costs no query per value; the values set under one key line
// are written together when the next key line, a deletion or finish() comes. The caller holds
// the transaction (Hive::Transaction), calls finish() after the last operation and then commits
// or rolls it back; apply() and finish() raise reg::RegistryError, and apply() RegFileError for
// a key outside the maker's root key. With preview, nothing is written: the changes go to a
// HiveOverlay, and the caller holds a Hive::ReadTransaction instead.
class RegFileApplier {
  public:
    using ChangeHandler = std::function<void(const RegFileChange&)>;
    RegFileApplier(std::shared_ptr<reg::Hive> hive, ChangeHandler onChange, bool preview = false);
    void apply(const RegFileOperation& op);
    // Writes the values still waiting.
    void finish();

  private:
    struct Stored {
        std::string name;  // as last written
        uint32_t type = 0;
        std::vector<uint8_t> data;
    };
    void openKey(const RegFileOperation& op);
    // Reports, top down, the missing keys above op's key down from its session key.
    void reportMissingAncestors(const RegFileOperation& op);
    void deleteKey(const RegFileOperation& op);
    void writePending();

    std::shared_ptr<reg::Hive> hive_;
    ChangeHandler onChange_;
    bool preview_ = false;
    // The hive as the changes so far leave it: holds them in a preview, and reads the hive
    // itself otherwise (the tree a deletion removes).
    HiveOverlay view_;
    std::string currentPath_;  // the key of current_ (a preview has no RegKey for it)
    std::string makerRoot_;
    std::shared_ptr<const std::string> checked_;  // the last key path found inside the maker's root
    std::optional<reg::RegKey> current_;
    std::unordered_map<std::string, Stored> values_;  // of current_, by folded name
    // Values of current_ set since its key line and not yet written: entries of values_ (which
    // stay where they are until erased), in file order.
    std::vector<const Stored*> pending_;
    std::vector<reg::RegKey::ValueWrite> writes_;  // kept for its capacity
    // Consecutive sessions share their parent key: kept to open or create each child with one
    // lookup instead of resolving the whole path again.
    std::string parentPath_;
    std::optional<reg::RegKey> parent_;
};

// What an import did, for people: per product version the sessions added, changed and deleted,
// and each session touched. A session is a key below <product>\<version>\Sessions; it is added
// when its key is created, deleted when its key (or a key above it) is deleted, changed when
// anything in or below it changes. Deleted and added again counts as changed; added and deleted
// again as nothing. Holds one small entry per session touched, never the changes themselves.
class ImportSummary {
  public:
    void add(const RegFileChange& change);
    // Every change seen.
    size_t changes() const { return changes_; }
    // One line per product version touched, in the order first touched:
    // "3 sessions added, 1 changed, 2 deleted in QMV 3.1.0", leaving out counts of zero
    // ("1 session changed in QMV 3.1.0"), with ", 2 other changes" for changes to the version's
    // own values or keys; changes above any version give "1 other change in QMV" or "... in
    // HKEY_CURRENT_USER\Software\Veltrane Systems Inc.". Names are shown through visibleText.
    std::vector<std::string> lines() const;
    // One line per session touched, in the order first touched: "added session Prod of QMV
    // 3.1.0", "changed session Prod of QMV 3.1.0", "deleted session Prod of QMV 3.1.0: 2 keys,
    // 41 values (<key>)" (the counts of its deletion, as describeChange gives them).
    std::vector<std::string> sessionLines() const;

  private:
    enum class State { untouched, added, changed, deleted };
    struct Session {
        size_t version = 0;  // index into versions_
        std::string name;
        State state = State::untouched;
        std::string deletion;  // describeChange of its deletion
    };
    struct Version {
        std::string product;
        std::string version;
        size_t deletedAbove = 0;  // sessions removed by deleting a key above them
        size_t others = 0;
    };
    size_t versionIndex(const std::string& product, const std::string& version);
    Session& session(size_t version, const std::string& name);

    size_t changes_ = 0;
    std::vector<Version> versions_;
    std::vector<std::string> otherPlaces_;  // above any version, with their counts below
    std::vector<size_t> otherCounts_;
    std::vector<Session> sessions_;
    std::unordered_map<std::string, size_t> sessionIndex_;  // folded "version#\name"
    std::shared_ptr<const std::string> lastKey_;  // the key of the last change and where it lies
    std::optional<size_t> lastSession_;
    std::optional<size_t> lastVersion_;
    std::vector<std::string> lastBelow_;
};

// True when the key (as a file names it) is a session key:
// <maker root>\<product>\<version>\Sessions\<name>.
bool isSessionKey(std::string_view key);

// `what` names the import in the history ("Import of demo.reg"); the whole import is one entry.
std::vector<RegFileChange> applyRegFile(const std::shared_ptr<reg::Hive>& hive, const RegFile& file,
                                        bool dryRun, std::string_view what = "Import");

// The streaming import: reads the text and applies each operation as it is read, in one pass
// and one transaction, committed unless dryRun; onChange sees every change, onSessionKey is called
// after each session key line (a progress count). Raises like importRegFile; on any error the
// transaction is rolled back and nothing is changed. Returns the number of changes.
size_t importRegFileStreaming(const std::shared_ptr<reg::Hive>& hive, std::string_view bytes,
                              bool dryRun, const RegFileApplier::ChangeHandler& onChange,
                              const std::function<void()>& onSessionKey = {},
                              std::string_view what = "Import");

// parseRegFile restricted to kMakerRootKey, then applyRegFile.
std::vector<RegFileChange> importRegFile(const std::shared_ptr<reg::Hive>& hive,
                                         std::string_view bytes, bool dryRun,
                                         std::string_view what = "Import");

}  // namespace zel
