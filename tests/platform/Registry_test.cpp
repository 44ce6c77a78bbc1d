#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/TempDir.h"

using namespace zel::reg;

namespace {

class RegistryTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.file("hive.db"));
};

std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(RegistryTest, NamesKeepSpellingAndCompareWithoutCase) {
    auto key = RegKey::create(hive, "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0");
    EXPECT_EQ(key.path(), "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0");
    auto again = RegKey::open(hive, "software\\VELTRANE systems inc.\\qmv\\3.1.0\\");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), key.path());
    EXPECT_EQ(RegKey::create(hive, "Software\\veltrane SYSTEMS Inc.").path(),
              "\\Software\\Veltrane Systems Inc.");
    EXPECT_FALSE(RegKey::open(hive, "Software\\Nobody"));

    key.setString("CurrentSession", "Prod");
    key.setString("currentsession", "Test");  // same value, new spelling and data
    ASSERT_EQ(key.values().size(), 1u);
    EXPECT_EQ(key.values()[0].name, "currentsession");
    EXPECT_EQ(key.value("CURRENTSESSION")->text(), "Test");

    // Latin-1 letters fold too.
    auto accents = RegKey::create(hive, "Software\\Caf\xC3\xA9");
    EXPECT_TRUE(RegKey::open(hive, "software\\CAF\xC3\x89"));
    EXPECT_EQ(accents.name(), "Caf\xC3\xA9");
}

TEST_F(RegistryTest, SubkeysSortWithoutCaseValuesKeepCreationOrder) {
    auto key = RegKey::create(hive, "S");
    for (const char* n : {"beta", "Alpha", "_under", "gamma", "Delta"}) key.createSubkey(n);
    // Windows orders by the upper-cased name: "_" (0x5F) comes after the letters.
    EXPECT_EQ(key.subkeyNames(),
              (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma", "_under"}));

    key.setString("zeta", "1");
    key.setDword("alpha", 2);
    key.setString("Mid", "3");
    key.setString("ZETA", "again");  // overwriting keeps its place
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"ZETA", "alpha", "Mid"}));
    key.deleteValue("alpha");
    key.setString("new", "4");
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"ZETA", "Mid", "new"}));
}

TEST_F(RegistryTest, TypesRoundTripAsRawBytes) {
    auto key = RegKey::create(hive, "T");
    key.setString("sz", "text \xC3\xA4");
    key.setExpandString("expand", "%HOME%\\x");
    key.setDword("dw", 0x12345678);
    key.setBinary("bin", {0, 1, 2, 255});
    key.setBinary("empty", {});
    key.setMultiString("multi", {"a", "bc"});
    key.setValue("odd", 0x20, {9, 8, 7});

    EXPECT_EQ(key.value("sz")->type, regSz);
    EXPECT_EQ(key.value("sz")->text(), "text \xC3\xA4");
    EXPECT_EQ(key.value("expand")->type, regExpandSz);
    EXPECT_EQ(key.value("dw")->data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(key.value("dw")->dword(), 0x12345678u);
    EXPECT_FALSE(key.value("sz")->dword());
    EXPECT_EQ(key.value("bin")->data, (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_TRUE(key.value("empty")->data.empty());
    EXPECT_EQ(key.value("empty")->type, regBinary);
    EXPECT_EQ(key.value("multi")->data, (std::vector<uint8_t>{'a', 0, 'b', 'c', 0, 0}));
    EXPECT_EQ(key.value("odd")->type, 0x20u);
    EXPECT_FALSE(key.value("missing"));

    key.createSubkey("Longer subkey");
    key.createSubkey("b");
    KeyInfo info = key.info();
    EXPECT_EQ(info.subkeyCount, 2u);
    EXPECT_EQ(info.valueCount, 7u);
    EXPECT_EQ(info.maxSubkeyNameLength, 13u);
    EXPECT_EQ(info.maxValueNameLength, 6u);
    EXPECT_EQ(info.maxValueDataLength, 8u);  // "%HOME%\x"; "text ä" is 7 bytes
}

TEST_F(RegistryTest, DeleteCopyAndMoveTrees) {
    auto ver = RegKey::create(hive, "P\\3.0.0");
    ver.setString("CurrentSession", "A");
    auto a = ver.createSubkey("Sessions\\A");
    a.setDword("TcpIp_Port", 1024);
    a.createSubkey("DefaultACLs").setString("8,1", "G-RWEP");

    hive->copyTree("P\\3.0.0", "P\\3.1.0");
    auto copied = RegKey::open(hive, "P\\3.1.0\\Sessions\\A\\DefaultACLs");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value("8,1")->text(), "G-RWEP");
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0")->value("CurrentSession")->text(), "A");
    EXPECT_TRUE(RegKey::open(hive, "P\\3.0.0\\Sessions\\A"));  // the source stays

    EXPECT_THROW(hive->copyTree("P\\3.0.0", "P\\3.0.0\\Sessions\\Loop"), RegistryError);
    EXPECT_FALSE(hive->keyExists("P\\3.0.0\\Sessions\\Loop"));  // refused whole
    EXPECT_THROW(hive->copyTree("P\\9.9.9", "P\\x"), RegistryError);

    hive->moveKey("P\\3.1.0\\Sessions\\A", "P\\3.1.0\\Sessions\\Renamed");
    EXPECT_FALSE(hive->keyExists("P\\3.1.0\\Sessions\\A"));
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0\\Sessions\\Renamed")->value("TcpIp_Port")->dword(),
              1024u);
    EXPECT_THROW(hive->moveKey("P\\3.1.0", "P\\3.0.0"), RegistryError);           // target exists
    hive->moveKey("P\\3.1.0\\Sessions\\Renamed", "P\\3.1.0\\Sessions\\renamed");  // case only
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0\\Sessions")->subkeyNames(),
              std::vector<std::string>{"renamed"});

    EXPECT_TRUE(hive->deleteTree("P\\3.0.0"));
    EXPECT_FALSE(hive->keyExists("P\\3.0.0\\Sessions\\A\\DefaultACLs"));
    EXPECT_FALSE(hive->deleteTree("P\\3.0.0"));
    EXPECT_THROW(hive->deleteTree("\\"), RegistryError);
}

TEST_F(RegistryTest, HandleToDeletedKeyReadsEmptyAndRefusesWrites) {
    auto key = RegKey::create(hive, "Gone\\Child");
    key.setString("v", "1");
    hive->deleteTree("Gone");
    RegKey::create(hive, "Gone\\Child");  // a new key of the same name is another key
    EXPECT_FALSE(key.exists());
    EXPECT_TRUE(key.values().empty());
    try {
        key.setString("v", "2");
        FAIL() << "write to a deleted key succeeded";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::keyDeleted);
    }
    EXPECT_FALSE(RegKey::open(hive, "Gone\\Child")->hasValue("v"));
}

TEST_F(RegistryTest, TransactionIsAllOrNothing) {
    auto key = RegKey::create(hive, "Tx");
    {
        Hive::Transaction t(*hive);
        key.setString("a", "1");
        {
            Hive::Transaction inner(*hive);
            key.setString("b", "2");
            // inner rolls back
        }
        key.createSubkey("Sub");
        t.commit();
    }
    EXPECT_TRUE(key.hasValue("a"));
    EXPECT_FALSE(key.hasValue("b"));
    EXPECT_TRUE(key.hasSubkey("sub"));
    {
        Hive::Transaction t(*hive);
        key.setString("c", "3");
    }
    EXPECT_FALSE(key.hasValue("c"));
}

TEST_F(RegistryTest, FileIsPrivateAndSurvivesReopen) {
    RegKey::create(hive, "Keep").setString("v", "x");
    hive->flush();
    struct stat st {};
    ASSERT_EQ(::stat(hive->fileName().c_str(), &st), 0);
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
        for (int i = 0; i < 200; ++i) k.setString("v" + std::to_string(i), std::string(200, 'x'));
        hive->flush();
    }
    ::truncate((bad + "-wal").c_str(), 0);
    {
        std::fstream f(bad, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 + 10);
        std::string junk(8000, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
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
    auto key = RegKey::create(hive, "K");

    // Another connection holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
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
    key.setString("v", "1");
    EXPECT_TRUE(key.hasValue("v"));
}

TEST(RegistryFile, TwoProcessesWriteOneFile) {
    zeltest::TempDir dir;
    const std::string file = dir.file("hive.db");
    Hive::open(file);  // create it before forking
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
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
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(RegKey::open(hive, "Child")->info().valueCount, 200u);
    EXPECT_EQ(RegKey::open(hive, "Parent")->info().valueCount, 200u);
}

TEST(RegistryPath, SplitAndJoin) {
    EXPECT_EQ(splitPath("\\a\\\\b\\"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitPath("\\").empty());
    EXPECT_EQ(joinPath("\\a\\", "\\b"), "\\a\\b");
    EXPECT_EQ(joinPath("", "b"), "\\b");
    EXPECT_TRUE(namesEqual("Sessions", "SESSIONS"));
    EXPECT_FALSE(namesEqual("Session", "Sessions"));
}

// Names compare as the hive stores them: the comparison must agree with how a key is found.
TEST_F(RegistryTest, NameComparisonAgreesWithTheHive) {
    struct Case {
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"Z\xC3\xBCrich", "Z\xC3\x9CRICH"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"\xC3\xB7", "\xC3\x97"},          {"\xC3" "a", "\xC3" "A"},
        {"a\xC3", "A\xC3"},                 {"\xC3\xC3\xA4", "\xC3\xC3\x84"},
        {"Max_Msg", "max_msg"},             {"x", "y"},
        {"\xC3\xBF", "\xC3\x9F"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const std::string parent = "Names" + std::to_string(n++) + "\\";
        RegKey::create(hive, parent + c.a);
        const bool sameKey = RegKey::open(hive, parent + c.b).has_value();
        EXPECT_EQ(namesEqual(c.a, c.b), sameKey);
        EXPECT_EQ(namesEqual(c.b, c.a), sameKey);
    }
}

TEST_F(RegistryTest, SubkeysWithValuesReadsEverySubkeyInOnePass) {
    auto sessions = RegKey::create(hive, "V\\Sessions");
    sessions.createSubkey("beta").setString("Server", "$B");
    auto alpha = sessions.createSubkey("Alpha");
    alpha.setString("Comment_Remarks", "c");
    alpha.setDword("TcpIp_Port", 2000);
    alpha.setString("Server", "$A");
    sessions.createSubkey("Empty");

    auto all = sessions.subkeysWithValues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Alpha");
    ASSERT_EQ(all[0].values.size(), 3u);
    EXPECT_EQ(all[0].values[0].name, "Comment_Remarks");  // creation order
    EXPECT_EQ(all[1].name, "beta");
    EXPECT_EQ(all[2].name, "Empty");
    EXPECT_TRUE(all[2].values.empty());

    auto some = sessions.subkeysWithValues({"server", "TCPIP_PORT"});
    ASSERT_EQ(some[0].values.size(), 2u);
    EXPECT_EQ(some[0].find("tcpip_port")->dword(), 2000u);
    EXPECT_EQ(some[1].find("Server")->text(), "$B");
    EXPECT_EQ(some[1].find("TcpIp_Port"), nullptr);
}
