// The hive is a SQLite file with two tables: keys (a tree by parent id) and vals. Names are kept
// as spelled and looked up through a folded (upper-cased) copy, which also gives the Windows
// order of subkeys. Values are stored clustered by (key, folded name): the values of one key lie
// together in the file, so reading a key's values, or one value of each of many keys, touches few
// pages, and a value is one entry of one b-tree instead of a row and two index entries. Their
// creation order is a number per key that an overwrite keeps. Key ids are never reused
// (AUTOINCREMENT), so a handle to a deleted key can never reach a key created later under the
// same name.
#include "platform/registry/Registry.h"
#include "platform/registry/OutsideChanges.h"
#include "platform/registry/VisitLimit.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace zel::reg {

namespace {

// The layout of the file. Files of the first layout (values in a rowid table with two indexes)
// are rebuilt in the current one when first opened for writing; both are read alike.
constexpr const char* kFormat = "zel-hive-2";
constexpr const char* kFormatRowidValues = "zel-hive-1";
constexpr int64_t kRootId = 1;

// The values table after its name: a new file and the rebuild of a first-layout file must make
// the same table.
const std::string kValuesTable = R"sql((
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  fold TEXT NOT NULL,
  id INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)) WITHOUT ROWID;
)sql";

const std::string kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_child ON keys(parent, fold);
CREATE TABLE IF NOT EXISTS vals)sql" + kValuesTable;

// From the first layout: the same columns, ids kept (unique over the file, so their order within
// each key is kept too).
const std::string kMigrateRowidValues = "CREATE TABLE vals_clustered" + kValuesTable + R"sql(
INSERT INTO vals_clustered(key, fold, id, name, type, data)
  SELECT key, fold, id, name, type, data FROM vals ORDER BY key, fold;
DROP TABLE vals;
ALTER TABLE vals_clustered RENAME TO vals;
UPDATE meta SET v = ')sql" + std::string(kFormat) + "' WHERE k = 'format';";

// SQLite's unix file layer locks the database and its -shm file with POSIX record locks
// (F_SETLK). Those belong to the process and the file: when any code of this process closes any
// descriptor of the file (a file dialog that reads the first bytes of registry.db to show its type
// does), the kernel drops all of them, and another process may then take the file over, check-
// point it and delete the write-ahead log this process still writes to. The same calls made as
// open-file-description locks (F_OFD_SETLK) belong to SQLite's own descriptor and are dropped only
// when that descriptor is closed. They conflict with POSIX locks of other processes exactly as
// POSIX locks do, so programs that use plain SQLite on the same file still see our locks.
using FcntlFunction = int (*)(int, int, ...);
FcntlFunction systemFcntl = nullptr;

int descriptorLockFcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);  // as the C library's fcntl reads it
    va_end(args);
    int ofd = cmd == F_SETLK ? F_OFD_SETLK : cmd == F_SETLKW ? F_OFD_SETLKW
                                         : cmd == F_GETLK  ? F_OFD_GETLK
                                                           : 0;
    if (ofd == 0) return systemFcntl(fd, cmd, arg);
    auto* lock = static_cast<struct flock*>(arg);
    lock->l_pid = 0;  // required for open-file-description locks
    return systemFcntl(fd, ofd, lock);
}

// Installs the descriptor locks in SQLite's unix file layer once, before the first hive opens.
// Without the unix layer, or when it refuses, hives do not open: an unsound lock is not an option.
void installDescriptorLocks() {
    static const bool installed = [] {
        // Before SQLite starts: without its memory statistics every allocation it makes skips
        // a global mutex (a tenth of the time of a bulk import). Refused, harmlessly, when
        // SQLite was started elsewhere in the process first.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return false;
        systemFcntl = reinterpret_cast<FcntlFunction>(vfs->xGetSystemCall(vfs, "fcntl"));
        if (!systemFcntl) return false;
        return vfs->xSetSystemCall(vfs, "fcntl",
                                   reinterpret_cast<sqlite3_syscall_ptr>(&descriptorLockFcntl)) ==
               SQLITE_OK;
    }();
    if (!installed)
        throw RegistryError(RegError::ioError,
                            "The registry cannot be opened: the SQLite library offers no way to "
                            "lock its files safely");
}

RegError errorFor(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return RegError::busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return RegError::badHive;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return RegError::accessDenied;
        case SQLITE_CONSTRAINT:
            return RegError::keyDeleted;
        default:
            return RegError::ioError;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hive internals

struct Hive::Impl {
    std::string file;      // as the caller named it (messages)
    std::string realFile;  // the file itself, a symbolic link followed
    sqlite3* db = nullptr;
    // Keyed by the address of the SQL literal: every statement text is a string literal.
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    int depth = 0;      // open Transaction objects
    int readDepth = 0;  // open ReadTransaction objects
    bool readOwnsTransaction = false;  // the outermost open transaction is a read transaction
    bool readOnly = false;             // the file was opened for reading only
    int savepointSerial = 0;
    int busyTimeoutMs = 5000;
    bool waiting = false;  // the observer was told that a statement waits for a lock
    std::chrono::steady_clock::time_point waitStart;

    // SQLite's busy handler: waits in short sleeps up to the busy timeout, as
    // sqlite3_busy_timeout does, and tells the program's observer when a wait starts.
    static int busyWait(void* arg, int count) {
        using namespace std::chrono;
        auto* impl = static_cast<Impl*>(arg);
        if (impl->busyTimeoutMs == 0) return 0;  // no wait at all
        const auto now = steady_clock::now();
        if (count == 0) impl->waitStart = now;
        if (!impl->waiting) {
            impl->waiting = true;
            Hive::notifyLockWait(true);
        }
        const int64_t waited = duration_cast<milliseconds>(now - impl->waitStart).count();
        if (waited >= impl->busyTimeoutMs) return 0;
        const int64_t step = count < 3 ? 1 : count < 6 ? 5 : count < 10 ? 10 : 25;
        const int64_t left = impl->busyTimeoutMs - waited;
        std::this_thread::sleep_for(milliseconds(std::min(step, left)));
        return 1;
    }
    // Every statement ends here: a wait that began in it is over.
    void endWait() noexcept {
        if (!waiting) return;
        waiting = false;
        Hive::notifyLockWait(false);
    }

    ~Impl() {
        for (auto& [sql, st] : statements) sqlite3_finalize(st);
        if (db) sqlite3_close(db);
    }

    [[noreturn]] void fail(int rc, const std::string& what) const {
        RegError code = errorFor(rc);
        std::string msg;
        switch (code) {
            case RegError::busy:
                msg = "The registry file " + file +
                      " is locked by another program and stayed locked; try again later";
                break;
            case RegError::badHive:
                msg = "The file " + file + " is not a registry hive or is damaged (" +
                      sqlite3_errstr(rc) + ")";
                break;
            case RegError::accessDenied:
                msg = readOwnsTransaction
                          ? "Registry change inside a read transaction (" + file + ")"
                          : "The registry file " + file + " cannot be written (" +
                                sqlite3_errstr(rc) + ")";
                break;
            default:
                msg = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + file +
                      ")";
        }
        throw RegistryError(code, msg);
    }

    void exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        endWait();
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK) fail(rc, "registry");
    }

    // A cached prepared statement, reset and unbound when the guard goes.
    class Stmt {
      public:
        Stmt(Impl& impl, const char* sql) : impl_(impl) {
            auto it = impl.statements.find(sql);
            if (it == impl.statements.end()) {
                sqlite3_stmt* st = nullptr;
                int rc =
                    sqlite3_prepare_v3(impl.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
                impl.endWait();
                if (rc != SQLITE_OK) impl.fail(rc, "registry");
                it = impl.statements.emplace(sql, st).first;
            }
            st_ = it->second;
        }
        ~Stmt() {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
        Stmt(const Stmt&) = delete;
        Stmt& operator=(const Stmt&) = delete;

        Stmt& bind(int i, int64_t v) {
            sqlite3_bind_int64(st_, i, v);
            return *this;
        }
        Stmt& bind(int i, std::string_view v) {
            sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        // Without a copy: the text or bytes must stay as they are until the guard goes.
        Stmt& bindStatic(int i, std::string_view v) {
            sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
            return *this;
        }
        Stmt& bindStaticBlob(int i, std::span<const uint8_t> v) {
            sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
            return *this;
        }
        // true while a row is available.
        bool step() {
            int rc = sqlite3_step(st_);
            impl_.endWait();
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            impl_.fail(rc, "registry");
        }
        int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
        std::string text(int col) const {
            auto p = sqlite3_column_text(st_, col);
            return p ? std::string(reinterpret_cast<const char*>(p),
                                   static_cast<size_t>(sqlite3_column_bytes(st_, col)))
                     : std::string();
        }
        std::vector<uint8_t> blob(int col) const {
            auto p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
            auto n = static_cast<size_t>(sqlite3_column_bytes(st_, col));
            return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
        }
        bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
        // Text or blob without a copy, valid until the next step.
        std::string_view view(int col) const {
            const void* p = sqlite3_column_blob(st_, col);
            const auto n = static_cast<size_t>(sqlite3_column_bytes(st_, col));
            return p ? std::string_view(static_cast<const char*>(p), n) : std::string_view();
        }

      private:
        Impl& impl_;
        sqlite3_stmt* st_;
    };

    // The layout the file declares ("" when it declares none).
    std::string format() {
        Stmt st(*this, "SELECT v FROM meta WHERE k='format'");
        return st.step() ? st.text(0) : std::string();
    }

    std::optional<int64_t> child(int64_t parent, std::string_view name) {
        Stmt st(*this, "SELECT id FROM keys WHERE parent=? AND fold=?");
        st.bind(1, parent).bind(2, foldName(name));
        if (st.step()) return st.integer(0);
        return std::nullopt;
    }

    // Resolves a path to a key id; nullopt when some segment is missing.
    std::optional<int64_t> resolve(std::string_view path) {
        int64_t id = kRootId;
        for (const auto& seg : splitPath(path)) {
            auto next = child(id, seg);
            if (!next) return std::nullopt;
            id = *next;
        }
        return id;
    }

    int64_t createChild(int64_t parent, std::string_view name) {
        std::string stored;
        return createChild(parent, name, stored);
    }

    // The child of that name, created when missing; storedName gets its spelling as stored.
    // made (when given) tells whether it was created.
    int64_t createChild(int64_t parent, std::string_view name, std::string& storedName,
                        bool* made = nullptr) {
        const std::string folded = foldName(name);
        if (made) *made = false;
        {
            Stmt st(*this, "SELECT id, name FROM keys WHERE parent=? AND fold=?");
            st.bind(1, parent).bind(2, folded);
            if (st.step()) {
                storedName = st.text(1);
                return st.integer(0);
            }
        }
        if (made) *made = true;
        Stmt st(*this, "INSERT INTO keys(parent, name, fold) VALUES(?,?,?)");
        st.bind(1, parent).bind(2, name).bind(3, folded);
        st.step();
        storedName = std::string(name);
        return sqlite3_last_insert_rowid(db);
    }

    // Adds the child of that name; false when it exists already. Raises keyDeleted when the
    // parent does not exist.
    bool insertChild(int64_t parent, std::string_view name) {
        const std::string folded = foldName(name);
        Stmt st(*this,
                "INSERT INTO keys(parent, name, fold) VALUES(?,?,?) "
                "ON CONFLICT(parent, fold) DO NOTHING");
        st.bind(1, parent).bindStatic(2, name).bindStatic(3, folded);
        st.step();
        return sqlite3_changes(db) > 0;
    }

    bool keyAlive(int64_t id) {
        Stmt st(*this, "SELECT 1 FROM keys WHERE id=?");
        st.bind(1, id);
        return st.step();
    }

    // The stored spelling of a key's full path.
    std::string pathOf(int64_t id) {
        std::vector<std::string> segs;
        while (id != kRootId) {
            Stmt st(*this, "SELECT parent, name FROM keys WHERE id=?");
            st.bind(1, id);
            if (!st.step()) return {};
            segs.push_back(st.text(1));
            id = st.integer(0);
        }
        std::string out;
        for (auto it = segs.rbegin(); it != segs.rend(); ++it) out += "\\" + *it;
        return out.empty() ? "\\" : out;
    }

    void begin() {
        if (readOwnsTransaction)
            throw std::logic_error("A registry change cannot start inside a read transaction");
        if (depth == 0) {
            exec("BEGIN IMMEDIATE");
        } else {
            exec(("SAVEPOINT s" + std::to_string(depth)).c_str());
        }
        ++depth;
    }
    void commit() {
        --depth;
        if (depth == 0) {
            exec("COMMIT");
        } else {
            exec(("RELEASE s" + std::to_string(depth)).c_str());
        }
    }
    void rollback() noexcept {
        --depth;
        std::string sql = depth == 0 ? std::string("ROLLBACK")
                                     : "ROLLBACK TO s" + std::to_string(depth) + "; RELEASE s" +
                                           std::to_string(depth);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        endWait();
    }

    // A deferred transaction takes no lock until its first read and never the write lock; in WAL
    // mode its reads see the state of that first read while writers go on. query_only turns a
    // write inside it into an error instead of a wait for the write lock.
    void beginRead() {
        if (depth > 0 || readDepth > 0) {
            ++readDepth;
            return;
        }
        // Cached statements: every export and listing opens one of these, and parsing the
        // four statements anew each time cost as much as the reads inside.
        { Stmt(*this, "BEGIN DEFERRED").step(); }
        readOwnsTransaction = true;
        ++readDepth;
        try {
            Stmt(*this, "PRAGMA query_only=ON").step();
        } catch (const RegistryError&) {
            // Only a guard against writes by mistake; the snapshot itself is open.
        }
    }
    void endRead() noexcept {
        if (--readDepth > 0 || !readOwnsTransaction) return;
        readOwnsTransaction = false;
        // Nothing was written: ending it only releases the snapshot, and cannot fail for lack of
        // a lock.
        try {
            Stmt(*this, "PRAGMA query_only=OFF").step();
        } catch (const RegistryError&) {
        }
        try {
            Stmt(*this, "COMMIT").step();
        } catch (const RegistryError&) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            endWait();
        }
    }

    // The creation-order number after every value of the key so far.
    int64_t lastValueOrder(int64_t key) {
        Stmt st(*this, "SELECT ifnull(max(id), 0) FROM vals WHERE key=?");
        st.bind(1, key);
        return st.step() ? st.integer(0) : 0;
    }

    void copyValues(int64_t from, int64_t to) {
        // Placed after the target's own values, in the source's order.
        const int64_t base = lastValueOrder(to);
        Stmt st(*this,
                "INSERT INTO vals(key, fold, id, name, type, data) "
                "SELECT ?1, fold, ?3 + id, name, type, data FROM vals WHERE key=?2 ORDER BY id "
                "ON CONFLICT(key, fold) DO UPDATE SET name=excluded.name, type=excluded.type, "
                "data=excluded.data");
        st.bind(1, to).bind(2, from).bind(3, base);
        st.step();
    }

    void copyKeys(int64_t from, int64_t to) {
        copyValues(from, to);
        std::vector<std::pair<int64_t, std::string>> children;
        {
            Stmt st(*this, "SELECT id, name FROM keys WHERE parent=? ORDER BY fold");
            st.bind(1, from);
            while (st.step()) children.emplace_back(st.integer(0), st.text(1));
        }
        for (const auto& [id, name] : children) copyKeys(id, createChild(to, name));
    }

    // true when key `inner` is `outer` or lies below it.
    bool isWithin(int64_t inner, int64_t outer) {
        for (int64_t id = inner;;) {
            if (id == outer) return true;
            if (id == kRootId) return false;
            Stmt st(*this, "SELECT parent FROM keys WHERE id=?");
            st.bind(1, id);
            if (!st.step() || st.isNull(0)) return false;
            id = st.integer(0);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Hive

Hive::Hive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Hive::~Hive() = default;

std::string Hive::defaultPath() {
    if (const char* env = std::getenv("ZEL_REGISTRY"); env && *env) return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        // A relative folder would put a registry wherever the program happens to be started.
        throw RegistryError(RegError::fileNotFound,
                            "The registry file cannot be found: none of ZEL_REGISTRY, "
                            "XDG_CONFIG_HOME and HOME is set");
    }
    return base + "/zel/registry.db";
}

namespace {

// Takes the rights of group and others off an existing file; a file of another user (which we
// cannot change) is left as it is.
void makePrivate(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::getuid())
        ::chmod(path.c_str(), st.st_mode & 07700);
}

// Whether this user may write the file or folder; any failure but a refusal of the rights (or of
// a read-only mount) leaves the decision to the open itself.
bool mayWrite(const std::string& path) {
    return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0 ||
           (errno != EACCES && errno != EROFS && errno != EPERM);
}

// Whether a write-ahead log holds anything (a missing or empty one holds nothing).
bool hasLogData(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A file path as the path of a "file:" URI: every byte but letters, digits, "/" and "-._~"
// percent-encoded.
std::string uriPath(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || (c != 0 && std::strchr("/-._~", c));
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<Hive> Hive::open(const std::string& file, int busyTimeoutMs) {
    installDescriptorLocks();
    auto impl = std::make_unique<Impl>();
    impl->file = file;

    // A symbolic link is followed to the file it names, so that SQLite's -wal and -shm files lie
    // beside the real file (where every other program using it looks for them).
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string real = file;
    if (fs::is_symlink(file, ec)) {
        auto resolved = fs::weakly_canonical(file, ec);
        if (!ec) real = resolved.string();
    }

    struct stat st {};
    const bool exists = ::stat(real.c_str(), &st) == 0;
    if (!exists) {
        // Created by us so that it is private from the first moment; SQLite's -wal and -shm
        // files copy its mode.
        auto parent = fs::path(real).parent_path();
        if (!parent.empty() && !fs::exists(parent, ec)) {
            fs::create_directories(parent, ec);
            if (!ec) ::chmod(parent.c_str(), 0700);
        }
        int fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            throw RegistryError(
                RegError::accessDenied,
                "The registry file " + file + " cannot be created: " + std::strerror(errno));
        }
        if (fd >= 0) ::close(fd);
    } else if (S_ISDIR(st.st_mode)) {
        throw RegistryError(RegError::badHive, "The registry file " + file + " is a folder");
    } else {
        // A registry made by an older version or another tool: private from now on, and the
        // -wal and -shm files beside it too (SQLite gives new ones the mode of the file).
        makePrivate(real);
    }
    // A file we may read but not write, or one in a folder we may not write (where SQLite can
    // make no -wal file for a change), is opened for reading: listing and exporting work, and a
    // change raises "cannot be written".
    const bool folderLocked = exists && !mayWrite(fs::path(real).parent_path().string());
    impl->readOnly = exists && (!mayWrite(real) || folderLocked);
    impl->realFile = real;

    const int flags = (impl->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const bool noSharedMemory = folderLocked && ::access((real + "-shm").c_str(), R_OK) != 0;
    if (noSharedMemory && hasLogData(real + "-wal")) {
        throw RegistryError(RegError::accessDenied,
                            "The registry file " + file + " cannot be read: its log " + real +
                                "-wal holds changes that need a file " + real +
                                "-shm, which cannot be made in a folder that cannot be written");
    }
    // A hive in WAL mode is read through its -shm file, which SQLite makes beside the file when
    // missing. Where none exists and none can be made, no program has the file open (a writer
    // keeps one) and every committed change is in the file itself (no log), so the file is read
    // as it stands, without the -shm file and without locks.
    const std::string target = noSharedMemory ? "file:" + uriPath(real) + "?immutable=1" : real;
    int rc = sqlite3_open_v2(target.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) impl->fail(rc, "open");
    impl->busyTimeoutMs = std::max(busyTimeoutMs, 0);
    sqlite3_busy_handler(impl->db, &Impl::busyWait, impl.get());
    sqlite3_extended_result_codes(impl->db, 1);

    // Look before changing anything: a database of another program is refused as it was found
    // (not switched to WAL first). The first read also tells a hive from any other file.
    int tables = 0;
    {
        Impl::Stmt st(*impl, "SELECT count(*) FROM sqlite_master");
        if (st.step()) tables = static_cast<int>(st.integer(0));
    }
    bool rowidValues = false;  // a file of the first layout
    if (tables > 0) {
        bool ours = false;
        try {
            const std::string format = impl->format();
            rowidValues = format == kFormatRowidValues;
            ours = format == kFormat || rowidValues;
        } catch (const RegistryError& e) {
            if (e.code() == RegError::busy) throw;
            ours = false;
        }
        if (!ours) {
            throw RegistryError(RegError::badHive,
                                "The file " + file + " is not a registry hive of this program");
        }
    } else if (impl->readOnly) {
        throw RegistryError(RegError::badHive,
                            "The file " + file + " is not a registry hive and cannot be written");
    }

    impl->exec("PRAGMA foreign_keys=ON");
    if (!impl->readOnly) {
        impl->exec("PRAGMA journal_mode=WAL");
        makePrivate(real + "-wal");
        makePrivate(real + "-shm");
    }
    impl->exec("PRAGMA synchronous=NORMAL");
    // The operating system keeps the file's pages anyway: this cache only saves reading them
    // again, and a long-running window would hold its full size for nothing. A transaction with
    // more changed pages than fit writes the rest to the log before it commits.
    impl->exec(("PRAGMA cache_size=-" + std::to_string(Hive::kDefaultCacheKib)).c_str());

    if (rowidValues && !impl->readOnly) {
        // Rebuilt once, as one transaction; another process may have done it meanwhile. A file
        // that may not be written keeps its layout: every read works on both.
        impl->begin();
        try {
            if (impl->format() == kFormatRowidValues) impl->exec(kMigrateRowidValues.c_str());
            impl->commit();
        } catch (...) {
            impl->rollback();
            throw;
        }
    }
    if (tables == 0) {
        impl->begin();
        try {
            impl->exec(kSchema.c_str());
            impl->exec("INSERT OR IGNORE INTO meta(k, v) VALUES('format', 'zel-hive-2')");
            impl->exec(
                "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '')");
            impl->commit();
        } catch (...) {
            impl->rollback();
            throw;
        }
    }
    return std::shared_ptr<Hive>(new Hive(std::move(impl)));
}

bool Hive::locationExists(const std::string& location) {
    std::error_code ec;
    return std::filesystem::exists(location, ec);
}

bool Hive::isWindowsRegistry() const {
    return false;
}

bool Hive::readOnly() const {
    return impl_->readOnly;
}

uint64_t outsideChangeCount(Hive& hive) {
    // SQLite's data version: a per-connection number that moves when another connection commits
    // and stays put for this connection's own commits. With the statement cached it costs a look
    // at the write-ahead log's index header, no read of the database.
    Hive::Impl::Stmt st(hive.impl(), "PRAGMA data_version");
    return st.step() ? static_cast<uint64_t>(st.integer(0)) : 0;
}

const std::string& Hive::fileName() const {
    return impl_->file;
}

void Hive::setCacheLimit(size_t kib) {
    impl_->exec(("PRAGMA cache_size=-" + std::to_string(std::max<size_t>(kib, 64))).c_str());
}

void Hive::flush() {
    // Commits go to the write-ahead log without a sync (synchronous=NORMAL). Syncing the log file
    // makes every commit so far durable with a single fdatasync; SQLite itself syncs the log
    // before it checkpoints and the database after. A missing log means nothing is pending.
    if (impl_->depth > 0) return;  // the enclosing transaction's commit is flushed by its caller
    int fd = ::open((impl_->realFile + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int rc = ::fdatasync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0) {
        throw RegistryError(RegError::ioError, "Cannot flush the registry file " + impl_->file +
                                                   ": " + std::strerror(err));
    }
}

bool Hive::keyExists(std::string_view path) {
    return impl_->resolve(path).has_value();
}

bool Hive::deleteTree(std::string_view path) {
    auto id = impl_->resolve(path);
    if (!id) return false;
    if (*id == kRootId)
        throw RegistryError(RegError::accessDenied, "The registry root cannot be deleted");
    Transaction t(*this);
    Impl::Stmt st(*impl_, "DELETE FROM keys WHERE id=?");
    st.bind(1, *id);
    st.step();
    t.commit();
    return true;
}

void Hive::copyTree(std::string_view source, std::string_view target) {
    Transaction t(*this);
    auto from = impl_->resolve(source);
    if (!from) {
        throw RegistryError(
            RegError::fileNotFound,
            "Cannot copy registry key " + std::string(source) + ": it does not exist");
    }
    // Create the target (and its parents) first, then make sure it is not inside the source:
    // copying a key into itself would never end.
    int64_t to = kRootId;
    for (const auto& seg : splitPath(target)) to = impl_->createChild(to, seg);
    if (impl_->isWithin(to, *from)) {
        throw RegistryError(RegError::accessDenied,
                            "Cannot copy registry key " + std::string(source) + " into itself");
    }
    impl_->copyKeys(*from, to);
    t.commit();
}

void Hive::moveKey(std::string_view source, std::string_view target) {
    Transaction t(*this);
    auto from = impl_->resolve(source);
    if (!from) {
        throw RegistryError(
            RegError::fileNotFound,
            "Cannot move registry key " + std::string(source) + ": it does not exist");
    }
    auto segs = splitPath(target);
    if (segs.empty() || *from == kRootId) {
        throw RegistryError(RegError::accessDenied, "Cannot move the registry root");
    }
    int64_t parent = kRootId;
    for (size_t i = 0; i + 1 < segs.size(); ++i) parent = impl_->createChild(parent, segs[i]);
    if (impl_->isWithin(parent, *from)) {
        throw RegistryError(RegError::accessDenied,
                            "Cannot move registry key " + std::string(source) + " into itself");
    }
    if (auto existing = impl_->child(parent, segs.back()); existing && *existing != *from) {
        throw RegistryError(RegError::accessDenied, "Cannot move registry key " +
                                                        std::string(source) + ": " +
                                                        std::string(target) + " exists");
    }
    Impl::Stmt st(*impl_, "UPDATE keys SET parent=?, name=?, fold=? WHERE id=?");
    st.bind(1, parent).bind(2, segs.back()).bind(3, foldName(segs.back())).bind(4, *from);
    st.step();
    t.commit();
}

void Hive::beginRead() {
    impl_->beginRead();
}

void Hive::endRead() noexcept {
    impl_->endRead();
}

int Hive::beginTransaction() {
    impl_->begin();
    return impl_->depth;
}

void Hive::commitTransaction() {
    impl_->commit();
}

void Hive::rollbackTransaction() noexcept {
    impl_->rollback();
}

// ---------------------------------------------------------------------------------------------
// RegKey

std::optional<RegKey> RegKey::open(const std::shared_ptr<Hive>& hive, std::string_view path) {
    auto& impl = hive->impl();
    auto id = impl.resolve(path);
    if (!id) return std::nullopt;
    return RegKey(hive, *id, impl.pathOf(*id));
}

RegKey RegKey::create(const std::shared_ptr<Hive>& hive, std::string_view path) {
    auto& impl = hive->impl();
    if (auto id = impl.resolve(path)) return RegKey(hive, *id, impl.pathOf(*id));
    Hive::Transaction t(*hive);
    int64_t id = kRootId;
    for (const auto& seg : splitPath(path)) id = impl.createChild(id, seg);
    t.commit();
    return RegKey(hive, id, impl.pathOf(id));
}

RegKey RegKey::root(const std::shared_ptr<Hive>& hive) {
    return RegKey(hive, kRootId, "\\");
}

std::optional<RegKey> RegKey::openSubkey(std::string_view relativePath) const {
    auto& impl = hive_->impl();
    int64_t id = id_;
    std::string path = path_ == "\\" ? std::string() : path_;
    for (const auto& seg : splitPath(relativePath)) {
        Hive::Impl::Stmt st(impl, "SELECT id, name FROM keys WHERE parent=? AND fold=?");
        st.bind(1, id).bind(2, foldName(seg));
        if (!st.step()) return std::nullopt;
        id = st.integer(0);
        // Appended in two steps: GCC 12 at -O3 reports a false -Wrestrict on "\\" + text.
        path += '\\';
        path += st.text(1);
    }
    return RegKey(hive_, id, path.empty() ? "\\" : path);
}

RegKey RegKey::createSubkey(std::string_view relativePath, bool* created) const {
    if (created) *created = false;
    if (auto existing = openSubkey(relativePath)) return *existing;
    auto& impl = hive_->impl();
    const auto segments = splitPath(relativePath);
    std::string path = path_ == "\\" ? std::string() : path_;
    if (segments.size() == 1) {
        // One new key is one statement, atomic by itself, and the usual case (an import adds
        // thousands): the lookup just made is not repeated, and the parent's existence is checked
        // by the insert itself.
        bool made = false;
        try {
            made = impl.insertChild(id_, segments.front());
        } catch (const RegistryError& e) {
            if (e.code() != RegError::keyDeleted) throw;
            throw RegistryError(RegError::keyDeleted, "Cannot create a subkey of " + path_ +
                                                          ": the key has been deleted");
        }
        // Made meanwhile by another process (outside a transaction): open it as it is.
        if (!made) return createSubkey(relativePath, created);
        if (created) *created = true;
        path += '\\';
        path += segments.front();
        return RegKey(hive_, sqlite3_last_insert_rowid(impl.db), path);
    }
    Hive::Transaction t(*hive_);
    if (!impl.keyAlive(id_)) {
        throw RegistryError(RegError::keyDeleted,
                            "Cannot create a subkey of " + path_ + ": the key has been deleted");
    }
    int64_t id = id_;
    bool made = false;
    for (const auto& seg : segments) {
        std::string stored;
        id = impl.createChild(id, seg, stored, &made);
        path += '\\';
        path += stored;
    }
    t.commit();
    if (created) *created = made;
    return RegKey(hive_, id, path.empty() ? "\\" : path);
}

bool RegKey::exists() const {
    return hive_->impl().keyAlive(id_);
}

std::vector<std::string> RegKey::subkeyNames() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name FROM keys WHERE parent=? ORDER BY fold");
    st.bind(1, id_);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.text(0));
    return out;
}

bool RegKey::hasSubkey(std::string_view name) const {
    return hive_->impl().child(id_, name).has_value();
}

std::vector<RegValue> RegKey::values() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name, type, data FROM vals WHERE key=? ORDER BY id");
    st.bind(1, id_);
    std::vector<RegValue> out;
    while (st.step()) {
        out.push_back({st.text(0), static_cast<uint32_t>(st.integer(1)), st.blob(2)});
    }
    return out;
}

std::vector<std::string> RegKey::valueNames() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name FROM vals WHERE key=? ORDER BY id");
    st.bind(1, id_);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.text(0));
    return out;
}

std::optional<RegValue> RegKey::value(std::string_view name) const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name, type, data FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    if (!st.step()) return std::nullopt;
    return RegValue{st.text(0), static_cast<uint32_t>(st.integer(1)), st.blob(2)};
}

bool RegKey::hasValue(std::string_view name) const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT 1 FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    return st.step();
}

KeyInfo RegKey::info() const {
    auto& impl = hive_->impl();
    KeyInfo info;
    {
        Hive::Impl::Stmt st(
            impl, "SELECT count(*), ifnull(max(length(name)),0) FROM keys WHERE parent=?");
        st.bind(1, id_);
        if (st.step()) {
            info.subkeyCount = static_cast<size_t>(st.integer(0));
            info.maxSubkeyNameLength = static_cast<size_t>(st.integer(1));
        }
    }
    {
        Hive::Impl::Stmt st(
            impl,
            "SELECT count(*), ifnull(max(length(name)),0), ifnull(max(length(data)),0) "
            "FROM vals WHERE key=?");
        st.bind(1, id_);
        if (st.step()) {
            info.valueCount = static_cast<size_t>(st.integer(0));
            info.maxValueNameLength = static_cast<size_t>(st.integer(1));
            info.maxValueDataLength = static_cast<size_t>(st.integer(2));
        }
    }
    return info;
}

std::vector<RegKey::SubkeyValues> RegKey::subkeysWithValues(
    const std::vector<std::string>& wanted) const {
    std::vector<std::string> folded;
    for (const auto& w : wanted) folded.push_back(foldName(w));
    Hive::Impl::Stmt st(hive_->impl(),
                        "SELECT k.id, k.name, v.name, v.fold, v.type, v.data FROM keys k "
                        "LEFT JOIN vals v ON v.key = k.id WHERE k.parent=? "
                        "ORDER BY k.fold, v.id");
    st.bind(1, id_);
    std::vector<SubkeyValues> out;
    int64_t last = -1;
    while (st.step()) {
        int64_t id = st.integer(0);
        if (id != last) {
            out.push_back({st.text(1), {}});
            last = id;
        }
        if (st.isNull(2)) continue;
        if (!folded.empty() && std::find(folded.begin(), folded.end(), st.text(3)) == folded.end())
            continue;
        out.back().values.push_back({st.text(2), static_cast<uint32_t>(st.integer(4)), st.blob(5)});
    }
    return out;
}

void RegKey::visitSubkeys(const std::vector<std::string>& wanted,
                          const std::function<void(std::string_view name,
                                                   std::span<const RegValueView* const> values)>&
                              visit) const {
    constexpr size_t kMost = kMostVisitedNames;
    checkVisitedNames(wanted.size());
    // One statement per number of names, each a join per name on the (key, fold) index, so that
    // a subkey and all its wanted values come in one row.
    static const std::array<std::string, kMost + 1> sql = [] {
        std::array<std::string, kMost + 1> out;
        for (size_t n = 0; n <= kMost; ++n) {
            std::string cols = "SELECT k.name", joins;
            for (size_t i = 1; i <= n; ++i) {
                const std::string v = "v" + std::to_string(i);
                cols += ", " + v + ".type, " + v + ".data";
                joins += " LEFT JOIN vals " + v + " ON " + v + ".key = k.id AND " + v +
                         ".fold = ?" + std::to_string(i + 1);
            }
            out[n] = cols + " FROM keys k" + joins + " WHERE k.parent = ?1 ORDER BY k.fold";
        }
        return out;
    }();
    Hive::Impl::Stmt st(hive_->impl(), sql[wanted.size()].c_str());
    st.bind(1, id_);
    for (size_t i = 0; i < wanted.size(); ++i) st.bind(static_cast<int>(i) + 2, foldName(wanted[i]));
    std::array<RegValueView, kMost> views;
    std::array<const RegValueView*, kMost> present{};
    while (st.step()) {
        for (size_t i = 0; i < wanted.size(); ++i) {
            const int col = 1 + 2 * static_cast<int>(i);
            if (st.isNull(col)) {
                present[i] = nullptr;
                continue;
            }
            views[i] = {static_cast<uint32_t>(st.integer(col)), st.view(col + 1)};
            present[i] = &views[i];
        }
        visit(st.view(0), std::span<const RegValueView* const>(present.data(), wanted.size()));
    }
}

void RegKey::setValue(std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    const ValueWrite one{name, type, data};
    setValues(std::span<const ValueWrite>(&one, 1));
}

void RegKey::setValues(std::span<const ValueWrite> writes) {
    if (writes.empty()) return;
    // A string in the registry's stored form becomes the hive's text form.
    if (std::any_of(writes.begin(), writes.end(),
                    [](const ValueWrite& w) { return (w.type & kStoredStringForm) != 0; })) {
        std::vector<std::vector<uint8_t>> texts;
        texts.reserve(writes.size());
        std::vector<ValueWrite> plain(writes.begin(), writes.end());
        for (auto& w : plain) {
            if (!(w.type & kStoredStringForm)) continue;
            texts.push_back(textOfStoredString(w.type, w.data));
            w.type &= ~kStoredStringForm;
            w.data = texts.back();
        }
        setValues(plain);
        return;
    }
    auto& impl = hive_->impl();
    // Rows of one statement: each statement costs as much again as a few of its rows.
    constexpr size_t kRows = 32;
    // "INSERT ... VALUES (?1, ?3, ?2 + 1, ?4, ?5, ?6), (?1, ?7, ?2 + 2, ...) ON CONFLICT ...":
    // ?1 the key, ?2 the creation number before the first new value, then four per value. An
    // overwrite keeps the value's number; a name given twice is written twice, as by two calls.
    static const std::array<std::string, kRows + 1> sql = [] {
        std::array<std::string, kRows + 1> out;
        for (size_t n = 1; n <= kRows; ++n) {
            std::string text = "INSERT INTO vals(key, fold, id, name, type, data) VALUES";
            for (size_t i = 0; i < n; ++i) {
                const int p = 3 + 4 * static_cast<int>(i);
                text += (i ? ", (?1, ?" : " (?1, ?") + std::to_string(p) + ", ?2 + " +
                        std::to_string(i + 1) + ", ?" + std::to_string(p + 1) + ", ?" +
                        std::to_string(p + 2) + ", ?" + std::to_string(p + 3) + ")";
            }
            out[n] = text + " ON CONFLICT(key, fold) DO UPDATE SET name=excluded.name, "
                            "type=excluded.type, data=excluded.data";
        }
        return out;
    }();
    // More than one statement is one unit of its own.
    std::optional<Hive::Transaction> t;
    if (writes.size() > kRows) t.emplace(*hive_);
    try {
        int64_t order = impl.lastValueOrder(id_);
        std::array<std::string, kRows> folded;
        static const uint8_t empty = 0;  // a zero-length blob must still be a blob, not NULL
        for (size_t start = 0; start < writes.size(); start += kRows) {
            const size_t n = std::min(kRows, writes.size() - start);
            Hive::Impl::Stmt st(impl, sql[n].c_str());
            st.bind(1, id_).bind(2, order);
            for (size_t i = 0; i < n; ++i) {
                const ValueWrite& w = writes[start + i];
                folded[i] = foldName(w.name);
                const int p = 3 + 4 * static_cast<int>(i);
                st.bindStatic(p, folded[i])
                    .bindStatic(p + 1, w.name)
                    .bind(p + 2, static_cast<int64_t>(w.type))
                    .bindStaticBlob(p + 3, w.data.empty() ? std::span<const uint8_t>(&empty, 0)
                                                          : w.data);
            }
            st.step();
            order += static_cast<int64_t>(n);
        }
    } catch (const RegistryError& e) {
        if (e.code() != RegError::keyDeleted) throw;
        throw RegistryError(RegError::keyDeleted,
                            "Cannot write value '" + std::string(writes.front().name) + "' of " +
                                path_ + ": the key has been deleted");
    }
    if (t) t->commit();
}

bool RegKey::deleteValue(std::string_view name) {
    Hive::Impl::Stmt st(hive_->impl(), "DELETE FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    st.step();
    return sqlite3_changes(hive_->impl().db) > 0;
}

bool RegKey::deleteSubkeyTree(std::string_view name) const {
    auto sub = openSubkey(name);
    if (!sub) return false;
    Hive::Transaction t(*hive_);
    Hive::Impl::Stmt st(hive_->impl(), "DELETE FROM keys WHERE id=?");
    st.bind(1, sub->id_);
    st.step();
    t.commit();
    return true;
}

}  // namespace zel::reg
