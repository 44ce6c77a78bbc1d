// Transactions of the hive: a write transaction with a savepoint per nested Transaction, the
// read snapshot of a ReadTransaction, and the count of changes made by other connections.
#include <sqlite3.h>

#include <stdexcept>

#include "platform/registry/OutsideChanges.h"
#include "platform/registry/posix/PosixHive.h"

namespace zel::reg {

void Hive::Impl::begin() {
    if (readOwnsTransaction)
        throw std::logic_error("A registry change cannot start inside a read transaction");
    if (depth == 0) {
        exec("BEGIN IMMEDIATE");
    } else {
        exec(("SAVEPOINT s" + std::to_string(depth)).c_str());
    }
    ++depth;
}
void Hive::Impl::commit() {
    --depth;
    if (depth == 0) {
        exec("COMMIT");
    } else {
        exec(("RELEASE s" + std::to_string(depth)).c_str());
    }
}
void Hive::Impl::rollback() noexcept {
    --depth;
    historyTables = false;  // they may have been made in what is rolled back: looked up again
    std::string sql = depth == 0 ? std::string("ROLLBACK")
                                 : "ROLLBACK TO s" + std::to_string(depth) + "; RELEASE s" +
                                       std::to_string(depth);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    endWait();
}

void Hive::Impl::beginRead() {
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
void Hive::Impl::endRead() noexcept {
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

uint64_t outsideChangeCount(Hive& hive) {
    // SQLite's data version: a per-connection number that moves when another connection commits
    // and stays put for this connection's own commits. With the statement cached it costs a look
    // at the write-ahead log's index header, no read of the database.
    Hive::Impl::Stmt st(hive.impl(), "PRAGMA data_version");
    return st.step() ? static_cast<uint64_t>(st.integer(0)) : 0;
}

}  // namespace zel::reg
