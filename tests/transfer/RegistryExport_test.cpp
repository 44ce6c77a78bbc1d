/*
 * Checks the forms in which a session leaves the registry: REGEDIT4 text, a binary record block
 * and a .reg file on disk. The tests fill a session key in a temporary hive and compare the output
 * with literal text or bytes, so a change of format shows up here. A logon flag decides whether
 * User and Password go along, and a second flag controls the ACL section of the text. Later tests
 * cover replacing files, their permissions and the registry switch for logon values.
 */
#include "transfer/RegistryExport.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"
#include "transfer/RegFileImport.h"
#include "transfer/TZelExportLogon.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

using zeltest::readFile;

class RegistryExportTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    // Members are built in declaration order, so dir has to stay above hive, whose path comes from
    // it. The fixture then also lets go of the hive before the directory object is destroyed.
    std::shared_ptr<Hive> hive = Hive::open(dir.file("registry.db"));
    const std::string path = sessionKeyPath("QMV", "3.1.0", "Prod");
    const std::string keyLine =
        "[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod]\r\n";

    // Calling this again returns the same key with its values kept, which the ACL test relies on
    // after example().
    RegKey session() { return RegKey::create(hive, path); }
    // The session of the example: a comment, a DWORD and the two logon values.
    void example() {
        auto k = session();
        k.setString("Comment_Remarks", "Test system");
        k.setString("User", "SUPER.SUPER");
        k.setDword("Max_Msg", 16384);
        k.setString("Password", "0123456789ABCDEF01234567");
    }
    std::string text(bool logon, bool acls = true) {
        return buildSessionText(hive, logon, path, acls);
    }
};

}  // namespace

TEST_F(RegistryExportTest, ExampleSessionWithoutLogonValues) {
    example();
    // 16384 is 0x4000, written as eight hex digits. The name of a DWORD comes out in lower case,
    // while the names of string values keep their spelling.
    EXPECT_EQ(text(false), "REGEDIT4\r\n\r\n" + keyLine +
                               "\"Comment_Remarks\"=\"Test system\"\r\n"
                               "\"max_msg\"=dword:00004000\r\n");
    EXPECT_EQ(text(true), "REGEDIT4\r\n\r\n" + keyLine +
                              "\"Comment_Remarks\"=\"Test system\"\r\n"
                              "\"User\"=\"SUPER.SUPER\"\r\n"
                              "\"max_msg\"=dword:00004000\r\n"
                              "\"Password\"=\"0123456789ABCDEF01234567\"\r\n");
}

TEST_F(RegistryExportTest, ValueLinesByTypeNameAndContent) {
    struct Case {
        const char* what;
        std::function<void(RegKey&)> store;
        std::string line;  // "" = no line
    };
    // Logon names are matched without regard to case or surrounding blanks, but as whole names, so
    // UserName stays. Expand strings, multi-strings and binary data give no line in this form.
    const std::vector<Case> cases = {
        {"logon name in other case", [](RegKey& k) { k.setString("user", "x"); }, ""},
        {"logon name with blanks", [](RegKey& k) { k.setString(" Password ", "x"); }, ""},
        {"UserName is no logon value", [](RegKey& k) { k.setString("UserName", "x"); },
         "\"UserName\"=\"x\"\r\n"},
        {"dword zero", [](RegKey& k) { k.setDword("TraceLevel", 0); },
         "\"tracelevel\"=dword:00000000\r\n"},
        {"dword max", [](RegKey& k) { k.setDword("TcpIp_Port", 4294967295u); },
         "\"tcpip_port\"=dword:ffffffff\r\n"},
        {"dword name escaped then lower-cased", [](RegKey& k) { k.setDword("A\\\"B", 10); },
         "\"a\\\\\\\"b\"=dword:0000000a\r\n"},
        {"expand string", [](RegKey& k) { k.setExpandString("Path", "%TEMP%"); }, ""},
        {"multi string",
         [](RegKey& k) {
             k.setMultiString("List", {"a", "b"});
         },
         ""},
        {"binary",
         [](RegKey& k) {
             k.setBinary("TZI", {1, 2, 3});
         },
         ""},
        // A REG_DWORD of another length than four bytes goes as it stands, in lower case.
        {"dword of 3 bytes",
         [](RegKey& k) {
             // The 4 in hex(4) is the type number of REG_DWORD. Three bytes cannot fill the eight
             // digits of a dword: line, so they are listed one by one in stored order.
             k.setValue("Odd", reg::regDword, {1, 2, 0xAB});
         },
         "\"odd\"=hex(4):01,02,ab\r\n"},
        {"dword of no bytes", [](RegKey& k) { k.setValue("None", reg::regDword, {}); },
         "\"none\"=hex(4):\r\n"},
        {"dword of 8 bytes",
         [](RegKey& k) { k.setValue("Q", reg::regDword, {1, 2, 3, 4, 5, 6, 7, 8}); },
         "\"q\"=hex(4):01,02,03,04,05,06,07,08\r\n"},
        {"default value", [](RegKey& k) { k.setString("", "dflt"); }, "@=\"dflt\"\r\n"},
        {"path with backslashes",
         [](RegKey& k) { k.setString("Snd", "C:\\Sounds\\1-01-Horn.wav"); },
         "\"Snd\"=\"C:\\\\Sounds\\\\1-01-Horn.wav\"\r\n"},
        {"quotes", [](RegKey& k) { k.setString("Q\"n", "say \"hi\""); },
         "\"Q\\\"n\"=\"say \\\"hi\\\"\"\r\n"},
        // Text a quoted line cannot carry goes as hex(1), every character and a terminator.
        {"data with a NUL",
         [](RegKey& k) {
             // The hive holds string data without a terminator, so these four bytes become five in
             // the line: 61,62,00,63 and a closing 00. Characters are single ANSI bytes, which is
             // why é below is just e9.
             k.setValue("Nul", reg::regSz, {'a', 'b', 0, 'c'});
         },
         "\"Nul\"=hex(1):61,62,00,63,00\r\n"},
        {"data with a line break",
         [](RegKey& k) { k.setString("", "a\r\n\xC3\xA9"); },
         "@=hex(1):61,0d,0a,e9,00\r\n"},
        {"Windows-1252 text",
         [](RegKey& k) { k.setString("Gr\xC3\xBC\xC3\x9F", "5 \xE2\x82\xAC"); },
         "\"Gr\xFC\xDF\"=\"5 \x80\"\r\n"},
        {"characters 1252 cannot hold",
         [](RegKey& k) { k.setString("Name", "\xE6\x97\xA5\xE6\x9C\xAC x \xF0\x9F\x98\x80"); },
         "\"Name\"=\"?? x ?\"\r\n"},
    };
    for (const auto& c : cases) {
        // Each case needs an empty session, or values stored by earlier cases would show up as
        // extra lines.
        hive->deleteTree(path);
        auto k = session();
        c.store(k);
        EXPECT_EQ(text(false), "REGEDIT4\r\n\r\n" + keyLine + c.line) << c.what;
    }
}

// What the export writes, an import gives back: text with zero characters or line breaks too.
TEST_F(RegistryExportTest, ImportGivesBackEveryCharacter) {
    auto k = session();
    // The fourth text is é with two zeros of its own. The export adds one zero as terminator and
    // the import must take off just that one, so both of the text's zeros survive. The last text
    // needs no hex and goes as a quoted line.
    const std::vector<std::vector<uint8_t>> texts = {
        {'a', 'b', 0, 'c'}, {'x', '\r', '\n', 'y', '\n'}, {0}, {0xC3, 0xA9, 0, 0}, {'p', 'l', 'a', 'i', 'n'}};
    for (size_t i = 0; i < texts.size(); ++i)
        k.setValue("T" + std::to_string(i), reg::regSz, texts[i]);
    const std::string exported = text(true);
    auto other = Hive::open(dir.file("other.db"));
    importRegFile(other, exported, false);
    auto copy = RegKey::open(other, path);
    ASSERT_TRUE(copy);
    for (size_t i = 0; i < texts.size(); ++i) {
        auto v = copy->value("T" + std::to_string(i));
        ASSERT_TRUE(v) << i;
        EXPECT_EQ(v->type, reg::regSz) << i;
        EXPECT_EQ(v->data, texts[i]) << i;
    }
}

TEST_F(RegistryExportTest, EmptyAndMissingSessionGiveHeaderAndKeyLine) {
    EXPECT_EQ(text(true), "REGEDIT4\r\n\r\n" + keyLine);  // missing key: nothing is created
    // This has to run before session(), which creates the key. After that call the key exists
    // without values, and the text must still be the same.
    EXPECT_FALSE(hive->keyExists(path));
    session();
    EXPECT_EQ(text(true), "REGEDIT4\r\n\r\n" + keyLine);
}

TEST_F(RegistryExportTest, AclSectionOnlyFromSessionData) {
    example();
    auto acls = session().createSubkey("defaultacls");  // found without regard to case
    acls.setString("SUPER.SUPER", "G-RWEP");
    acls.setString("\\SYS.OPER", "D-P");
    const std::string withAcls = text(false, true);
    // The heading reads DefaultACLs although the subkey was created in lower case. An empty line
    // separates the sections, and the backslash in the user id is doubled.
    EXPECT_EQ(withAcls, "REGEDIT4\r\n\r\n" + keyLine +
                            "\"Comment_Remarks\"=\"Test system\"\r\n"
                            "\"max_msg\"=dword:00004000\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Veltrane Systems "
                            "Inc.\\QMV\\3.1.0\\Sessions\\Prod\\DefaultACLs]\r\n"
                            "\"SUPER.SUPER\"=\"G-RWEP\"\r\n"
                            "\"\\\\SYS.OPER\"=\"D-P\"\r\n");
    auto block = buildSessionData(hive, false, path, SessionDataForm::text);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->flags(), ole::gmemMoveable | ole::gmemZeroInit | ole::gmemDdeShare);
    // The extra byte is the closing zero, so the text is compared only up to end() - 1 and the
    // last byte is checked apart.
    ASSERT_EQ(block->size(), withAcls.size() + 1);
    EXPECT_EQ(std::string(block->bytes().begin(), block->bytes().end() - 1), withAcls);
    EXPECT_EQ(block->bytes().back(), 0);

    exportSessionFile(hive, false, "QMV", "3.1.0", dir.file("Prod.reg"), "Prod");
    EXPECT_EQ(readFile(dir.file("Prod.reg")), text(false, false));
    // The comparison above takes its expected text from the same builder, so this looks for the
    // heading itself.
    EXPECT_EQ(readFile(dir.file("Prod.reg")).find("DefaultACLs"), std::string::npos);
}

TEST_F(RegistryExportTest, RecordBlockLayout) {
    auto k = session();
    k.setString("Ab", "xy");
    k.setDword("N", 0x01020304);
    k.setString("User", "u");
    k.createSubkey("DefaultACLs").setBinary("B", {0xFF});
    // The counts are for session values and ACL values; User is left out of the first. A record
    // holds the name length without its zero, the name, a zero, the type, the data length, the
    // data and a closing zero. The length 3 for xy includes the string's terminator, hence the two
    // zeros after it.
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0, 1,   0,   0, 0,                                          // counts
        2, 0, 0, 0, 'A', 'b', 0, 1, 0, 0, 0, 3, 0, 0, 0,    'x', 'y', 0, 0,  // "Ab" REG_SZ "xy\0"
        1, 0, 0, 0, 'N', 0,   4, 0, 0, 0, 4, 0, 0, 0, 4,    3,   2,   1, 0,  // "N" REG_DWORD
        1, 0, 0, 0, 'B', 0,   3, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0,               // ACL "B" REG_BINARY
    };
    EXPECT_EQ(buildSessionRecordBlock(hive, false, path), expected);
    auto block = buildSessionData(hive, false, path, SessionDataForm::record);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->bytes(), expected);
    EXPECT_EQ(buildSessionRecordBlock(hive, false, path + "x"),
              std::vector<uint8_t>(8, 0));  // missing session: two zero counts
}

TEST_F(RegistryExportTest, TwelveValuesWithoutLogonGiveTenRecords) {
    auto k = session();
    for (int i = 0; i < 10; ++i) k.setString("V" + std::to_string(i), "x");
    k.setString("User", "u");
    k.setString("Password", "p");
    k.setExpandString("V0", "%x%");  // keeps its place, other type: still a record
    auto block = buildSessionRecordBlock(hive, false, path);
    // Ten V values, User and Password make twelve, as storing V0 again replaces it. Both counts
    // are little-endian and below 256, so their low bytes, 0 and 4, are enough to check.
    EXPECT_EQ(block[0], 10);
    EXPECT_EQ(block[4], 0);
    EXPECT_EQ(buildSessionRecordBlock(hive, true, path)[0], 12);
}

TEST_F(RegistryExportTest, FileReplacedWholeOrNotAtAll) {
    example();
    const std::string file = dir.file("Prod.reg");
    std::ofstream(file) << "earlier content";
    exportSessionFile(hive, false, "QMV", "3.1.0", file, "Prod");
    EXPECT_EQ(readFile(file), text(false, false));  // replaced, no BOM, nothing after CR LF

    const std::string missing = dir.file("no/such/folder/Prod.reg");
    try {
        exportSessionFile(hive, false, "QMV", "3.1.0", missing, "Prod");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing);
    }

    // A write that fails half-way (file size limit): the error comes, the old file stays whole.
    std::ofstream(file) << "keep me";
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, so the handler may come back only after the
    // limit is lifted.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Sixteen bytes hold the 12-byte header but not the key line, so the export fails while
    // writing. Lowering only the soft limit allows it to be raised again afterwards.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
        exportSessionFile(hive, false, "QMV", "3.1.0", file, "Prod");
        // Not FAIL, which would return from the test at once and leave the lowered limit and the
        // ignored signal in force for later tests.
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file " + file);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readFile(file), "keep me");
    // Permissions: a file that carries logon values is 0600, also where it replaces another;
    // otherwise a replaced file keeps its own and a new one gets the usual ones.
    auto mode = [](const std::string& f) {
        struct stat st {};
        ::stat(f.c_str(), &st);
        return st.st_mode & 0777;
    };
    ::chmod(file.c_str(), 0640);
    exportSessionFile(hive, false, "QMV", "3.1.0", file, "Prod");
    EXPECT_EQ(mode(file), 0640u);
    exportSessionFile(hive, true, "QMV", "3.1.0", file, "Prod");
    EXPECT_EQ(mode(file), 0600u);
    // New files get 0666 less the umask, so a fixed mask of 022 gives 0644 whatever the
    // environment has set. The old mask is put back after both exports.
    const mode_t mask = ::umask(022);
    exportSessionFile(hive, false, "QMV", "3.1.0", dir.file("plain.reg"), "Prod");
    exportSessionFile(hive, true, "QMV", "3.1.0", dir.file("logon.reg"), "Prod");
    ::umask(mask);
    EXPECT_EQ(mode(dir.file("plain.reg")), 0644u);
    EXPECT_EQ(mode(dir.file("logon.reg")), 0600u);
    // No temporary file is left behind anywhere.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(RegistryExportTest, ExportLogonInfoFlag) {
    auto root = RegKey::create(hive, kMakerRootKey);
    // With nothing stored the answer must be false, so logon values are not exported by default.
    EXPECT_FALSE(TZelExportLogon::readExportLogonInfo(hive));
    root.setString("ExportLogonInfo", "1");
    EXPECT_FALSE(TZelExportLogon::readExportLogonInfo(hive));  // not a DWORD
    root.setDword("ExportLogonInfo", 0);
    EXPECT_FALSE(TZelExportLogon::readExportLogonInfo(hive));
    // Uses 2 to show that the flag is on for a nonzero DWORD other than 1.
    root.setDword("ExportLogonInfo", 2);
    EXPECT_TRUE(TZelExportLogon::readExportLogonInfo(hive));
}

