// The hive file of the POSIX backend: its mode, what it refuses, its locks and two writers.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/registry/Registry.h"
#include "support/TempDir.h"

using namespace zel::reg;

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Key and value are written as "Keep" and "v" but read as "keep" and "V", so lookup without regard
// to case is checked as well.
TEST(RegistryFile, FileIsPrivateAndSurvivesReopen) {
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.file("hive.db"));
    RegKey::create(hive, "Keep").setString("v", "x");
    hive->flush();
    struct stat st {};
    ASSERT_EQ(::stat(hive->fileName().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    hive.reset();
    auto reopened = Hive::open(dir.file("hive.db"));
    EXPECT_EQ(RegKey::open(reopened, "keep")->value("V")->text(), "x");
}

TEST(RegistryFile, ForeignFilesAreRefusedAndLeftAlone) {
    zeltest::TempDir dir;
    const std::string text = dir.file("notes.txt");
    std::ofstream(text)
        << "REGEDIT4\n\nthis is not a hive, and it is long enough to have a header..........\n";
    // Taken after the temporary stream above has closed, so the whole text is on disk.
    const std::string before = slurp(text);
    try {
        Hive::open(text);
        FAIL() << "a text file opened as a hive";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::badHive);
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
    EXPECT_EQ(slurp(text), before);

    // Another program's database is not taken over either.
    const std::string other = dir.file("other.db");
    // This is a valid SQLite file, so it has to be refused for what it holds and not for its
    // header.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Hive::open(other), RegistryError);

    // A corrupt hive: good header, damaged pages.
    const std::string bad = dir.file("bad.db");
    {
        auto hive = Hive::open(bad);
        auto k = RegKey::create(hive, "K");
        // 200 values of 200 characters are 40,000 bytes of data, enough to spread over many pages.
        for (int i = 0; i < 200; ++i) k.setString("v" + std::to_string(i), std::string(200, 'x'));
        hive->flush();
    }
    ::truncate((bad + "-wal").c_str(), 0);
    {
        // Opening with both in and out keeps the existing content; out alone would empty the file.
        std::fstream f(bad, std::ios::in | std::ios::out | std::ios::binary);
        // The junk covers bytes 4106 to 12105, so the header at the start of the file stays good.
        f.seekp(4096 + 10);
        std::string junk(8000, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Opening and reading are in one block because the damage may show at either step.
    EXPECT_THROW(
        {
            auto hive = Hive::open(bad);
            RegKey::open(hive, "K")->values();
        },
        RegistryError);
}

TEST(RegistryFile, LockedPastTimeoutNamesTheFile) {
    zeltest::TempDir dir;
    const std::string file = dir.file("hive.db");
    auto hive = Hive::open(file, 100);
    // Made before the lock is taken, since creating a key is a write too.
    auto key = RegKey::create(hive, "K");

    // Another connection holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        key.setString("v", "1");
        FAIL() << "write went through a held lock";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::busy);
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same key handle must work again once the lock is gone.
    key.setString("v", "1");
    EXPECT_TRUE(key.hasValue("v"));
}

TEST(RegistryFile, TwoProcessesWriteOneFile) {
    zeltest::TempDir dir;
    const std::string file = dir.file("hive.db");
    // The returned handle is dropped at once, so the test holds no open hive across the fork; an
    // SQLite connection must not be carried into a child process.
    Hive::open(file);  // create it before forking
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A failed check in the child would not reach the parent, so the result travels as the
        // exit code. _exit keeps the child from running on into the parent's half of the test.
        int rc = 0;
        try {
            auto hive = Hive::open(file);
            auto key = RegKey::create(hive, "Child");
            for (int i = 0; i < 200; ++i) key.setString("c" + std::to_string(i), "x");
        } catch (...) {
            rc = 1;
        }
        _exit(rc);
    }
    auto hive = Hive::open(file);
    auto key = RegKey::create(hive, "Parent");
    for (int i = 0; i < 200; ++i) key.setString("p" + std::to_string(i), "y");
    int status = 0;
    // The child must have ended before its values are counted. 200 under each key means neither
    // writer lost a write to the other.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(RegKey::open(hive, "Child")->info().valueCount, 200u);
    EXPECT_EQ(RegKey::open(hive, "Parent")->info().valueCount, 200u);
}
