// Opening a hive file: where it lies, the checks before SQLite opens it (created private, a
// folder refused, read-only where it may not be written, immutable where no -shm file can be
// made), the locks SQLite takes on it, the schema and its first layout, and flushing the log.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/registry/posix/PosixHive.h"

namespace zel::reg {

namespace {

// The layout of the file. Files of the first layout (values in a rowid table with two indexes)
// are rebuilt in the current one when first opened for writing; both are read alike.
constexpr const char* kFormat = "zel-hive-2";
constexpr const char* kFormatRowidValues = "zel-hive-1";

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

int Hive::Impl::busyWait(void* arg, int count) {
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

Hive::Impl::~Impl() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    if (db) sqlite3_close(db);
}

[[noreturn]] void Hive::Impl::fail(int rc, const std::string& what) const {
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

void Hive::Impl::exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    endWait();
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) fail(rc, "registry");
}

std::string Hive::Impl::format() {
    Stmt st(*this, "SELECT v FROM meta WHERE k='format'");
    return st.step() ? st.text(0) : std::string();
}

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

}  // namespace zel::reg
