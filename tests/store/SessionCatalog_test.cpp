/*
 * Checks how products, versions and sessions are listed from a registry hive, and how a session's
 * values become the text columns of a summary row. The first two tests build keys in a hive file
 * in a temporary folder and read them back through the listing functions. The last two call the
 * name comparison and the row builder on plain values, with no hive. Keys are added between the
 * checks, so an expectation depends on the steps above it in the same test.
 */
#include "store/SessionCatalog.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/RegistryExport.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

TEST(SessionCatalog, KnownProductsThreePartVersionsAndSummaryDefaults) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.hive("registry.db"));
    for (auto p : {" qmv ", "SetupDesk", "Unknown", "VISTRA"})
        RegKey::create(hive, reg::joinPath(kMakerRootKey, p));
    EXPECT_EQ(listProducts(hive), (std::vector<std::string>{" qmv ", "VISTRA"}));
    // The second argument leaves one product out, compared without case, so "vistra" removes
    // VISTRA.
    EXPECT_EQ(listProducts(hive, "vistra"), (std::vector<std::string>{" qmv "}));

    for (auto v : {"3.1", "3.1.0", "3.1.0.5", "4.0.2"})
        RegKey::create(hive, reg::joinPath(reg::joinPath(kMakerRootKey, "VISTRA"), v));
    EXPECT_EQ(listVersions(hive, "vistra"), (std::vector<std::string>{"3.1.0", "4.0.2"}));
    // KTL has no key here; that gives an empty list, not an error.
    EXPECT_TRUE(listVersions(hive, "KTL").empty());

    RegKey::create(hive, std::string(kMakerRootKey) + "\\VISTRA\\3.1.0")
        .setString("CurrentSession", " default ");
    // The session is created as "Default" while CurrentSession holds " default ", so marking it
    // depends on a trimmed comparison without case.
    auto a = RegKey::create(hive, sessionKeyPath("VISTRA", "3.1.0", "Default"));
    a.setString("Host_IP_Addr", " 10.0.0.1 ");
    a.setDword("TcpIp_Port", 2048);
    a.setString("Server", " $ZEL ");
    a.setString("Comment_Remarks", std::string(200, 'c'));
    auto b = RegKey::create(hive, sessionKeyPath("VISTRA", "3.1.0", "Backup"));
    b.setString("TcpIp_Port", "99");  // not a DWORD: the default port
    auto rows = listSessions(hive, "VISTRA", "3.1.0");
    ASSERT_EQ(rows.size(), 2u);
    // Backup was created after Default but is listed first, so rows do not follow the order of
    // creation.
    EXPECT_EQ(rows[0].name, "Backup");
    EXPECT_FALSE(rows[0].isDefault);
    EXPECT_EQ(rows[0].address(), "0.0.0.0");
    EXPECT_EQ(rows[0].port(), "1024");
    EXPECT_EQ(rows[0].server(), "");
    EXPECT_EQ(rows[1].name, "Default");
    EXPECT_TRUE(rows[1].isDefault);
    EXPECT_EQ(rows[1].address(), "10.0.0.1");
    EXPECT_EQ(rows[1].port(), "2048");
    EXPECT_EQ(rows[1].server(), "$ZEL");
    // The 200 characters stored above are cut to 128 in the row.
    EXPECT_EQ(rows[1].comment(), std::string(128, 'c'));

    // Listing an empty version creates nothing.
    EXPECT_TRUE(listSessions(hive, "VISTRA", "4.0.2").empty());
    EXPECT_FALSE(hive->keyExists(std::string(kMakerRootKey) + "\\VISTRA\\4.0.2\\Sessions"));
}

TEST(SessionCatalog, CurrentSessionIsTextOfEitherStringType) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.hive("registry.db"));
    RegKey version = RegKey::create(hive, versionKeyPath("QMV", "3.1.0"));
    RegKey::create(hive, sessionKeyPath("QMV", "3.1.0", "Prod"));
    RegKey::create(hive, sessionKeyPath("QMV", "3.1.0", "Test"));
    EXPECT_EQ(currentSession(hive, "QMV", "3.1.0"), "");  // missing
    EXPECT_EQ(currentSession(hive, "QMV", "9.9.9"), "");  // no version key
    version.setExpandString("CurrentSession", " PROD ");
    // The text comes back as stored, with blanks and case kept; the match with Prod below ignores
    // both.
    EXPECT_EQ(currentSession(hive, "QMV", "3.1.0"), " PROD ");
    auto rows = listSessions(hive, "QMV", "3.1.0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].isDefault);
    EXPECT_FALSE(rows[1].isDefault);
    // Another type marks no session: one damaged value must not hide the version's sessions.
    version.setDword("CurrentSession", 1);
    EXPECT_EQ(currentSession(hive, "QMV", "3.1.0"), "");
    rows = listSessions(hive, "QMV", "3.1.0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].isDefault || rows[1].isDefault);
}

TEST(SessionCatalog, SessionNamesCompareTrimmedWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"Default", "default", true},
                 {" Default ", "DEFAULT", true},
                 {"Prod\t", "prod", true},
                 {"Prod", "Prod2", false},
                 // Latin-1 letters fold as the registry folds them.
                 {"M\xC3\xBCnchen", "M\xC3\x9CNCHEN", true},
                 {"", "", true}};
    for (const Case& c : cases) EXPECT_EQ(SameSessionName(c.a, c.b), c.same) << c.a << "|" << c.b;
}

TEST(SessionCatalog, ColumnsOfDamagedValuesShowTheDefaults) {
    // The address, port and comment have types their columns do not accept and show defaults; the
    // expandable string for the server is accepted.
    std::vector<reg::RegValue> values(4);
    values[0].name = "host_ip_addr";
    values[0].type = reg::regDword;
    values[0].data = {1, 0, 0, 0};
    values[1].name = "TCPIP_PORT";
    values[1].type = reg::regBinary;
    values[1].data = {1, 2};
    values[2].name = "Server";
    values[2].type = reg::regExpandSz;
    // These bytes carry no terminating NUL; the text is still read whole and then trimmed to "$Z".
    values[2].data = {' ', '$', 'Z', ' '};
    values[3].name = "Comment_Remarks";
    values[3].type = reg::regBinary;
    values[3].data = {'x'};
    SessionSummaryRow row = summarizeSession("S", values);
    EXPECT_EQ(row.address(), "0.0.0.0");
    EXPECT_EQ(row.port(), "1024");
    EXPECT_EQ(row.server(), "$Z");
    EXPECT_EQ(row.comment(), "");
    EXPECT_TRUE(isKnownClientProduct(" bastione "));
    EXPECT_FALSE(isKnownClientProduct("SetupDesk"));
}
