// A version tree copy killed at a random moment must leave the hive sound and the copy either
// whole or absent: the copy is one transaction, and SQLite's write-ahead log recovers on the next
// open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/TRegIniFile.h"
#include "support/TempDir.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

const std::string kProduct = "\\Software\\Veltrane Systems Inc.\\QMV";
const std::string kSource = kProduct + "\\3.1.0";
const std::string kTarget = kProduct + "\\3.2.0";

struct TreeCount {
    size_t keys = 0;
    size_t values = 0;
    bool operator==(const TreeCount&) const = default;
};

TreeCount countTree(const RegKey& key) {
    TreeCount count{1, key.valueNames().size()};
    for (const std::string& name : key.subkeyNames()) {
        TreeCount sub = countTree(*key.openSubkey(name));
        count.keys += sub.keys;
        count.values += sub.values;
    }
    return count;
}

std::string integrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            result.clear();
            while (sqlite3_step(st) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The child: opens the hive on its own (no SQLite handle crosses the fork) and copies the tree.
pid_t startCopy(const std::string& file) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 0;
        try {
            Hive::open(file)->copyTree(kSource, kTarget);
        } catch (...) {
            rc = 1;
        }
        _exit(rc);
    }
    return pid;
}

TEST(SessionTreeCrash, KilledCopyLeavesTheCopyWholeOrAbsent) {
    zeltest::TempDir dir;
    const std::string file = dir.file("hive.db");
    TreeCount source;
    {
        auto hive = Hive::open(file);
        Hive::Transaction transaction(*hive);
        RegKey::create(hive, kSource).setString("CurrentSession", "Session 0");
        TRegIniFile ini(hive, kSource + "\\Sessions");
        for (int i = 0; i < 1000; ++i) {
            std::string name = "Session " + std::to_string(i);
            ASSERT_TRUE(InitSessionDefaults(ini, name));
            ini.WriteString(name, "Comment_Remarks", "Session number " + std::to_string(i));
        }
        transaction.commit();
        source = countTree(*RegKey::open(hive, kSource));
    }
    ASSERT_EQ(source.keys, 1002u);
    ASSERT_EQ(source.values, 1u + 1000u * 15u);

    // How long one whole copy takes, child start-up included: the kills fall inside that span.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = startCopy(file);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    Hive::open(file)->deleteTree(kTarget);

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", copy span " + std::to_string(span.count()) +
                 " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> when(0, span.count() * 6 / 5);

    int whole = 0, absent = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid = startCopy(file);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child either died by the kill or finished the copy first.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        ASSERT_EQ(integrityCheck(file), "ok");
        auto hive = Hive::open(file);
        if (auto copy = RegKey::open(hive, kTarget)) {
            ASSERT_EQ(countTree(*copy), source);
            ++whole;
            hive->deleteTree(kTarget);
        } else {
            ++absent;
        }
        ASSERT_EQ(countTree(*RegKey::open(hive, kSource)), source);
    }
    RecordProperty("whole", whole);
    RecordProperty("absent", absent);
}

}  // namespace
