/*
 * Checks how products, versions and sessions are listed from the registry, and which defaults fill
 * a session's summary row. The steps share one hive and build on each other, so their order
 * matters.
 */
#include "transfer/SessionCatalog.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/RegistryExport.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

TEST(SessionCatalog, KnownProductsThreePartVersionsAndSummaryDefaults) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.file("registry.db"));
    for (auto p : {" qmv ", "SetupDesk", "Unknown", "VISTRA"})
        RegKey::create(hive, reg::joinPath(kMakerRootKey, p));
    // Blanks and case are ignored when matching known products, but the stored spelling is
    // returned.
    EXPECT_EQ(listProducts(hive), (std::vector<std::string>{" qmv ", "VISTRA"}));
    // The second argument names a product to leave out, again without regard to case.
    EXPECT_EQ(listProducts(hive, "vistra"), (std::vector<std::string>{" qmv "}));

    for (auto v : {"3.1", "3.1.0", "3.1.0.5", "4.0.2"})
        RegKey::create(hive, reg::joinPath(reg::joinPath(kMakerRootKey, "VISTRA"), v));
    EXPECT_EQ(listVersions(hive, "vistra"), (std::vector<std::string>{"3.1.0", "4.0.2"}));
    EXPECT_TRUE(listVersions(hive, "KTL").empty());

    // Matches the session named Default below despite the blanks and the lower case.
    RegKey::create(hive, std::string(kMakerRootKey) + "\\VISTRA\\3.1.0")
        .setString("CurrentSession", " default ");
    auto a = RegKey::create(hive, sessionKeyPath("VISTRA", "3.1.0", "Default"));
    a.setString("Host_IP_Addr", " 10.0.0.1 ");
    a.setDword("TcpIp_Port", 2048);
    a.setString("Server", " $ZEL ");
    a.setString("Comment_Remarks", std::string(200, 'c'));
    auto b = RegKey::create(hive, sessionKeyPath("VISTRA", "3.1.0", "Backup"));
    b.setString("TcpIp_Port", "99");  // not a DWORD: the default port
    auto rows = listSessions(hive, "VISTRA", "3.1.0");
    ASSERT_EQ(rows.size(), 2u);
    // Backup comes first although it was created second. Its row shows the defaults for a missing
    // address and server.
    EXPECT_EQ(rows[0].name, "Backup");
    EXPECT_FALSE(rows[0].isDefault);
    EXPECT_EQ(rows[0].address, "0.0.0.0");
    EXPECT_EQ(rows[0].port, "1024");
    EXPECT_EQ(rows[0].server, "");
    EXPECT_EQ(rows[1].name, "Default");
    EXPECT_TRUE(rows[1].isDefault);
    EXPECT_EQ(rows[1].address, "10.0.0.1");
    EXPECT_EQ(rows[1].port, "2048");
    EXPECT_EQ(rows[1].server, "$ZEL");
    // The 200 characters stored are cut to 128.
    EXPECT_EQ(rows[1].comment, std::string(128, 'c'));

    // Listing an empty version creates nothing.
    EXPECT_TRUE(listSessions(hive, "VISTRA", "4.0.2").empty());
    EXPECT_FALSE(hive->keyExists(std::string(kMakerRootKey) + "\\VISTRA\\4.0.2\\Sessions"));
}
