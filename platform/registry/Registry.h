#pragma once
// The registry hive of the current user (HKEY_CURRENT_USER). Two backends, picked by CMake:
// - posix/: the Linux stand-in, one SQLite file ("the hive file" below);
// - win32/: the real registry of Windows (or Wine), through RegCreateKeyExW, RegSetValueExW,
//   RegEnumKeyExW, RegDeleteTreeW and RegRenameKey.
//
// Contract (both backends unless a backend is named)
// - A hive is opened on a location: POSIX, the hive file; Win32, "HKEY_CURRENT_USER" or
//   "HKEY_CURRENT_USER\Some\Key" (that key serves as the root, so tests can keep a private
//   tree). Any other Win32 location raises RegistryError badHive.
// - Paths are backslash-separated and relative to the hive's root; a leading "\" is optional
//   ("\Software\Veltrane Systems Inc.\QMV" and "Software\Veltrane Systems Inc.\QMV" name the same
//   key). Empty path segments (doubled or trailing "\") are ignored. The empty path is the root.
// - Key and value names keep the spelling they were created with and compare without regard to
//   case (ASCII letters and the Latin-1 range of UTF-8 fold; namesEqual() says which names are
//   one). Win32: Windows folds every letter of Unicode, so two names beyond Latin-1 that differ
//   only in case are one key there, and so are names that are not well-formed UTF-8 once their
//   well-formed letters fold alike. Text is UTF-8 throughout.
// - Subkeys enumerate sorted without regard to case, as Windows orders them (by the upper-cased
//   name). Values: POSIX, in creation order, and overwriting a value keeps its place; Win32, in
//   the registry's own order (creation order on Windows, sorted by name under Wine), and an
//   overwritten value keeps the spelling it was created with; value(name) gives the name as the
//   caller spelled it.
// - Value data is kept as raw bytes with its type number, byte for byte as written:
//   - REG_SZ and REG_EXPAND_SZ hold the UTF-8 text without its terminating zero. The text may hold
//     zero characters of its own (a ".reg" import keeps "abc\0def" given as hex(1) data whole);
//     RegValue::text() reads up to the first of them, as a client reading the string does, while
//     exports and backups carry the whole data.
//   - REG_MULTI_SZ holds UTF-8 text with all its zero characters (normally the strings each
//     followed by a zero, then one more zero; an import may leave off the final zero, as the
//     registry editor does).
//   - REG_DWORD holds 4 bytes little-endian, or data of another length as written (a ".reg"
//     import keeps hex(4) data of 0 or 8 bytes as the registry editor does; dword() gives no
//     number for it); any other type is opaque bytes.
//   A string value whose stored form the UTF-8 text cannot hold (Win32: UTF-16 data of an odd
//   number of bytes, as another program may write it) reads with its type plus kStoredStringForm
//   and its stored bytes as they are, so that a backup carries it byte for byte. Writing such a
//   type stores the bytes as they are under the plain type (POSIX: converted as UTF-16LE text,
//   the odd last byte left off).
//   Win32: the three string types are stored as UTF-16, as client applications read them: the
//   whole UTF-8 data converted, zeros included, plus one terminating zero for REG_SZ and
//   REG_EXPAND_SZ; reading gives all of it back less exactly that one terminating zero.
//   REG_MULTI_SZ is converted as it is (an empty one is stored as one zero and reads back so). A byte that is not well-formed UTF-8 is stored as the unpaired
//   surrogate U+DC80..U+DCFF and read back as the same byte, so every name and string round-trips
//   byte for byte. A string another program stored with an unpaired surrogate of another range
//   reads as U+FFFD.
// - A missing key: RegKey::open gives std::nullopt; reading through a missing key is not possible.
//   A missing value: RegKey::value gives std::nullopt. Nothing else is "missing".
// - Errors raise RegistryError: a file that is not a hive or is corrupt, a hive locked by another
//   process past the busy timeout, a write to a key that was deleted meanwhile, a disk error,
//   a key the user may not open for writing (Win32). The message names the file (for file-level
//   failures) or the key and value.
// - Ownership: a Hive is shared (std::shared_ptr) by every RegKey opened on it and lives as long
//   as the last of them. RegKey is a cheap value (hive pointer + key id + path; Win32: an open
//   key handle shared by its copies and closed with the last). A RegKey whose key is deleted
//   behaves as an empty key for reading and raises RegistryError keyDeleted on writing, also when
//   a new key of the same name was created since.
// - What is atomic:
//   POSIX: every multi-step change (deleteTree, copyTree, moveKey, and whatever a caller wraps in
//   a Transaction) is one SQLite transaction: after a crash it is either whole or absent. Two
//   processes may use one file at once (WAL mode, busy timeout).
//   Win32: the registry has no transaction across keys. The kernel's transacted registry
//   (RegCreateKeyTransacted with a KTM transaction) would be one, but Wine does not have it (its
//   CreateTransaction gives a dummy handle, RegCreateKeyTransacted fails with "not implemented")
//   and Microsoft advises against new uses of it; so a Transaction is built of renames, each of
//   which is one atomic step, and a journal:
//   - Every change at or below a version key (the fourth level below the root:
//     Software\maker\product\version, which holds "Sessions" and "CurrentSession") is made in a
//     copy of that version, a hidden key beside it, made at its first change. At commit the
//     version is renamed to a hidden name, the copy takes its name, and the old one goes. A
//     client application reading at any moment sees the old version or the new one whole (one
//     opening the version in the instant between the two renames finds none).
//   - A key created above that level is built under a hidden pending name beside its place and
//     renamed into place at commit; a key deleted above it stays in place until commit and then
//     goes the same way as an old version. Value changes above that level are made in place and
//     undone by a rollback (nothing a client reads lies there).
//   - Hidden names ("{zel-...}") hold the process id, its start time and a number: no run ever
//     reuses one. They are never listed and cannot be created by a caller.
//   - Each such step is written to a journal before its key exists, under
//     "Software\ZEL Session Manager\Journal" of HKEY_CURRENT_USER, named after the process (its
//     id and start time, so that a later process with the same id, after a restart of Windows or
//     of Wine's server, is not taken for it). The word "committed" goes into the journal before
//     the first rename. Every open of a hive (any command) first finishes the steps of a dead
//     writer's committed journal and removes the hidden keys of one that had not committed, so
//     that after a killed or interrupted process and the next run each version is wholly as
//     before or wholly as after, and no key of ours is left.
//   - Inside a copy nothing needs a journal: keys are made under their own names, deleted keys go
//     at commit. A nested Transaction that rolls back is undone in the copy.
//   - A change to a version copies the whole version first: its cost grows with the number of
//     sessions in that version. Changes made by another program to a version while a
//     Transaction of ours changes it are lost when the copy takes its place.
//   Outside a Transaction each single value write, value delete, key creation and rename is
//   atomic on its own; a deletion and a rename that changes only letter case (which Windows
//   refuses, so it goes through a hidden name) are Transactions of their own.
// - Reads never wait for a writer. POSIX: a ReadTransaction (a deferred SQLite transaction) sees
//   one committed state of the file, the one at its first read, for as long as it is open:
//   changes another process commits meanwhile are not seen until it ends, and it takes no write
//   lock. Win32: a ReadTransaction takes no snapshot; each read sees the registry as it is. Reads
//   outside any transaction each see the latest committed state. A write inside a
//   ReadTransaction (a Transaction or a single change) raises instead of waiting: read snapshots
//   are for reading only.
// - Ordinary writes are committed at once; flush() additionally forces them to disk
//   (RegFlushKey).
// - Files (POSIX): a new hive file is created with mode 0600; an existing one, and its -wal and
//   -shm files, lose every right of group and others when opened. A symbolic link is followed to
//   the file it names. A file the user may read but not write, or one in a folder the user may
//   not write (or on a read-only mount), opens read-only (readOnly()): every read works, every
//   change raises RegistryError accessDenied. Where no -shm file exists and none can be made, the
//   file is read as it stands (no program has it open then); a log (-wal) with changes but no
//   -shm file beside it raises accessDenied naming both. A file that is not a hive of this
//   program (another program's database, any other file) is refused before anything in it is
//   changed.
// - Locks (POSIX): SQLite's file locks are taken as open-file-description locks (Linux
//   F_OFD_SETLK), which belong to SQLite's own descriptor of each file. Another open and close of
//   registry.db, -wal or -shm anywhere in this process (a file dialog reading the file's first
//   bytes) cannot drop them, as it would drop the process-wide POSIX record locks SQLite takes by
//   default. Other processes see them as ordinary POSIX locks.

#include <cstdint>
#include <memory>
#include <optional>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zel::reg {

// Registry value types, numbered as on Windows.
enum RegType : uint32_t {
    regNone = 0,
    regSz = 1,
    regExpandSz = 2,
    regBinary = 3,
    regDword = 4,
    regDwordBigEndian = 5,
    regLink = 6,
    regMultiSz = 7,
    regQword = 11,
};

// Added to a string type: the data is the registry's stored form (see the contract above).
constexpr uint32_t kStoredStringForm = 0x8000'0000u;
// The UTF-8 form of a string type's stored UTF-16LE bytes (less one terminating zero for REG_SZ
// and REG_EXPAND_SZ; an odd last byte is left off).
std::vector<uint8_t> textOfStoredString(uint32_t type, std::span<const uint8_t> stored);

// Error codes carried by RegistryError (Windows error numbers where one exists).
enum class RegError : int {
    fileNotFound = 2,   // key or value does not exist where one was required
    accessDenied = 5,   // the file cannot be opened for writing
    invalidData = 13,   // a value of another type than the caller expects
    badHive = 1009,     // the file is not a hive or is corrupt
    keyDeleted = 1018,  // write to a key that has been deleted
    busy = 170,         // locked by another process past the timeout
    ioError = 1016,     // any other failure of the store
};

class RegistryError : public std::runtime_error {
  public:
    RegistryError(RegError code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    RegError code() const { return code_; }

  private:
    RegError code_;
};

struct RegValue {
    std::string name;
    uint32_t type = regNone;
    std::vector<uint8_t> data;

    bool operator==(const RegValue&) const = default;
    // The data as text for REG_SZ / REG_EXPAND_SZ (bytes up to a first zero byte, if any).
    std::string text() const;
    // The data as a DWORD when it is REG_DWORD of exactly 4 bytes.
    std::optional<uint32_t> dword() const;
};

// A stored value without a copy (valid only during the call that hands it out), with the same
// readings as RegValue.
struct RegValueView {
    uint32_t type = regNone;
    std::string_view data;
    std::string text() const;
    std::optional<uint32_t> dword() const;
};

// Counts and longest lengths of one key, as RegQueryInfoKey gives them. Name lengths count
// characters (UTF-8 code points); data lengths count bytes of the stored data.
struct KeyInfo {
    size_t subkeyCount = 0;
    size_t valueCount = 0;
    size_t maxSubkeyNameLength = 0;
    size_t maxValueNameLength = 0;
    size_t maxValueDataLength = 0;
};

class RegKey;

// Told before each change of a hive's keys or values (Hive::setChangeWatch), so that a recorder
// can keep what the change is about to overwrite. It runs inside the change's own Transaction
// when there is one, before anything of the change is made, and may read the hive. What it
// raises ends the change (nothing of it is made).
class ChangeWatch {
  public:
    virtual ~ChangeWatch() = default;
    // values: only the values of the key at `path` change (it exists).
    // tree: the key at `path` and everything below it may change: it is made, deleted, copied
    // over or moved away. copiedFrom names the key whose tree is copied or moved onto `path`
    // (empty when none).
    enum class Reach { values, tree };
    virtual void beforeChange(std::string_view path, Reach reach,
                              std::string_view copiedFrom = {}) = 0;
};

class Hive : public std::enable_shared_from_this<Hive> {
  public:
    // Opens (creating it, mode 0600, with missing parent folders) the hive file. Raises
    // RegistryError naming the file when it is not a hive, is corrupt, or stays locked.
    // busyTimeoutMs: how long a write waits for another process's lock before it raises.
    static std::shared_ptr<Hive> open(const std::string& file, int busyTimeoutMs = 5000);
    // $ZEL_REGISTRY, else (POSIX) $XDG_CONFIG_HOME/zel/registry.db, else
    // ~/.config/zel/registry.db; (Win32) "HKEY_CURRENT_USER". Raises RegistryError
    // (fileNotFound) on POSIX when none of the three variables is set.
    static std::string defaultPath();
    // Whether a hive exists at location (POSIX: the file; Win32: the key), so that a command that
    // only reads can leave a missing one uncreated.
    static bool locationExists(const std::string& location);
    // The program-wide hive on defaultPath(), opened on first use. Tests may replace it.
    static std::shared_ptr<Hive> current();
    static void setCurrent(std::shared_ptr<Hive> hive);

    // Waiting for another program's lock: the program may install one observer (a window shows
    // that it is waiting). POSIX: observer(true) when a statement on any hive (a change asking
    // for the write lock, as a rule) finds the file locked by another process and starts to wait
    // up to the busy timeout; observer(false) once that statement has ended, with the lock or
    // with RegistryError busy. The two come in pairs on the thread that waits (an observer
    // installed or removed during a wait sees only one of them). Win32: the registry has no such
    // wait; the observer is never called. The observer must not use the registry or replace
    // itself; what it raises is dropped. An empty function removes it; the previous one is
    // returned.
    using LockWaitObserver = std::function<void(bool waiting)>;
    static LockWaitObserver setLockWaitObserver(LockWaitObserver observer);
    // For the backends: tells the installed observer (if any).
    static void notifyLockWait(bool waiting) noexcept;

    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const std::string& fileName() const;
    // True when the file was opened for reading only (the user may not write it).
    bool readOnly() const;
    // True for the Win32 backend: value order, the spelling an overwritten value keeps and the
    // comparison of names that are not well-formed UTF-8 are then the system's (see above).
    bool isWindowsRegistry() const;
    // Forces everything committed so far to disk.
    void flush();
    // How much memory (KiB) the store may keep for pages of the file from now on; the default
    // is kDefaultCacheKib. A hint for bulk work (a streaming import); a backend that keeps no
    // pages of its own ignores it.
    static constexpr size_t kDefaultCacheKib = 512;
    void setCacheLimit(size_t kib);

    // Path helpers on this hive.
    bool keyExists(std::string_view path);
    // Deletes the key and everything below it; false when it did not exist. The root cannot be
    // deleted.
    bool deleteTree(std::string_view path);
    // Copies every value and subkey of source (recursively) into target, creating target; values
    // of the same name in target are overwritten. Raises when source is missing or target lies
    // inside source.
    void copyTree(std::string_view source, std::string_view target);
    // Renames / moves a key with everything below it. Raises when source is missing, target
    // exists, or target lies inside source.
    void moveKey(std::string_view source, std::string_view target);

    // A read-only snapshot (see the contract above): every read until it is destroyed sees one
    // committed state. Nested in a Transaction or another ReadTransaction it adds nothing. A
    // Transaction started inside one raises std::logic_error.
    class ReadTransaction {
      public:
        explicit ReadTransaction(Hive& hive);
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction&) = delete;
        ReadTransaction& operator=(const ReadTransaction&) = delete;

      private:
        Hive& hive_;
    };

    // A transaction over this hive: every change until commit() is one unit. Nested
    // transactions become savepoints. Destroyed without commit(), it rolls back.
    class Transaction {
      public:
        explicit Transaction(Hive& hive);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

      private:
        Hive& hive_;
        bool done_ = false;
        int depth_ = 0;
    };

    // The watch told before every change made through this hive object (not those of another
    // process or another Hive object); nullptr for none. The hive does not own it; the previous
    // one is returned.
    ChangeWatch* setChangeWatch(ChangeWatch* watch) {
        ChangeWatch* previous = changeWatch_;
        changeWatch_ = watch;
        return previous;
    }
    ChangeWatch* changeWatch() const { return changeWatch_; }
    // For the backends: tells the watch, if any.
    void aboutToChange(std::string_view path, ChangeWatch::Reach reach,
                       std::string_view copiedFrom = {}) {
        if (changeWatch_) changeWatch_->beforeChange(path, reach, copiedFrom);
    }

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    explicit Hive(std::unique_ptr<Impl> impl);
    ChangeWatch* changeWatch_ = nullptr;
    // What the transaction objects ask of the backend; beginTransaction gives the new depth.
    int beginTransaction();
    void commitTransaction();
    void rollbackTransaction() noexcept;
    void beginRead();
    void endRead() noexcept;
    std::unique_ptr<Impl> impl_;
};

class RegKey {
  public:
    // Opens an existing key; std::nullopt when it does not exist.
    static std::optional<RegKey> open(const std::shared_ptr<Hive>& hive, std::string_view path);
    // Opens a key, creating it and any missing parents.
    static RegKey create(const std::shared_ptr<Hive>& hive, std::string_view path);
    // The root key (HKEY_CURRENT_USER itself).
    static RegKey root(const std::shared_ptr<Hive>& hive);

    std::optional<RegKey> openSubkey(std::string_view relativePath) const;
    // Opens the subkey, creating it and any missing keys on the way; *created (when given) tells
    // whether the subkey itself was made by this call (RegCreateKeyEx's disposition).
    RegKey createSubkey(std::string_view relativePath, bool* created = nullptr) const;

    const std::shared_ptr<Hive>& hive() const { return hive_; }
    // Full path with a leading "\" and the stored spelling of every segment ("" for the root
    // gives "\").
    const std::string& path() const { return path_; }
    // The last segment of the path as stored ("" for the root).
    std::string name() const;
    bool exists() const;

    std::vector<std::string> subkeyNames() const;
    bool hasSubkey(std::string_view name) const;
    std::vector<RegValue> values() const;
    // The same values in the same order without copies: name and data are valid during the call
    // only. The fast way to read many keys' values whole.
    void visitValues(
        const std::function<void(std::string_view name, const RegValueView& value)>& visit) const;
    std::vector<std::string> valueNames() const;
    std::optional<RegValue> value(std::string_view name) const;
    bool hasValue(std::string_view name) const;
    KeyInfo info() const;

    // Every subkey in enumeration order with its values in creation order, read in one pass (the
    // fast way to list many sessions). With wanted names, only values of those names (compared
    // without case) are returned.
    struct SubkeyValues {
        std::string name;
        std::vector<RegValue> values;
        // The value of that name, or nullptr.
        const RegValue* find(std::string_view valueName) const;
    };
    std::vector<SubkeyValues> subkeysWithValues(const std::vector<std::string>& wanted = {}) const;
    // The same read for at most 8 wanted names without building copies: `visit` gets every
    // subkey in enumeration order with, per wanted name in order, its value or nullptr. The
    // views are valid during the call only. More than 8 names raise std::invalid_argument.
    void visitSubkeys(const std::vector<std::string>& wanted,
                      const std::function<void(std::string_view name,
                                               std::span<const RegValueView* const> values)>&
                          visit) const;

    void setValue(std::string_view name, uint32_t type, const std::vector<uint8_t>& data);
    // Several setValue calls in one: the values are written in the order given (a name given
    // twice ends with its last data) and all or none are written. The views are read during the
    // call only. The fast way to write many values of one key.
    struct ValueWrite {
        std::string_view name;
        uint32_t type = regNone;
        std::span<const uint8_t> data;
    };
    void setValues(std::span<const ValueWrite> writes);
    void setString(std::string_view name, std::string_view text);        // REG_SZ
    void setExpandString(std::string_view name, std::string_view text);  // REG_EXPAND_SZ
    void setDword(std::string_view name, uint32_t value);                // REG_DWORD
    void setBinary(std::string_view name, const std::vector<uint8_t>& data);
    void setMultiString(std::string_view name, const std::vector<std::string>& items);
    // false when the value did not exist.
    bool deleteValue(std::string_view name);

    // Deletes a subkey with everything below it; false when it did not exist.
    bool deleteSubkeyTree(std::string_view name) const;
    void flush() const { hive_->flush(); }

  private:
    friend class Hive;
    RegKey(std::shared_ptr<Hive> hive, int64_t id, std::string path,
           std::shared_ptr<void> handle = {});
    // Win32: the open key to use now. A key opened before its version was copied for a
    // Transaction (or before such a copy took its place) is opened again by its path.
    std::shared_ptr<void> liveHandle() const;
    std::shared_ptr<Hive> hive_;
    // POSIX: the key's row. Win32: the hive's generation when handle_ was opened.
    mutable int64_t id_ = 0;
    std::string path_;
    mutable std::shared_ptr<void> handle_;  // Win32: the open key; unused on POSIX
};

// Joins two paths with exactly one "\" between them.
std::string joinPath(std::string_view a, std::string_view b);
// Splits a path into its non-empty segments.
std::vector<std::string> splitPath(std::string_view path);
// The folded form under which the hive compares names (ASCII and Latin-1 letters upper-cased);
// two names are the same key or value exactly when their folded forms are equal.
std::string foldName(std::string_view name);
// Case-insensitive equality of names, as the hive compares them.
bool namesEqual(std::string_view a, std::string_view b);

}  // namespace zel::reg
