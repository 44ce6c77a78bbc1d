// Hive files of the first layout (values in a rowid table with two indexes) open as they are and
// are rebuilt in the clustered layout without changing any name, type, byte or order; writing
// several values at once and the created flag of createSubkey.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "support/TempDir.h"

using namespace zel::reg;

namespace {

// A file exactly as the first layout wrote it. Value rows of the two sessions are interleaved, so
// that their ids alone (unique over the whole file) carry each key's creation order.
void writeFirstLayout(const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT NOT NULL);
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL);
CREATE UNIQUE INDEX keys_child ON keys(parent, fold);
CREATE TABLE vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX vals_key ON vals(key, fold);
CREATE INDEX vals_order ON vals(key, id);
INSERT INTO meta VALUES('format', 'zel-hive-1');
INSERT INTO keys VALUES(1, NULL, '', ''), (2, 1, 'QMV', 'QMV'), (3, 2, 'Sessions', 'SESSIONS'),
  (4, 3, 'prod', 'PROD'), (5, 3, 'Café', 'CAFÉ');
INSERT INTO vals VALUES
  (10, 4, 'Server', 'SERVER', 1, CAST('$ZGW1' AS BLOB)),
  (11, 5, 'Zeta', 'ZETA', 4, x'00040000'),
  (12, 4, 'TcpIp_Port', 'TCPIP_PORT', 4, x'00040000'),
  (13, 5, 'alpha', 'ALPHA', 1, x'61006200'),
  (14, 4, 'Empty', 'EMPTY', 3, x''),
  (15, 4, 'Multi', 'MULTI', 7, x'610062630000'),
  (16, 5, 'Odd', 'ODD', 32, x'090807'),
  (17, 2, 'CurrentSession', 'CURRENTSESSION', 1, CAST('prod' AS BLOB));
)sql";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string storedFormat(const std::string& file) {
    sqlite3* db = nullptr;
    std::string format;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k='format'", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            format = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return format;
}

std::vector<uint8_t> bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> out;
    for (int v : b) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Every value of the two sessions as the first layout holds them, in creation order.
void expectFirstLayoutValues(const std::shared_ptr<Hive>& hive) {
    auto sessions = RegKey::open(hive, "qmv\\SESSIONS");
    ASSERT_TRUE(sessions);
    EXPECT_EQ(sessions->subkeyNames(), (std::vector<std::string>{"Caf\xC3\xA9", "prod"}));
    const struct {
        const char* key;
        std::vector<RegValue> values;
    } cases[] = {
        {"QMV\\Sessions\\PROD",
         {{"Server", regSz, bytes({'$', 'Z', 'G', 'W', '1'})},
          {"TcpIp_Port", regDword, bytes({0, 4, 0, 0})},
          {"Empty", regBinary, {}},
          {"Multi", regMultiSz, bytes({'a', 0, 'b', 'c', 0, 0})}}},
        {"QMV\\Sessions\\CAF\xC3\x89",
         {{"Zeta", regDword, bytes({0, 4, 0, 0})},
          {"alpha", regSz, bytes({'a', 0, 'b', 0})},
          {"Odd", 32, bytes({9, 8, 7})}}},
        {"QMV", {{"CurrentSession", regSz, bytes({'p', 'r', 'o', 'd'})}}},
    };
    for (const auto& c : cases) {
        auto key = RegKey::open(hive, c.key);
        ASSERT_TRUE(key) << c.key;
        const auto values = key->values();
        ASSERT_EQ(values.size(), c.values.size()) << c.key;
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, c.values[i].name) << c.key;
            EXPECT_EQ(values[i].type, c.values[i].type) << c.values[i].name;
            EXPECT_EQ(values[i].data, c.values[i].data) << c.values[i].name;
        }
    }
}

}  // namespace

TEST(RegistryLayout, FirstLayoutIsRebuiltOnOpenKeepingEveryValueAndItsOrder) {
    zeltest::TempDir dir;
    const std::string file = dir.file("old.db");
    writeFirstLayout(file);
    auto hive = Hive::open(file);
    EXPECT_EQ(storedFormat(file), "zel-hive-2");
    expectFirstLayoutValues(hive);

    // Writes go on from there: a new value comes last, an overwrite keeps its place, a deleted
    // key takes its values with it and a handle to it refuses writes.
    auto prod = *RegKey::open(hive, "QMV\\Sessions\\prod");
    prod.setString("Added", "x");
    prod.setString("SERVER", "$ZGW2");
    EXPECT_EQ(prod.valueNames(),
              (std::vector<std::string>{"SERVER", "TcpIp_Port", "Empty", "Multi", "Added"}));
    auto cafe = *RegKey::open(hive, "QMV\\Sessions\\Caf\xC3\xA9");
    EXPECT_TRUE(hive->deleteTree("QMV\\Sessions\\Caf\xC3\xA9"));
    EXPECT_THROW(cafe.setString("v", "1"), RegistryError);
    EXPECT_TRUE(RegKey::create(hive, "QMV\\Sessions\\Caf\xC3\xA9").values().empty());

    // Opening it again changes nothing.
    hive.reset();
    hive = Hive::open(file);
    EXPECT_EQ(RegKey::open(hive, "QMV\\Sessions\\prod")->valueNames(),
              (std::vector<std::string>{"SERVER", "TcpIp_Port", "Empty", "Multi", "Added"}));
}

// A first-layout file the user may only read is read as it is: nothing is rebuilt.
TEST(RegistryLayout, ReadOnlyFirstLayoutIsReadAsItIs) {
    zeltest::TempDir dir;
    const std::string folder = dir.file("home");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/old.db";
    writeFirstLayout(file);
    ::chmod(file.c_str(), 0444);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As root the file would still be writable: read it as another user, for whom it is not.
        if (::geteuid() == 0) {
            ::chmod(dir.path().c_str(), 0755);
            if (::chown(folder.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 ||
                ::setuid(65534) != 0)
                _exit(3);
        }
        int rc = 0;
        try {
            auto hive = Hive::open(file);
            if (!hive->readOnly()) rc = 1;
            expectFirstLayoutValues(hive);
            if (::testing::Test::HasFailure()) rc = 2;
        } catch (...) {
            rc = 4;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(storedFormat(file), "zel-hive-1");
}

TEST(RegistryLayout, SeveralValuesAreWrittenAsByOneCallEach) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.file("hive.db"));
    auto key = RegKey::create(hive, "K");
    key.setString("First", "1");
    const std::vector<uint8_t> two = bytes({'2'}), dword = bytes({1, 0, 0, 0}), none;
    const RegKey::ValueWrite writes[] = {
        {"second", regSz, two}, {"FIRST", regDword, dword}, {"Empty", regBinary, none},
        {"SECOND", regBinary, dword},  // a name twice: its last data, in its first place
    };
    key.setValues(writes);
    const auto values = key.values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "FIRST");
    EXPECT_EQ(values[0].type, regDword);
    EXPECT_EQ(values[1].name, "SECOND");
    EXPECT_EQ(values[1].data, dword);
    EXPECT_EQ(values[2].name, "Empty");
    EXPECT_TRUE(values[2].data.empty());

    // More than one statement's worth, and all or none of them.
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) names.push_back("v" + std::to_string(i));
    std::vector<RegKey::ValueWrite> many;
    for (const auto& n : names) many.push_back({n, regSz, two});
    auto other = key.createSubkey("Many");
    other.setValues(many);
    EXPECT_EQ(other.valueNames(), names);

    auto gone = key.createSubkey("Gone");
    hive->deleteTree("K\\Gone");
    try {
        gone.setValues(many);
        FAIL() << "values written to a deleted key";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::keyDeleted);
        EXPECT_NE(std::string(e.what()).find("K\\Gone"), std::string::npos) << e.what();
    }
}

TEST(RegistryLayout, CreateSubkeyTellsWhetherItMadeTheKey) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.file("hive.db"));
    auto root = RegKey::create(hive, "R");
    const struct {
        const char* path;
        bool created;
        const char* stored;
    } cases[] = {
        {"One", true, "\\R\\One"},
        {"ONE", false, "\\R\\One"},
        {"Two\\Deep", true, "\\R\\Two\\Deep"},
        {"two\\deep", false, "\\R\\Two\\Deep"},
        {"Two\\Other", true, "\\R\\Two\\Other"},
    };
    for (const auto& c : cases) {
        bool created = !c.created;
        EXPECT_EQ(root.createSubkey(c.path, &created).path(), c.stored) << c.path;
        EXPECT_EQ(created, c.created) << c.path;
    }
    auto doomed = root.createSubkey("Doomed");
    hive->deleteTree("R\\Doomed");
    for (const char* path : {"Child", "Child\\Grandchild"}) {
        try {
            doomed.createSubkey(path);
            FAIL() << "a subkey made under a deleted key";
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.code(), RegError::keyDeleted);
            EXPECT_NE(std::string(e.what()).find("Cannot create a subkey of \\R\\Doomed"),
                      std::string::npos)
                << e.what();
        }
    }
}
