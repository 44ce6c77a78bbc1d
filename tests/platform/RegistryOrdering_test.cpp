// What another reader, and a process killed half-way, see of a multi-step registry change: the
// old session or the complete new one, never a part of it. The same tests run on the hive file
// and on the Windows registry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fs/FileSystem.h"
#include "platform/process/RunProcess.h"
#include "platform/registry/Registry.h"
#include "support/TempDir.h"

using namespace zel::reg;

namespace {

const std::string kSessions = "Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions";
const std::string kNew = kSessions + "\\New";
const std::string kOld = kSessions + "\\Old";

// The values of a complete session, as the writer below writes them.
const char* const kValues[] = {"Protocol", "User", "Host_IP_Addr", "Server", "Comment_Remarks"};

void writeSession(RegKey key) {
    for (const char* name : kValues) key.setString(name, std::string("value of ") + name);
    key.setDword("TcpIp_Port", 1024);
}

bool complete(const std::shared_ptr<Hive>& hive, const std::string& path) {
    auto key = RegKey::open(hive, path);
    if (!key) return false;
    for (const char* name : kValues)
        if (!key->hasValue(name)) return false;
    return key->value("TcpIp_Port") && key->value("TcpIp_Port")->dword() == 1024u;
}

class RegistryOrdering : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::string location = dir.hive("hive.db");
    std::shared_ptr<Hive> hive = Hive::open(location);

    void SetUp() override {
        writeSession(RegKey::create(hive, kOld));
        RegKey::open(hive, kOld)->setString("Comment_Remarks", "old");
    }
};

}  // namespace

TEST_F(RegistryOrdering, ANewSessionAppearsWholeAtCommit) {
    auto observer = Hive::open(location);
    {
        Hive::Transaction t(*hive);
        RegKey created = RegKey::create(hive, kNew);
        for (const char* name : kValues) {
            created.setString(name, std::string("value of ") + name);
            // Half-written: the writer sees its own key, nobody else sees any of it.
            EXPECT_TRUE(RegKey::open(hive, kNew));
            EXPECT_FALSE(RegKey::open(observer, kNew)) << "after " << name;
            EXPECT_EQ(RegKey::open(observer, kSessions)->subkeyNames(),
                      std::vector<std::string>{"Old"});
        }
        created.setDword("TcpIp_Port", 1024);
        EXPECT_EQ(RegKey::open(hive, kSessions)->subkeyNames(),
                  (std::vector<std::string>{"New", "Old"}));
        t.commit();
    }
    EXPECT_TRUE(complete(observer, kNew));
    EXPECT_EQ(RegKey::open(observer, kSessions)->subkeyNames(),
              (std::vector<std::string>{"New", "Old"}));
}

TEST_F(RegistryOrdering, ARolledBackChangeLeavesTheOldState) {
    {
        Hive::Transaction t(*hive);
        writeSession(RegKey::create(hive, kNew));
        RegKey::open(hive, kOld)->setString("Comment_Remarks", "changed");
        RegKey::open(hive, kOld)->setString("Added", "x");
        RegKey::open(hive, kOld)->deleteValue("User");
        EXPECT_TRUE(hive->deleteTree(kSessions + "\\old"));
        EXPECT_FALSE(RegKey::open(hive, kOld));
        // no commit: a dry run, or an error half-way
    }
    EXPECT_FALSE(RegKey::open(hive, kNew));
    ASSERT_TRUE(complete(hive, kOld));
    auto old = RegKey::open(hive, kOld);
    EXPECT_EQ(old->value("Comment_Remarks")->text(), "old");
    EXPECT_FALSE(old->hasValue("Added"));
    EXPECT_EQ(RegKey::open(hive, kSessions)->subkeyNames(), std::vector<std::string>{"Old"});
}

TEST_F(RegistryOrdering, CopiesAndMovesAppearWhole) {
    auto observer = Hive::open(location);
    hive->copyTree(kOld, kSessions + "\\Copy");
    EXPECT_TRUE(complete(observer, kSessions + "\\Copy"));
    hive->moveKey(kSessions + "\\Copy", "Software\\Veltrane Systems Inc.\\QMV\\3.2.0\\Sessions\\Moved");
    EXPECT_FALSE(RegKey::open(observer, kSessions + "\\Copy"));
    EXPECT_TRUE(complete(observer, "Software\\Veltrane Systems Inc.\\QMV\\3.2.0\\Sessions\\Moved"));
}

// Run by the test below in a program of its own, which it ends in the middle of a Transaction:
// no destructor runs, no rollback, no commit.
TEST(RegistryOrderingChild, DISABLED_KilledHalfWay) {
    const std::string location = zel::platform::environmentVariable("ZEL_ORDERING_HIVE");
    ASSERT_FALSE(location.empty());
    auto hive = Hive::open(location);
    Hive::Transaction t(*hive);
    RegKey created = RegKey::create(hive, kNew);
    created.setString("Protocol", "TCPIP");
    created.setString("User", "half");
    hive->deleteTree(kOld);
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST_F(RegistryOrdering, AWriterKilledHalfWayLeavesTheOldSession) {
    const std::string self = ::testing::internal::GetArgvs()[0];
    zel::platform::setEnvironmentVariable("ZEL_ORDERING_HIVE", location);
    auto run = zel::platform::runProcess(
        self, {"--gtest_filter=RegistryOrderingChild.DISABLED_KilledHalfWay",
               "--gtest_also_run_disabled_tests"},
        true);
    zel::platform::setEnvironmentVariable("ZEL_ORDERING_HIVE", "");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The next program to open the registry finds the old session and nothing of the new one.
    hive.reset();
    auto after = Hive::open(location);
    EXPECT_FALSE(RegKey::open(after, kNew));
    EXPECT_TRUE(complete(after, kOld));
    EXPECT_EQ(RegKey::open(after, kOld)->value("Comment_Remarks")->text(), "old");
    EXPECT_EQ(RegKey::open(after, kSessions)->subkeyNames(), std::vector<std::string>{"Old"});
}
