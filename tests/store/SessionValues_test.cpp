/*
 * Checks the table of session values, the look-ups on it and the session written from it. The
 * table tests work in memory; the store test writes a new session into a hive and compares it,
 * entry by entry, with the table rows marked for new sessions. A value's kind governs both the
 * form of its default text and the registry type it is stored under, so a changed row can fail
 * more than one test.
 */
#include "store/SessionValues.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/StoreFixture.h"
#include "support/RegistryOrder.h"

using namespace zel;

namespace {

TEST(SessionValues, TableIsConsistent) {
    std::set<std::string> names;
    for (const TSessionValue& v : SessionValues()) {
        // Names are folded before they are inserted because the registry ignores case: two entries
        // differing only in case would name the same stored value.
        EXPECT_TRUE(names.insert(reg::foldName(v.name)).second) << "twice: " << v.name;
        if (v.kind == TValueKind::number || v.kind == TValueKind::dword) {
            for (char c : v.defaultValue) {
                EXPECT_TRUE(c >= '0' && c <= '9') << v.name;
            }
        }
        if (v.kind == TValueKind::flag) {
            EXPECT_TRUE(v.defaultValue == "0" || v.defaultValue == "1") << v.name;
        }
    }
    // The DWORD values of a session are exactly these six.
    std::set<std::string> dwords;
    for (const TSessionValue& v : SessionValues())
        if (v.kind == TValueKind::dword) dwords.insert(std::string(v.name));
    EXPECT_EQ(dwords, (std::set<std::string>{"TcpIp_Port", "Timeout", "TraceLevel", "Max_Msg",
                                             "Max_Packet", "HeartBeat"}));
}

TEST(SessionValues, LookUps) {
    EXPECT_EQ(SessionDefaultText("host_ip_addr"), "0.0.0.0");
    EXPECT_EQ(SessionDefaultNumber("TcpIp_Port"), 1024);
    EXPECT_EQ(SessionDefaultNumber("Timeout"), 1800000);
    // SmtpTimeout is not among the six DWORD values, so the number look-up is not limited to that
    // kind.
    EXPECT_EQ(SessionDefaultNumber("SmtpTimeout"), 180000);
    EXPECT_TRUE(SessionDefaultFlag("SafeguardLookupEntry"));
    EXPECT_FALSE(SessionDefaultFlag("PasswordStored"));
    EXPECT_EQ(SessionDefaultText("Transport"), "MAPI");
    // For an unknown name SessionValue throws while FindSessionValue returns null, so a caller
    // unsure of the name needs the second.
    EXPECT_THROW(SessionValue("NoSuchValue"), std::out_of_range);
    EXPECT_EQ(FindSessionValue("NoSuchValue"), nullptr);
    std::set<std::string> logon;
    for (const TSessionValue& v : SessionValues())
        if (v.logon) logon.insert(std::string(v.name));
    EXPECT_EQ(logon, (std::set<std::string>{"Password", "User"}));
    // Asking for a text value as a number or a flag throws instead of quietly giving 0 or false.
    EXPECT_THROW(SessionDefaultNumber("Server"), std::out_of_range);
    EXPECT_THROW(SessionDefaultFlag("Server"), std::out_of_range);
}

TEST(SessionValues, SoundDefaultsLieBelowTheProgramFolder) {
    ASSERT_EQ(SoundEvents().size(), 8u);
    const TSoundEventInfo& ci = SoundEvents()[0];
    EXPECT_EQ(ci.flagName, "Snd CI");
    // The folder may end with a separator or not, and the result follows the style of the folder:
    // backslashes for "C:\Zel\", slashes for "/opt/zel".
    EXPECT_EQ(DefaultSoundFile(ci, "/opt/zel/"), "/opt/zel/Sounds/1-01-Horn.wav");
    EXPECT_EQ(DefaultSoundFile(ci, "/opt/zel"), "/opt/zel/Sounds/1-01-Horn.wav");
    EXPECT_EQ(DefaultSoundFile(ci, "C:\\Zel\\"), "C:\\Zel\\Sounds\\1-01-Horn.wav");
    // The table and the sound list both hold this default, and the two must stay equal; index 7 is
    // the last of the eight events.
    EXPECT_EQ(SessionValue("Snd LT Play").defaultValue, SoundEvents()[7].defaultFile);
    EXPECT_TRUE(SessionValue("Snd LT Play").relativeToProgram);
}

class SessionValuesStoreTest : public zeltest::StoreTest {};

TEST_F(SessionValuesStoreTest, NewSessionHoldsTheTableDefaultsInOrder) {
    TRegIniFile ini(hive, "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions");
    ASSERT_TRUE(InitSessionDefaults(ini, "New"));
    auto key =
        reg::RegKey::open(hive, "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\New");
    ASSERT_TRUE(key);
    // Both lists go through the same ordering helper, so that entry i of one can be compared with
    // entry i of the other.
    std::vector<reg::RegValue> stored = zeltest::inComparableOrder(
        *hive, key->values(), [](const reg::RegValue& v) { return v.name; });
    std::vector<const TSessionValue*> expected;
    for (const TSessionValue& v : SessionValues())
        if (v.newSession) expected.push_back(&v);
    expected = zeltest::inComparableOrder(*hive, expected,
                                          [](const TSessionValue* v) { return std::string(v->name); });
    // The fixed count is needed beside the comparison: if a row lost its newSession mark, both
    // lists could shrink together and still agree.
    ASSERT_EQ(stored.size(), 14u);
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].name, expected[i]->name);
        if (expected[i]->kind == TValueKind::dword) {
            EXPECT_EQ(stored[i].type, reg::regDword);
            // If the data cannot be read as a DWORD, 99 takes its place and mismatches any default
            // other than 99.
            EXPECT_EQ(int64_t(stored[i].dword().value_or(99)),
                      SessionDefaultNumber(expected[i]->name));
        } else {
            EXPECT_EQ(stored[i].type, reg::regSz);
            EXPECT_EQ(stored[i].text(), expected[i]->defaultValue);
        }
    }
}

}  // namespace
