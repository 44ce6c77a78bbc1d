#pragma once
// Inside the Win32 backend of Registry.h: the open hive (Hive::Impl) and the helpers its files
// share. Not for use outside platform/registry/win32/.
//
// How a Transaction is made whole (the why is in Registry.h):
// - A change to a version key (the fourth level below the root: Software\maker\product\version)
//   or anything below it is made in a copy of that version, a key "{zel-stage ...}" beside it,
//   which takes the version's place at commit: the version is renamed to "{zel-old ...}", the
//   copy to the version's name, and the old one is removed.
// - A key created above that level is built under "{zel-pending ...}" and renamed into place at
//   commit; a key deleted above it stays until commit, then goes the same way as an old version.
// - Inside a copy the same steps are taken without a journal (nobody reads the copy); outside
//   it every step is written to a journal key of its own before its key exists, and a value
//   "committed" is written before the first step is carried out. The next open of any hive
//   carries a dead writer's committed steps forward and removes the keys of one that had not
//   committed (Journal.cpp).
// - Names beginning with "{zel-" are ours: never listed, never made by a caller.
// - The history of the changes (HistoryLog.h) is written before the first step is carried out
//   and marked done after the last one.
#include "platform/registry/Registry.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/win32/HistoryLog.h"

namespace zel::reg {

namespace win32hive {

using Handle = std::shared_ptr<void>;
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;
// The level below the root whose keys a Transaction replaces whole (the version keys).
constexpr size_t kUnitDepth = 4;

inline HKEY hkey(const Handle& h) {
    return static_cast<HKEY>(h.get());
}
Handle adopt(HKEY key);
Handle borrowed(HKEY key);
[[noreturn]] void fail(LONG rc, const std::string& what);
// True for the names this backend gives its own keys ("{zel-...}").
bool isOurs(std::wstring_view name);
bool keyDeleted(const Handle& h);
// The stored spelling of an open key's last name; empty when the system cannot tell.
std::string storedName(const Handle& h);

// Registry data as client applications store it (UTF-16 strings with their terminating zero)
// from our raw form (UTF-8 strings without it), and back.
std::vector<uint8_t> toStored(uint32_t type, const uint8_t* data, size_t size);
std::vector<uint8_t> fromStored(uint32_t type, const uint8_t* data, size_t size);
// The type a value reads with: a string type of an odd number of bytes gets kStoredStringForm.
uint32_t storedType(uint32_t type, size_t size);

struct StoredValue {
    bool exists = false;
    DWORD type = 0;
    std::vector<uint8_t> data;
};
StoredValue readStored(HKEY key, const std::wstring& name);
// Calls visit(name, type, data, size) for every value of an open key as stored, in the
// registry's order; the first error (of the registry or of visit) stops it and is returned.
using StoredValueVisitor =
    std::function<LONG(std::wstring_view name, DWORD type, const uint8_t* data, DWORD size)>;
LONG forEachStoredValue(HKEY key, const StoredValueVisitor& visit);
// Every value of an open key in the registry's order; empty for a deleted key.
std::vector<RegValue> readValues(HKEY key);
// The subkey names of an open key as stored, ours included.
std::vector<std::wstring> readSubkeys(HKEY key);
// Copies every value and subkey of one open key into another as stored, leaving ours out.
LONG copyKeyTree(HKEY from, HKEY to);
// RegRenameKey, around a fault of Wine's registry server (seen in Wine 8): a rename whose new
// name sorts after the old one and before the next key, so that the key keeps its place in the
// sorted list, overwrites that next key (and the server later crashes). Such a rename goes
// through a third name that moves the key past a neighbour.
LONG renameKey(HKEY parent, const std::wstring& from, const std::wstring& to);
// Opens a key for reading and writing (reading only where writing is refused); nullptr when it
// cannot be opened, with the system's error in *error when asked.
Handle openExisting(HKEY parent, const std::wstring& name, LONG* error = nullptr);
// Deletes a key with everything below it; a key that is already gone is no error.
void removeTree(HKEY parent, const std::wstring& name, const std::string& what);

// The version a key path lies in (its first kUnitDepth segments), or "" above that level.
std::string unitOf(const std::string& logicalPath);
void sortNames(std::vector<std::string>& names);
size_t utf8Characters(std::string_view text);
std::string parentPathOf(const std::vector<std::string>& segments);
std::string physicalJoin(const std::string& a, std::string_view b);

// One step of a commit below an open parent: the old key (when oldName is set) moves out of the
// way under oldName, the new one (when newName is set) takes finalName, and the old one goes.
// restoreName: a key renamed away to newName that a step left undone gives back under that name
// (a rename that changes only letter case).
struct Step {
    std::wstring finalName;
    std::wstring newName;
    std::wstring oldName;
    std::wstring restoreName;
};
// Carries a step out. forward=false undoes a step whose commit had not begun: a new key goes,
// a key renamed away comes back. Both may be repeated after a crash at any point.
void carryOut(HKEY parent, const Step& step, bool forward);

// The journal of one Transaction's steps outside the staged copies (Journal.cpp).
class Journal {
  public:
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    // Records (or records again) step number n below the parent named by its path under
    // HKEY_CURRENT_USER.
    void record(size_t n, const std::string& parentPhysical, const Step& step);
    void forget(size_t n);
    void markCommitted();
    // Removes the journal once every step is done or undone.
    void finish() noexcept;

  private:
    Handle key_;
    std::wstring name_;
};

// "<pid>-<start time in hex>" of this process: who wrote a journal or a history entry.
const std::wstring& runId();
// Whether the process of a run id (or of a name that begins with one and "-", as a journal's
// "<pid>-<start>-<n>") still runs. A process that cannot be asked (another user's) counts as
// running: what it left is left alone.
bool ownerRuns(const std::wstring& name);
// A name no other run uses: "{zel-<kind> <pid>-<start time>-<n>}".
std::wstring uniqueName(std::wstring_view kind);
// Completes or undoes what writers that are no longer running left in the journal.
void recoverJournals();
// Whether a journal of that run is still there (one that recovery could not yet finish).
bool journalLeftBy(const std::wstring& run);

}  // namespace win32hive

struct Hive::Impl {
    using Handle = win32hive::Handle;

    std::string location;
    std::string rootPath;  // below HKEY_CURRENT_USER; empty for HKEY_CURRENT_USER itself
    Handle root;
    int readDepth = 0;
    int depth = 0;  // open Transaction objects
    // Moves on whenever a version copy is made, taken into place or dropped; a RegKey opened
    // under an older generation inside such a version is opened again by its path.
    int64_t generation = 1;

    // A step of the open Transaction, kept with what it needs to be carried out.
    struct Pending {
        Handle parent;
        std::string parentPath;  // logical path of the parent, as RegKey::path() spells it
        win32hive::Step step;
        bool unit = false;       // a staged copy of an existing version
        bool journaled = false;  // outside every staged copy
        bool dropped = false;    // nothing left to do
        std::string logicalPath() const;
    };
    std::vector<Pending> pending;
    // Indexes into pending by folded logical path: keys being built (newName), keys deleted
    // (oldName only), versions being staged.
    std::unordered_map<std::string, size_t> newKeys, deletedKeys, units;
    // Keys made in a staged copy under their own names (nobody reads the copy).
    std::unordered_map<std::string, size_t> created;
    std::unordered_map<std::wstring, size_t> byNewName;
    // The generation at which each version last had a copy made, put in place or dropped.
    std::unordered_map<std::string, int64_t> unitEpoch;
    std::unique_ptr<win32hive::Journal> journal;
    // A value change to undo, or (createdKey) a key made in a staged copy, to remove.
    struct Undo {
        Handle key;
        std::wstring name;
        win32hive::StoredValue before;
        bool createdKey = false;
        std::string folded;  // createdKey: its folded logical path
    };
    std::vector<Undo> undo;
    // Sizes of pending, undo and the history log per Transaction.
    struct Mark {
        size_t pending = 0;
        size_t undo = 0;
        size_t history = 0;
    };
    std::vector<Mark> marks;
    // The history of this hive root, made by its first use.
    std::unique_ptr<win32hive::HistoryLog> history;
    win32hive::HistoryLog& historyLog();

    struct Watch {
        Handle key;
        Handle event;
        uint64_t count = 0;
        bool armed = false;
    };
    Watch watch;
    bool armWatch();
    uint64_t changeCount();

    Handle openKey(HKEY parent, const std::wstring& name, bool mayFail = true);
    Handle createKey(HKEY parent, const std::wstring& name, const std::string& what,
                     DWORD* disposition = nullptr);

    void checkWrite(const std::string& what);
    bool inside(const std::string& logicalPath, const std::unordered_map<std::string, size_t>& index) const;
    bool insideNewKey(const std::string& logicalPath) const {
        return inside(logicalPath, newKeys) || inside(logicalPath, created);
    }
    void checkNotDeleted(const std::string& logicalPath, const std::string& what) const;

    Handle openChild(const Handle& parent, const std::string& parentPath, const std::string& name,
                     std::string& spelled);
    Handle resolve(Handle at, std::string& path, std::string_view relative);
    // Walks a relative path, making what is missing; *made tells whether its last key was made.
    Handle create(Handle at, std::string& path, std::string_view relative, bool* made = nullptr);
    std::vector<std::string> childNames(const Handle& key, const std::string& keyPath);

    // The handle a key opened under generation `id` should use now (see generation).
    Handle live(const Handle& handle, const std::string& path, int64_t& id);
    // Before a change inside a Transaction at or below that key: makes the copy of its version
    // when none is made yet. True when a copy was made just now.
    bool prepareWrite(const std::string& logicalPath);
    bool insideUnit(const std::string& logicalPath) const;

    void record(size_t n);
    void forget(Pending& p);
    Handle beginNew(const Handle& parent, const std::string& parentPath,
                    const std::wstring& finalName);
    Handle createInCopy(const Handle& parent, const std::string& parentPath,
                        const std::string& name);
    void dropBelow(const std::string& folded);
    bool deleteChild(const Handle& parent, const std::string& parentPath, const std::string& name);
    void renameCaseOnly(const Handle& parent, const std::string& parentPath,
                        const std::wstring& oldName, const std::wstring& newName);
    // Writes the values in order; all or none only inside a Transaction (RegKey::setValues opens
    // one for several).
    void setValues(const Handle& key, const std::string& keyPath,
                   std::span<const RegKey::ValueWrite> writes);
    bool deleteValue(const Handle& key, const std::string& keyPath, std::string_view name);

    void begin();
    void commit();
    void rollback() noexcept;
    void clearSteps() noexcept;

  private:
    std::string physicalOf(const std::string& logicalPath) const;
    Handle stage(const std::string& unitPath);
};

}  // namespace zel::reg
