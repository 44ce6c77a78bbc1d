/*
 * Runs the list and export commands on a test registry and checks their exit status, output and
 * error text. The tests write keys directly through Hive and RegKey and then call run() on the
 * same registry, so what a command prints can be held against known values or against
 * buildSessionText. Status 0 means success, 1 a name that is invalid or not found, a search
 * without a match or a file that cannot be written, and 2 a wrong command line. The round trip
 * goes furthest: export, import into an empty registry, export again, compare the bytes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "cli/Commands.h"
#include "platform/registry/Registry.h"
#include "support/ZelsessionFixture.h"
#include "transfer/RegistryExport.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

using Outcome = zeltest::CliOutcome;

class ListExport : public zeltest::ZelsessionFixture {
  protected:
    // Two versions with sessions of every value type, odd characters and an ACL template.
    void populate(uint32_t exportLogon) {
        // The hive and the keys made from it are locals, so populate lets go of them before the
        // test runs its next command.
        auto hive = Hive::open(registry);
        const std::string root(zel::kMakerRootKey);
        RegKey::create(hive, root).setDword("ExportLogonInfo", exportLogon);
        // A product key with a version but no session: `list` is expected to print QMV alone, so
        // this key must stay out of the listing.
        RegKey::create(hive, root + "\\SetupDesk\\3.1.0");
        RegKey::create(hive, root + "\\QMV\\3.1.0").setString("CurrentSession", "Prod");
        auto prod = RegKey::create(hive, zel::sessionKeyPath("QMV", "3.1.0", "Prod"));
        // The listing has to show this address without the blanks around it, while a product
        // backup has to bring it back with them.
        prod.setString("Host_IP_Addr", " 10.1.2.3 ");
        prod.setDword("TcpIp_Port", 3000);
        prod.setString("User", "SUPER.SUPER");
        prod.setString("Password", "0123456789ABCDEF01234567");
        prod.setString("Comment_Remarks",
                       "Gr\xC3\xBC\xC3\x9F \"quoted\" C:\\dir\\ 100\xE2\x82\xAC");
        prod.setString("Server", "$ZEL");
        // Binary here, expandable and multi-string below: the round trip test reads these types
        // back from the copy that a product backup made.
        prod.setBinary("TZI", std::vector<uint8_t>(172, 0x5A));
        prod.setExpandString("Sound", "%WINDIR%\\Media\\ding.wav");
        prod.setMultiString("Systems", {"\\PROD", "\\DEV"});
        prod.setString("", "default value");
        auto acls = prod.createSubkey("DefaultACLs");
        acls.setString("SUPER.SUPER", "G-RWEP");
        acls.setString("255,255", "D-P");
        auto test = RegKey::create(hive, zel::sessionKeyPath("QMV", "3.1.0", "Test system"));
        test.setDword("Max_Msg", 16384);
        RegKey::create(hive, zel::sessionKeyPath("QMV", "4.0.0", "Other")).setString("A", "b");
    }
};

}  // namespace

TEST_F(ListExport, ListsLikeTheExplorer) {
    EXPECT_EQ(run({"list"}).out, "");  // no registry yet: nothing, and nothing created
    EXPECT_FALSE(std::filesystem::exists(registry));
    populate(0);
    EXPECT_EQ(run({"list"}).out, "QMV\n");
    // The product is stored as QMV: names on the command line match whatever their case.
    EXPECT_EQ(run({"list", "qmv"}).out, "3.1.0\n4.0.0\n");
    Outcome s = run({"list", "QMV", "3.1.0"});
    EXPECT_EQ(s.status, 0);
    // Columns are parted by tabs: marker, name, address, port, server, comment. The star marks
    // Prod because populate made it the CurrentSession of 3.1.0; other rows start with a blank.
    // Test system has neither server nor comment, and its row still ends in two tabs, so the
    // number of columns stays the same.
    EXPECT_EQ(s.out,
              "*\tProd\t10.1.2.3\t3000\t$ZEL\tGr\xC3\xBC\xC3\x9F \"quoted\" C:\\dir\\ "
              "100\xE2\x82\xAC\n"
              " \tTest system\t0.0.0.0\t1024\t\t\n");
    EXPECT_EQ(run({"list", "KTL"}).status, 1);
    EXPECT_EQ(run({"list", "QMV", "9.9.9"}).status, 1);
    // A product and version joined by a backslash are one unknown name, not a path, hence status
    // 1. Three names are more than the command takes, hence status 2 in the next check.
    EXPECT_EQ(run({"list", "QMV\\3.1.0"}).status, 1);
    EXPECT_EQ(run({"list", "a", "b", "c"}).status, 2);
    EXPECT_EQ(run({"list", "--bogus"}).status, 2);
    EXPECT_EQ(run({"list", "--help"}).status, 0);
    EXPECT_NE(run({"--help"}).out.find("zelsession list [PRODUCT [VERSION]]"), std::string::npos);
}

TEST_F(ListExport, FindsSessionsOverEveryProductAndVersion) {
    Outcome none = run({"list", "--find", "prod"});
    EXPECT_EQ(none.status, 1) << "no registry: nothing matches";
    EXPECT_FALSE(std::filesystem::exists(registry));
    populate(0);
    {
        auto hive = Hive::open(registry);
        // The name Reports does not contain "prod", only the comment does, so a hit for "PROD"
        // proves that comments are searched. With no port of its own the session is also found by
        // 1024.
        auto ktl = RegKey::create(hive, zel::sessionKeyPath("KTL", "1.0.0", "Reports"));
        ktl.setString("Comment_Remarks", "prod mirror");
    }
    struct Case {
        zel::cli::Args args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"list", "--find", "PROD"}, 0, "KTL\t1.0.0\tReports\nQMV\t3.1.0\tProd\n"},
        {{"list", "--find", "10.1.2"}, 0, "QMV\t3.1.0\tProd\n"},  // address
        {{"list", "--find", "1024"},
         0,
         "KTL\t1.0.0\tReports\nQMV\t3.1.0\tTest system\n"
         "QMV\t4.0.0\tOther\n"},                                              // the default port
        {{"list", "--find", "$zel"}, 0, "QMV\t3.1.0\tProd\n"},                // server
        {{"list", "--find", "GR\xC3\x9C\xC3\x9F"}, 0, "QMV\t3.1.0\tProd\n"},  // comment
        {{"list", "qmv", "--find", "prod"}, 0, "QMV\t3.1.0\tProd\n"},         // one product
        {{"list", "--find", "1024", "QMV", "4.0.0"}, 0, "QMV\t4.0.0\tOther\n"},
        {{"list", "--find", "nowhere"}, 1, ""},
        {{"list", "--find", "prod", "VISTRA"}, 1, ""},
        {{"list", "--find", "prod", "QMV", "9.9.9"}, 1, ""},
        {{"list", "--find"}, 2, ""},
        {{"list", "--find", ""}, 2, ""},
        {{"list", "--find", "a", "--find", "b"}, 2, ""},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[2];
        // Error text and failure go together: a failing run must say something, a successful one
        // must keep quiet.
        EXPECT_EQ(r.err.empty(), c.status == 0) << c.args[2];
    }
    EXPECT_EQ(run({"list", "--find", "nowhere"}).err,
              "zelsession list: no session matches \"nowhere\"\n");
}

TEST_F(ListExport, ExportsOneSessionAsTheExportCommandDoes) {
    populate(0);
    auto hive = Hive::open(registry);
    const std::string path = zel::sessionKeyPath("QMV", "3.1.0", "Prod");
    Outcome plain = run({"export", "qmv", "3.1.0", "PROD"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The names were typed in another case than they are stored, yet the output must equal the
    // text built from the stored path.
    EXPECT_EQ(plain.out, zel::buildSessionText(hive, false, path, false));
    // Without --acls the ACL template stays out, and with ExportLogonInfo at 0 the logon values do
    // too.
    EXPECT_EQ(plain.out.find("SUPER.SUPER\"=\"G"), std::string::npos);
    EXPECT_EQ(plain.out.find("\"User\""), std::string::npos);
    Outcome withAcls = run({"export", "QMV", "3.1.0", "Prod", "--acls"});
    EXPECT_EQ(withAcls.out, zel::buildSessionText(hive, false, path, true));
    EXPECT_EQ(run({"export", "QMV", "3.1.0", "Prod", "-o", dir.file("Prod.reg")}).status, 0);
    EXPECT_EQ(readFile(dir.file("Prod.reg")), plain.out);

    Outcome missing = run({"export", "QMV", "3.1.0", "Nope"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no session Nope"), std::string::npos);
    // The names are right but the folder is missing, so this is a failure at work (1) and not a
    // wrong command line (2).
    EXPECT_EQ(run({"export", "QMV", "3.1.0", "Prod", "-o", dir.file("no/dir/x.reg")}).status, 1);
    // Among these, a product export with --acls: the option goes with a single session only. Two
    // names with neither -o nor a session are refused as well.
    for (const zel::cli::Args& wrong :
         std::vector<zel::cli::Args>{{"export"},
                                     {"export", "QMV", "3.1.0"},
                                     {"export", "QMV", "-o", "x", "--acls"},
                                     {"export", "a", "b", "c", "d"},
                                     {"export", "QMV", "3.1.0", "Prod", "-o"},
                                     {"export", "QMV", "3.1.0", "Prod", "--zip"}})
        EXPECT_EQ(run(wrong).status, 2) << wrong.size();
}

// The same faults as summary refuses, in the same words: a blank name names no key.
TEST_F(ListExport, ExportRefusesWhatIsMissing) {
    populate(0);
    const std::pair<zel::cli::Args, std::string> cases[] = {
        {{"export", "QMV", "3.1.0", " "}, "zelsession export: invalid name \" \"\n"},
        {{"export", "QMV", "3.1.0", "a\\b"}, "zelsession export: invalid name \"a\\b\"\n"},
        {{"export", "QMV", "9.9", "Prod"}, "zelsession export: no version 9.9\n"},
        {{"export", "NOPE", "-o", dir.file("x.reg")}, "zelsession export: no product NOPE\n"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 1) << message;
        EXPECT_EQ(o.err, message);
        EXPECT_EQ(o.out, "");
    }
    // The last case named an output file for an unknown product; the refusal must come before the
    // file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.reg")));
}

TEST_F(ListExport, BackupRoundTripGivesTheSameBytes) {
    for (uint32_t logon : {0u, 1u}) {
        // Each pass starts from a new registry, so nothing written under the other ExportLogonInfo
        // setting is left in it.
        std::filesystem::remove(registry);
        populate(logon);
        const std::string first = dir.file("first.reg"), second = dir.file("second.reg");
        for (const zel::cli::Args& scope :
             std::vector<zel::cli::Args>{{"QMV"}, {"QMV", "3.1.0"}, {"QMV", "3.1.0", "Prod"}}) {
            // The previous pass left the commands pointed at its empty registry; this turns them
            // back to the source.
            use(registry);
            zel::cli::Args args{"export"};
            args.insert(args.end(), scope.begin(), scope.end());
            if (scope.size() == 3) args.push_back("--acls");
            // The output file goes last on purpose of the second export, which reuses these
            // arguments and replaces only the final one.
            args.insert(args.end(), {"-o", first});
            Outcome a = run(args);
            ASSERT_EQ(a.status, 0) << a.err;
            // A backup holds every value; a session export the logon values only when allowed.
            const bool backup = scope.size() < 3;
            const std::string written = readFile(first);
            // A backup is UTF-16 little-endian, a session export plain text. The six characters of
            // "User" with its quotes take 12 bytes, and the length is given because the zero bytes
            // would otherwise end the string early.
            const std::string user =
                backup ? std::string("\"\0U\0s\0e\0r\0\"\0", 12) : std::string("\"User\"");
            EXPECT_EQ(written.find(user) != std::string::npos, backup || logon == 1);

            // The name is made of the scope's size and the logon flag: empty-10.db, read again
            // below, is the product backup taken with the flag at 0.
            const std::string empty =
                dir.file("empty-" + std::to_string(scope.size()) + std::to_string(logon) + ".db");
            use(empty);
            Outcome imported = run({"import", first});
            ASSERT_EQ(imported.status, 0) << imported.err;
            // The copy carries no ExportLogonInfo: the second export uses the flag of the first.
            if (logon) {
                auto h = Hive::open(empty);
                RegKey::create(h, zel::kMakerRootKey).setDword("ExportLogonInfo", 1);
            }
            args[args.size() - 1] = second;
            Outcome b = run(args);
            ASSERT_EQ(b.status, 0) << b.err;
            EXPECT_EQ(readFile(second), readFile(first)) << scope.size() << " " << logon;
        }
    }
    // The backup restores what the session text leaves out (binary, expandable, multi-string).
    use(dir.file("empty-10.db"));
    auto restored = Hive::open(dir.file("empty-10.db"));
    auto prod = RegKey::open(restored, zel::sessionKeyPath("QMV", "3.1.0", "Prod"));
    ASSERT_TRUE(prod);
    // The source was last filled with the flag at 1, but the session itself is written alike in
    // both passes, so it still serves for comparison.
    auto original = RegKey::open(Hive::open(registry), zel::sessionKeyPath("QMV", "3.1.0", "Prod"));
    for (const char* name : {"TZI", "Sound", "Systems", "Host_IP_Addr", "TcpIp_Port", ""}) {
        auto v = prod->value(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, original->value(name)->type) << name;
        EXPECT_EQ(v->data, original->value(name)->data) << name;
    }
}

TEST_F(ListExport, BackupIsPrivateEvenWhereItReplacesAnOpenFile) {
    populate(0);
    const std::string file = write("backup.reg", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    Outcome r = run({"export", "QMV", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file existed with mode 0644 before the export, so 0600 shows that the old permissions
    // are not kept when it is replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string written = readFile(file);
    // Searching backwards from position 0 tests the beginning only: the file must open with the
    // UTF-16 little-endian byte order mark.
    EXPECT_EQ(written.rfind("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0", 0), 0u);
    // The scrambled password goes into the backup whatever ExportLogonInfo says.
    EXPECT_NE(written.find(std::string("\"\0P\0a\0s\0s\0w\0o\0r\0d\0\"\0", 20)), std::string::npos);
}
