/*
 * Runs SQLite's integrity check over a file on a read-only connection and gives back the rows it
 * yields, joined into one string.
 */
#include "support/posix/IntegrityCheck.h"

#include <sqlite3.h>

namespace zeltest {

std::string integrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            result.clear();
            while (sqlite3_step(st) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    // Closed after a failed open too; an unfinalized statement would make sqlite3_close refuse.
    sqlite3_close(db);
    return result;
}

}  // namespace zeltest
