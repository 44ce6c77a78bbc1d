#pragma once
// Inside the POSIX backend of Registry.h: the open hive (Hive::Impl), its cached statements and
// the helpers its files share. Not for use outside platform/registry/posix/.
//
// The hive is a SQLite file with two tables: keys (a tree by parent id) and vals. Names are kept
// as spelled and looked up through a folded (upper-cased) copy, which also gives the Windows
// order of subkeys. Values are stored clustered by (key, folded name): the values of one key lie
// together in the file, so reading a key's values, or one value of each of many keys, touches few
// pages, and a value is one entry of one b-tree instead of a row and two index entries. Their
// creation order is a number per key that an overwrite keeps. Key ids are never reused
// (AUTOINCREMENT), so a handle to a deleted key can never reach a key created later under the
// same name.
//
// The files: HiveFile.cpp opens the file (its checks, read-only and immutable opening, the
// locks); KeyWalk.cpp finds and makes keys; StoredData.cpp reads, writes and copies values;
// Transactions.cpp holds transactions, savepoints, read snapshots and the change count;
// Registry.cpp the rest of the public classes (tree copies, moves and deletes).
#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel::reg {

namespace posixhive {

constexpr int64_t kRootId = 1;

}  // namespace posixhive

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
    bool historyTables = false;  // the history's tables are known to exist (HistoryTables.cpp)
    int busyTimeoutMs = 5000;
    bool waiting = false;  // the observer was told that a statement waits for a lock
    std::chrono::steady_clock::time_point waitStart;

    // SQLite's busy handler: waits in short sleeps up to the busy timeout, as
    // sqlite3_busy_timeout does, and tells the program's observer when a wait starts.
    static int busyWait(void* arg, int count);
    // Every statement ends here: a wait that began in it is over.
    void endWait() noexcept {
        if (!waiting) return;
        waiting = false;
        Hive::notifyLockWait(false);
    }

    ~Impl();

    [[noreturn]] void fail(int rc, const std::string& what) const;
    void exec(const char* sql);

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
    std::string format();

    // Keys (KeyWalk.cpp).
    std::optional<int64_t> child(int64_t parent, std::string_view name);
    // Resolves a path to a key id; nullopt when some segment is missing.
    std::optional<int64_t> resolve(std::string_view path);
    int64_t createChild(int64_t parent, std::string_view name);
    // The child of that name, created when missing; storedName gets its spelling as stored.
    // made (when given) tells whether it was created.
    int64_t createChild(int64_t parent, std::string_view name, std::string& storedName,
                        bool* made = nullptr);
    // Adds the child of that name; false when it exists already. Raises keyDeleted when the
    // parent does not exist.
    bool insertChild(int64_t parent, std::string_view name);
    bool keyAlive(int64_t id);
    // The stored spelling of a key's full path.
    std::string pathOf(int64_t id);
    // true when key `inner` is `outer` or lies below it.
    bool isWithin(int64_t inner, int64_t outer);

    // Transactions (Transactions.cpp).
    void begin();
    void commit();
    void rollback() noexcept;
    // A deferred transaction takes no lock until its first read and never the write lock; in WAL
    // mode its reads see the state of that first read while writers go on. query_only turns a
    // write inside it into an error instead of a wait for the write lock.
    void beginRead();
    void endRead() noexcept;

    // Values (StoredData.cpp).
    // The creation-order number after every value of the key so far.
    int64_t lastValueOrder(int64_t key);
    void copyValues(int64_t from, int64_t to);
    void copyKeys(int64_t from, int64_t to);
};

}  // namespace zel::reg
