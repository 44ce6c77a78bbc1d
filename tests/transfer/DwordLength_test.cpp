// A REG_DWORD whose data is not four bytes long, as the Windows registry editor stores hex(4)
// data of 0 or 8 bytes: imported as it stands, exported and backed up as hex(4) data that gives
// it back, and read by the session readers as a missing value. Runs on both registry backends.
#include <gtest/gtest.h>

#include "store/SessionCatalog.h"
#include "store/TIni.h"
#include "store/TSessionRecord.h"
#include "support/TempDir.h"
#include "transfer/RegFileImport.h"
#include "transfer/RegistryBackup.h"
#include "transfer/RegistryExport.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

const std::string kVersion = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";
// The DWORD values of a session, each read with its default when missing.
const char* const kDwords[] = {"TcpIp_Port", "Timeout",    "TraceLevel",
                               "Max_Msg",    "Max_Packet", "HeartBeat"};

std::string sessionFile(const std::string& hexList) {
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER" + kSessions + "\\Odd]\r\n";
    for (const char* name : kDwords)
        text += "\"" + std::string(name) + "\"=hex(4):" + hexList + "\r\n";
    text += "\"Four\"=hex(4):00,04,00,00\r\n";
    return text;
}

zel::TSessionRecord readRecord(const std::shared_ptr<Hive>& hive, const std::string& session) {
    zel::TIni ini{hive};
    zel::TIni settings{hive};
    EXPECT_TRUE(ini.OpenKey(kSessions, true));
    EXPECT_TRUE(settings.OpenKey(kSessions, true));
    zel::TReadOptions options;
    options.programFolder = "/opt/zel/";
    return zel::readSession(ini, settings, session, options);
}

TEST(DwordLength, KeptAsItStandsExportedAsHexAndReadAsMissing) {
    const struct {
        std::string hexList;
        std::vector<uint8_t> data;
    } cases[] = {
        {"", {}},
        {"61", {0x61}},
        {"61,00,00", {0x61, 0, 0}},
        {"01,02,03,04,05,06,07,08", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("hex(4):" + c.hexList);
        zeltest::TempDir dir;
        auto hive = Hive::open(dir.hive("hive.db"));
        zel::importRegFile(hive, sessionFile(c.hexList), false);
        // Every DWORD of the session as the file gave it.
        auto expectOdd = [&](const std::shared_ptr<Hive>& in) {
            auto odd = RegKey::open(in, kSessions + "\\Odd");
            ASSERT_TRUE(odd);
            for (const char* name : kDwords) {
                auto v = odd->value(name);
                ASSERT_TRUE(v) << name;
                EXPECT_EQ(v->type, zel::reg::regDword) << name;
                EXPECT_EQ(v->data, c.data) << name;
            }
        };
        expectOdd(hive);

        // The session's registry text and the backup carry it as hex(4) data; a four-byte DWORD
        // keeps its dword: line.
        const std::string text = zel::buildSessionText(hive, true, kSessions + "\\Odd", false);
        EXPECT_NE(text.find("\"tcpip_port\"=hex(4):" + c.hexList + "\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("\"four\"=dword:00000400\r\n"), std::string::npos) << text;
        const auto backupUtf8 = zel::buildBackupTextUtf8(hive, kVersion);
        ASSERT_TRUE(backupUtf8);
        EXPECT_NE(backupUtf8->find("\"TcpIp_Port\"=hex(4):" + c.hexList + "\r\n"),
                  std::string::npos)
            << *backupUtf8;
        EXPECT_NE(backupUtf8->find("\"Four\"=dword:00000400\r\n"), std::string::npos);

        // Both restore the value as it was.
        const auto backup = zel::buildBackupText(hive, kVersion);
        ASSERT_TRUE(backup);
        for (const std::string& restoredText : {text, *backup}) {
            auto restored = Hive::open(dir.hive("restored.db"));
            zel::importRegFile(restored, restoredText, false);
            expectOdd(restored);
            restored->deleteTree(kSessions);
        }

        // The readers take such a value for a missing one: the session reads as one without
        // these values, and the list shows the default port.
        RegKey::create(hive, kSessions + "\\Plain");
        EXPECT_EQ(readRecord(hive, "Odd"), readRecord(hive, "Plain"));
        auto rows = zel::listSessions(hive, "QMV", "3.1.0");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].name, "Odd");
        EXPECT_EQ(rows[0].port(), "1024");
    }
}

}  // namespace
