// Read transactions of the hive: one committed state for as long as they are open, no wait for
// another program's write lock, and no write inside them.
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

const std::string kKey = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod";

std::string text(const std::shared_ptr<Hive>& hive) {
    auto key = RegKey::open(hive, kKey);
    auto value = key ? key->value("Host_IP_Addr") : std::nullopt;
    return value ? value->text() : "(missing)";
}

class ReadTransactionTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::string file = dir.file("registry.db");
    std::shared_ptr<Hive> hive = Hive::open(file);
    void SetUp() override { RegKey::create(hive, kKey).setString("Host_IP_Addr", "10.0.0.1"); }
};

TEST_F(ReadTransactionTest, SeesOneStateAndNeverWaitsForAWriter) {
    zeltest::ChildProcess writer(ZEL_HOLD_WRITE,
                                 {ZEL_HOLD_WRITE, file, "1500", kKey, "Host_IP_Addr", "10.0.0.2"});
    std::string line;
    ASSERT_TRUE(writer.readLine(line));
    ASSERT_EQ(line, "locked");
    {
        Hive::ReadTransaction snapshot(*hive);
        EXPECT_EQ(text(hive), "10.0.0.1");
        EXPECT_TRUE(writer.running());  // read while the lock is held, without waiting
        ASSERT_TRUE(writer.readLine(line));
        ASSERT_EQ(line, "committed");
        EXPECT_EQ(writer.wait(), 0);
        EXPECT_EQ(text(hive), "10.0.0.1");  // still the state of its first read
    }
    EXPECT_EQ(text(hive), "10.0.0.2");
}

TEST_F(ReadTransactionTest, WritesInsideAReadTransactionRaiseAndChangeNothing) {
    {
        Hive::ReadTransaction snapshot(*hive);
        EXPECT_EQ(text(hive), "10.0.0.1");
        EXPECT_THROW(Hive::Transaction change(*hive), std::logic_error);
        EXPECT_THROW(RegKey::open(hive, kKey)->setString("Host_IP_Addr", "x"),
                     zel::reg::RegistryError);
        {
            Hive::ReadTransaction nested(*hive);  // adds nothing
            EXPECT_EQ(text(hive), "10.0.0.1");
        }
        EXPECT_THROW(hive->deleteTree(kKey), std::logic_error);
    }
    EXPECT_EQ(text(hive), "10.0.0.1");
    RegKey::open(hive, kKey)->setString("Host_IP_Addr", "10.0.0.3");  // writes work again
    EXPECT_EQ(text(Hive::open(file)), "10.0.0.3");
}

TEST_F(ReadTransactionTest, InsideAWriteTransactionItAddsNothing) {
    {
        Hive::Transaction change(*hive);
        RegKey::open(hive, kKey)->setString("Host_IP_Addr", "10.0.0.4");
        {
            Hive::ReadTransaction snapshot(*hive);
            EXPECT_EQ(text(hive), "10.0.0.4");  // sees the transaction's own change
        }
        RegKey::open(hive, kKey)->setString("Comment_Remarks", "still writing");
        change.commit();
    }
    EXPECT_EQ(text(Hive::open(file)), "10.0.0.4");
}

}  // namespace
