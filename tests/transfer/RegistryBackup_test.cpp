#include "transfer/RegistryBackup.h"

#include <gtest/gtest.h>

#include "platform/text/TextEncodings.h"
#include "support/TempDir.h"
#include "transfer/RegFileImport.h"

using zel::reg::Hive;
using zel::reg::RegKey;
namespace reg = zel::reg;

namespace {

const std::string kRoot = "\\Software\\Veltrane Systems Inc.";

std::string sessionPath(const std::string& name, const std::string& version = "3.1.0") {
    return kRoot + "\\QMV\\" + version + "\\Sessions\\" + name;
}

std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Every key and value below a key, names in their stored spelling, data as raw bytes: two hives
// dump the same exactly when a restore gave everything back.
std::string dump(const RegKey& key) {
    std::string out = "[" + key.path() + "]\n";
    for (const auto& v : key.values()) {
        out += "  <" + v.name + "> " + std::to_string(v.type) + " <" +
               std::string(v.data.begin(), v.data.end()) + ">\n";
    }
    for (const auto& name : key.subkeyNames()) out += dump(*key.openSubkey(name));
    return out;
}

class RegistryBackup : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.file("registry.db"));

    // Sessions with Cyrillic and CJK names and values of every type.
    void populate() {
        RegKey::create(hive, kRoot).setDword("ExportLogonInfo", 0);
        auto version = RegKey::create(hive, kRoot + "\\QMV\\3.1.0");
        version.setString("CurrentSession", "\xD0\xA1\xD0\xB5\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F");
        // Two Cyrillic names of the same length: a code page would make both "??????".
        auto a = RegKey::create(hive, sessionPath("\xD0\xA1\xD0\xB5\xD1\x81\xD1\x81"
                                                  "\xD0\xB8\xD1\x8F"));  // Сессия
        auto b = RegKey::create(hive, sessionPath("\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2"
                                                  "\xD0\xB5\xD1\x80"));  // Сервер
        auto cjk = RegKey::create(hive, sessionPath("\xE6\x9D\xB1\xE4\xBA\xAC Prod"));
        a.setString("Comment_Remarks", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB4 \"q\" C:\\dir\\");
        a.setDword("Max_Msg", 16384);
        a.setDword("TcpIp_Port", 0xFFFFFFFF);
        a.setString("User", "SUPER.SUPER");
        a.setString("Password", "0123456789ABCDEF01234567");
        a.setString("Lines", "first\r\nsecond\nthird\r");
        a.setString("Tabbed", "a\tb");
        a.setString("", "default \xE2\x82\xAC");
        a.setString("Empty", "");
        a.setString("\xD0\x98\xD0\xBC\xD1\x8F \xE5\x90\x8D", "\xE6\x97\xA5\xE6\x9C\xAC");
        a.setString("Odd \"name\" \\ with\r\nbreak", "x");
        a.setExpandString("Sound", "%WINDIR%\\\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA.wav");
        a.setMultiString("Systems", {"\\PROD", "\xE6\x97\xA5"});
        a.setMultiString("NoSystems", {});
        a.setBinary("TZI", std::vector<uint8_t>(172, 0x5A));
        a.setBinary("Nothing", {});
        a.setValue("BigEndian", reg::regDwordBigEndian, {0, 0, 0x40, 0});
        a.setValue("Link", reg::regLink, bytes("L\0i\0"));
        a.setValue("Q", reg::regQword, {1, 2, 3, 4, 5, 6, 7, 8});
        a.setValue("None", reg::regNone, {});
        a.setValue("Custom", 0x20, {0xFF, 0x00, 0x10});
        a.setValue("ShortDword", reg::regDword, {1, 2});
        a.setValue("Emoji \xF0\x9F\x98\x80", reg::regSz, bytes("\xF0\x9F\x98\x80"));
        // Zero characters inside text, as a hex(1)/hex(2) import leaves them, and a multi-string
        // without its final zero: kept and written back byte for byte.
        a.setValue("Nul", reg::regSz, bytes({"abc\0def", 7}));
        a.setValue("NulExpand", reg::regExpandSz, bytes({"%A%\0\xC3\xA9", 6}));
        a.setValue("ShortMulti", reg::regMultiSz, bytes({"a\0b\0", 4}));
        auto acls = a.createSubkey("DefaultACLs");
        acls.setString("SUPER.SUPER", "G-RWEP");
        acls.setString("\xD0\x90\xD0\xB4\xD0\xBC\xD0\xB8\xD0\xBD", "D-P");
        b.setString("Server", "$ZGW1");
        cjk.setString("Host_IP_Addr", "10.0.0.1");
        RegKey::create(hive, kRoot + "\\QMV\\4.0.0\\Sessions\\Other").setDword("MiXeD_CaSe", 1);
    }
};

TEST_F(RegistryBackup, IsUnicodeRegistryEditorText) {
    populate();
    auto backup = zel::buildBackupText(hive, kRoot + "\\QMV\\3.1.0");
    ASSERT_TRUE(backup);
    ASSERT_GE(backup->size(), 2u);
    EXPECT_EQ(backup->substr(0, 2), "\xFF\xFE");
    auto utf8 = zel::utf16leToUtf8(std::string_view(*backup).substr(2));
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, *zel::buildBackupTextUtf8(hive, kRoot + "\\QMV\\3.1.0"));
    const std::string& t = *utf8;
    EXPECT_EQ(t.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\"
                      "Veltrane Systems Inc.\\QMV\\3.1.0]\r\n",
                      0),
              0u);
    // Names as stored, the DWORD line not lower-cased, logon values included.
    for (const char* line : {
             "\"Max_Msg\"=dword:00004000\r\n",
             "\"TcpIp_Port\"=dword:ffffffff\r\n",
             "\"User\"=\"SUPER.SUPER\"\r\n",
             "\"Password\"=\"0123456789ABCDEF01234567\"\r\n",
             "\"Comment_Remarks\"=\"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB4 \\\"q\\\" C:\\\\dir\\\\\"\r\n",
             "@=\"default \xE2\x82\xAC\"\r\n",
             "\"Empty\"=\"\"\r\n",
             "\"Odd \\\"name\\\" \\\\ with\\r\\nbreak\"=\"x\"\r\n",
             // Text a line cannot hold goes as typed hex data (UTF-16LE with its terminator).
             "\"Tabbed\"=hex(1):61,00,09,00,62,00,00,00\r\n",
             "\"Nothing\"=hex:\r\n",
             "\"Custom\"=hex(20):ff,00,10\r\n",
             "\"ShortDword\"=hex(4):01,02\r\n",
             "\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n",
             "\"Nul\"=hex(1):61,00,62,00,63,00,00,00,64,00,65,00,66,00,00,00\r\n",
             "\"NulExpand\"=hex(2):25,00,41,00,25,00,00,00,e9,00,00,00\r\n",
             "\"ShortMulti\"=hex(7):61,00,00,00,62,00,00,00\r\n",
             "\"NoSystems\"=hex(7):00,00\r\n",
         }) {
        EXPECT_NE(t.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(t.find('\t'), std::string::npos);
    // No line break inside a line: every CR is followed by LF and every LF follows a CR.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            EXPECT_EQ(t[i + 1], '\n') << i;
        }
        if (t[i] == '\n') {
            EXPECT_EQ(t[i - 1], '\r') << i;
        }
    }
}

// The round trip: back up, empty the registry, import the backup, and every key and value is
// back bit for bit, in the same order, with the same spelling.
TEST_F(RegistryBackup, ImportRestoresTheTreeExactly) {
    populate();
    for (const std::string& scope : {kRoot + "\\QMV", kRoot + "\\QMV\\3.1.0"}) {
        SCOPED_TRACE(scope);
        const std::string before = dump(*RegKey::open(hive, scope));
        auto backup = zel::buildBackupText(hive, scope);
        ASSERT_TRUE(backup);

        auto restored = Hive::open(dir.file("restored" + std::to_string(scope.size()) + ".db"));
        zel::importRegFile(restored, *backup, false);
        auto key = RegKey::open(restored, scope);
        ASSERT_TRUE(key);
        EXPECT_EQ(dump(*key), before);

        // Restoring over the original changes nothing.
        EXPECT_TRUE(zel::importRegFile(hive, *backup, true).empty());
    }
}

// Progress counts the sessions written against the sessions below the key, counted first.
TEST_F(RegistryBackup, ReportsProgressBySession) {
    populate();
    for (const auto& [scope, total] : std::vector<std::pair<std::string, size_t>>{
             {kRoot + "\\QMV", 4u}, {kRoot + "\\QMV\\3.1.0", 3u}}) {
        std::vector<size_t> done;
        auto text = zel::buildBackupText(hive, scope, [&](size_t d, size_t t) {
            EXPECT_EQ(t, total) << scope;
            done.push_back(d);
        });
        ASSERT_TRUE(text);
        std::vector<size_t> expected(total);
        for (size_t i = 0; i < total; ++i) expected[i] = i + 1;
        EXPECT_EQ(done, expected) << scope;
        EXPECT_EQ(*text, *zel::buildBackupText(hive, scope)) << "the same text without progress";
    }
}

TEST_F(RegistryBackup, RefusesWhatNoKeyLineCanHold) {
    RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Bad\nName").setString("A", "b");
    try {
        zel::buildBackupText(hive, kRoot + "\\QMV");
        FAIL() << "a key name with a line break was written";
    } catch (const zel::BackupError& e) {
        EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(zel::buildBackupText(hive, kRoot + "\\KTL"));
}

}  // namespace
