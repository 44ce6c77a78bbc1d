/*
 * Covers the helpers that work on a session's registry keys, and the one that makes temporary
 * files. The registry tests prepare a hive, call a helper and then look at the keys directly,
 * because which keys a call creates or leaves alone matters as much as what it returns. The
 * temporary file tests steer the helper through TMPDIR, which TmpDirGuard changes and puts back.
 */
#include "store/RegistryRoutines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "store/StoreFixture.h"

using namespace zel;
using zel::reg::RegKey;

namespace {

const char* kSessions = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions";

class RegistryRoutinesTest : public zeltest::StoreTest {};

TEST_F(RegistryRoutinesTest, NewSessionGetsTheFourteenDefaultsInOrder) {
    TRegIniFile ini(hive, kSessions);
    // The outer blanks and the closing backslash are removed, so the key is named "New Session
    // #1". True means that a new session was made.
    EXPECT_TRUE(InitSessionDefaults(ini, "  New Session #1\\ "));
    auto key = RegKey::open(hive, std::string(kSessions) + "\\New Session #1");
    ASSERT_TRUE(key);
    struct Expected {
        const char* name;
        uint32_t type;
        const char* text;
        uint32_t dword;
    };
    // Values are compared by position, so adding or moving a default means changing this table in
    // the same way. DWORD rows have no text and are compared by number.
    const Expected expected[] = {
        {"Protocol", reg::regSz, "TCPIP", 0},
        {"User", reg::regSz, "", 0},
        {"PasswordMask", reg::regSz, "CVCVCN", 0},
        {"TimeBase", reg::regSz, "LCT", 0},
        {"Host_IP_Addr", reg::regSz, "0.0.0.0", 0},
        {"IPv6Mode", reg::regSz, "0", 0},
        {"TcpIp_Port", reg::regDword, nullptr, 1024},
        {"Timeout", reg::regDword, nullptr, 1800000},
        {"TraceLevel", reg::regDword, nullptr, 0},
        {"Max_Msg", reg::regDword, nullptr, 16384},
        {"Max_Packet", reg::regDword, nullptr, 16384},
        {"HeartBeat", reg::regDword, nullptr, 0},
        {"Encryption", reg::regSz, "0", 0},
        {"QmvMemoryPool", reg::regSz, "2500", 0},
    };
    auto values = key->values();
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(values.size(), std::size(expected));
    int dwords = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, expected[i].name);
        EXPECT_EQ(values[i].type, expected[i].type) << expected[i].name;
        if (expected[i].type == reg::regDword) {
            ++dwords;
            EXPECT_EQ(values[i].data.size(), 4u);
            EXPECT_EQ(values[i].dword(), expected[i].dword) << expected[i].name;
        } else {
            EXPECT_EQ(values[i].text(), expected[i].text) << expected[i].name;
        }
    }
    EXPECT_EQ(dwords, 6);
}

TEST_F(RegistryRoutinesTest, AnExistingNameWithoutRegardToCaseIsLeftAlone) {
    // A key with a single value makes any change visible: had the defaults been added,
    // valueNames() would list more than "Server".
    RegKey::create(hive, std::string(kSessions) + "\\PROD").setString("Server", "$ZG");
    TRegIniFile ini(hive, kSessions);
    EXPECT_FALSE(InitSessionDefaults(ini, "Prod\\"));
    EXPECT_FALSE(InitSessionDefaults(ini, " prod "));
    auto key = RegKey::open(hive, std::string(kSessions) + "\\PROD");
    EXPECT_EQ(key->valueNames(), std::vector<std::string>{"Server"});
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"PROD"});

    // A name with nothing left after trimming is an error, and so is a backslash at the front or
    // in the middle. Only a closing one is tolerated, as in "Prod\" above.
    EXPECT_THROW(InitSessionDefaults(ini, "  \\"), std::invalid_argument);
    EXPECT_THROW(InitSessionDefaults(ini, "a\\b"), std::invalid_argument);
    EXPECT_THROW(InitSessionDefaults(ini, "\\Top"), std::invalid_argument);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"PROD"});
}

TEST_F(RegistryRoutinesTest, RawDwords) {
    RegKey sessions = RegKey::create(hive, kSessions);
    // With no value there, the caller's default comes back.
    EXPECT_EQ(ReadRegDword(sessions, "Prod", "TcpIp_Port", 1024), 1024u);
    EXPECT_TRUE(hive->keyExists(std::string(kSessions) + "\\Prod"));  // reading creates the key

    // The largest DWORD must come back as itself, so it cannot double as a sign for "not found".
    // The lookup on the next line also ignores case in both names.
    WriteRegDword(sessions, "Prod", "TcpIp_Port", 0xFFFFFFFFu);
    EXPECT_EQ(ReadRegDword(sessions, "prod", "tcpip_port", 1), 0xFFFFFFFFu);
    RegKey prod = *sessions.openSubkey("Prod");
    // From here on, each value exists but is not a proper DWORD: wrong type, wrong size, or right
    // size with the wrong type. Each read falls back to its own default.
    prod.setString("Timeout", "60000");  // text: not a DWORD
    EXPECT_EQ(ReadRegDword(sessions, "Prod", "Timeout", 1800000), 1800000u);
    prod.setValue("Max_Msg", reg::regDword, {1, 2, 3});  // not 4 bytes
    EXPECT_EQ(ReadRegDword(sessions, "Prod", "Max_Msg", 16384), 16384u);
    prod.setBinary("HeartBeat", {1, 0, 0, 0});  // 4 bytes, but not a DWORD
    EXPECT_EQ(ReadRegDword(sessions, "Prod", "HeartBeat", 7), 7u);

    // The sessions handle now refers to a deleted key. Reading through it still gives the default,
    // but writing throws, so a lost write is reported.
    hive->deleteTree(kSessions);
    EXPECT_EQ(ReadRegDword(sessions, "Prod", "TcpIp_Port", 1024), 1024u);
    EXPECT_THROW(WriteRegDword(sessions, "Prod", "TcpIp_Port", 1), reg::RegistryError);
}

TEST_F(RegistryRoutinesTest, VersionKeyAndCurrentSession) {
    TSessionLocator own;
    own.setInternalName("zelSetupDesk");
    own.setProductVersion("3.1.0.7");
    const std::string version = own.versionKeyPath();
    EXPECT_EQ(version, "\\Software\\Veltrane Systems Inc.\\SetupDesk\\3.1.0");

    EXPECT_EQ(ReadCurrentSession(own, hive), "Default");
    // Reading creates the product key but stops short of the version key.
    EXPECT_TRUE(hive->keyExists("\\Software\\Veltrane Systems Inc.\\SetupDesk"));
    EXPECT_FALSE(hive->keyExists(version));

    RegKey::create(hive, version).setString("CurrentSession", "Mine");
    EXPECT_EQ(ReadCurrentSession(own, hive), "Mine");

    // A locator without a version key names nothing: the default, and nothing is created.
    TSessionLocator none;
    EXPECT_EQ(none.versionKeyPath(), "");
    // The tree is removed first, so that the last check can tell whether the call created
    // anything.
    hive->deleteTree("\\Software");
    EXPECT_EQ(ReadCurrentSession(none, hive), "Default");
    EXPECT_FALSE(hive->keyExists("\\Software"));
}

// Sets TMPDIR for one scope. An empty saved_ stands for "was not set", and the destructor then
// removes the variable.
class TmpDirGuard {
  public:
    explicit TmpDirGuard(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirGuard() {
        if (saved_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved_.c_str(), 1);
    }

  private:
    std::string saved_;
};

TEST_F(RegistryRoutinesTest, TempFileIsNewEmptyAndPrivate) {
    TmpDirGuard guard(dir.path().string());
    std::string a = MakeTempFileName(true);
    std::string b = MakeTempFileName(false);
    EXPECT_NE(a, b);
    for (const std::string& file : {a, b}) {
        std::filesystem::path p(file);
        EXPECT_EQ(p.parent_path(), dir.path());
        EXPECT_EQ(p.filename().string().substr(0, 3), "zel");
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Only the nine permission bits are compared: the owner may read and write, and others may
        // do nothing.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
}

// The flag chooses how a failure is reported: true throws with a message, false returns an empty
// name. Both failures are tried both ways.
TEST_F(RegistryRoutinesTest, TempFileFailures) {
    {
        // Points to a folder that was never created. The guard has a block of its own, so TMPDIR
        // is restored before the second part sets it again.
        TmpDirGuard guard(dir.file("missing"));
        try {
            MakeTempFileName(true);
            // Reached only when nothing was thrown. FAIL() records a failure and returns, so the
            // handler below does not catch it.
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot establish temporary directory path.");
        }
        EXPECT_EQ(MakeTempFileName(false), "");
    }
    // A folder where no file can be made: read-only for a normal user; /proc even for root.
    std::filesystem::path locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    // Leaves the owner reading and entering but not writing. Root ignores these bits, hence the
    // other folder chosen on the next line.
    chmod(locked.c_str(), 0500);
    TmpDirGuard guard(geteuid() == 0 ? std::string("/proc") : locked.string());
    try {
        MakeTempFileName(true);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot create temporary file in temporary directory path.");
    }
    EXPECT_EQ(MakeTempFileName(false), "");
    chmod(locked.c_str(), 0700);
}

}  // namespace
