/*
 * Tests the settings object in its two roles: reading and writing the values of one session
 * section, and keeping the window settings of the utility's own version. Session tests either put
 * raw text into the hive and read it through TIni, or write through TIni and inspect what was
 * stored. Window settings are public fields tied to the object's lifetime: the constructor loads
 * them and the destructor saves them. Both roles work on the hive of the fixture, which is new for
 * each test.
 */
#include "store/TIni.h"

#include <gtest/gtest.h>

#include "store/StoreFixture.h"
#include "support/RegistryOrder.h"

using namespace zel;
using zel::reg::RegKey;

namespace {

const char* kSessions = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions";
const std::string kSession = std::string(kSessions) + "\\Prod";

// The utility's own version, as start-up hands it to the settings object.
TSessionLocator ownVersion() {
    TSessionLocator own;
    own.setInternalName("zelSetupDesk");
    own.setProductVersion("3.1.0.7");
    return own;
}
const std::string kWindow = "\\Software\\Veltrane Systems Inc.\\SetupDesk\\3.1.0\\Window";

// Both helpers address the section Prod, onSession() through an open key and a section name,
// store() by the full path. A raw value put in by store() is therefore what the next read through
// the settings object finds.
class TIniTest : public zeltest::StoreTest {
  protected:

    // A settings object on the "Sessions" key with the section "Prod".
    std::unique_ptr<TIni> onSession() {
        auto ini = std::make_unique<TIni>(hive);
        ini->SetLazyWrite(false);
        // This creates the Sessions key but not Prod below it, which a later test relies on when
        // it checks that reading creates nothing.
        EXPECT_TRUE(ini->OpenKey(kSessions, true));
        ini->SetSection("Prod");
        return ini;
    }
    void store(const std::string& name, const std::string& text) {
        RegKey::create(hive, kSession).setString(name, text);
    }

};

TEST_F(TIniTest, SectionIsCutTo32Characters) {
    TIni ini(hive);
    EXPECT_EQ(ini.Section(), "");
    ini.SetSection(std::string(40, 'x'));
    EXPECT_EQ(ini.Section(), std::string(32, 'x'));
    // The limit counts characters, not bytes: 31 letters and two accented ones make 33 characters,
    // and the 32 that are kept take 33 bytes.
    ini.SetSection(std::string(31, 'x') + "\xC3\xA9\xC3\xA9");  // whole characters are kept
    EXPECT_EQ(ini.Section(), std::string(31, 'x') + "\xC3\xA9");
}

TEST_F(TIniTest, WordBooleansAreTrueOnlyForTheFiveWords) {
    auto ini = onSession();
    EXPECT_FALSE(ini->ReadDisableUserDeletes());  // default "OFF"
    const std::pair<const char*, bool> cases[] = {{"y", true},   {" on ", true}, {"True", true},
                                                  {"t", true},   {"YES", true},  {"1", false},
                                                  {"no", false}, {"", false},    {"yess", false}};
    for (auto [text, expected] : cases) {
        store("DisableUserDeletes", text);
        store("DisableObjectDeletes", text);
        EXPECT_EQ(ini->ReadDisableUserDeletes(), expected) << text;
        EXPECT_EQ(ini->ReadDisableObjectDeletes(), expected) << text;
    }
    // These two are written as words, not as the 1 and 0 of the other flags. A "1" would read back
    // as false here.
    ini->WriteDisableUserDeletes(true);
    ini->WriteDisableObjectDeletes(false);
    EXPECT_EQ(stored(kSession, "DisableUserDeletes").text(), "TRUE");
    EXPECT_EQ(stored(kSession, "DisableObjectDeletes").text(), "FALSE");
}

TEST_F(TIniTest, ConfirmFlagsOfTheTwelveCommands) {
    const char* names[] = {"ADD",     "ALTER", "BROADCAST", "DELETE",   "FREEZE",    "NEXTFILE",
                           "RELEASE", "THAW",  "SUBMIT",    "CONTINUE", "ADD/ALTER", "RESTORE"};
    auto ini = onSession();
    // The position in names is the enumeration value, so a command added to the enumeration needs
    // its text at the same place in this list.
    for (int i = 0; i < kConfirmCommandCount; ++i) {
        auto command = static_cast<TConfirmCommand>(i);
        EXPECT_EQ(ConfirmCommandText(command), names[i]);
        EXPECT_TRUE(ini->ReadConfirm(command)) << names[i];  // default true
        // Even positions store true and odd ones false, for example ADD "1" and ALTER "0", so a
        // mix-up between neighbouring commands shows.
        ini->WriteConfirm(command, i % 2 == 0);
        EXPECT_EQ(stored(kSession, std::string("CONFIRM_") + names[i]).text(),
                  i % 2 == 0 ? "1" : "0");
        EXPECT_EQ(ini->ReadConfirm(command), i % 2 == 0);
    }
    // Valid commands run from 0 to 11, so 12 is the first one past the end.
    EXPECT_THROW(ConfirmCommandText(static_cast<TConfirmCommand>(12)), std::out_of_range);
    EXPECT_TRUE(ini->ReadConfirmMulti());
    ini->WriteConfirmMulti(false);
    EXPECT_EQ(stored(kSession, "CONFIRM_MULTI").text(), "0");
    EXPECT_FALSE(ini->ReadConfirmMulti());
}

TEST_F(TIniTest, FlagsTextsAndDefaults) {
    auto ini = onSession();
    EXPECT_FALSE(ini->ReadCompleteDelete());
    EXPECT_FALSE(ini->ReadBroadcastSelect());
    EXPECT_EQ(ini->ReadMenuOptions(), "SMPMLSRQBW");
    EXPECT_EQ(ini->ReadJobAttachment(), ".TXT");
    EXPECT_EQ(ini->ReadSubVolOwner(), "");
    EXPECT_FALSE(hive->keyExists(kSession));  // reading created nothing

    ini->WriteCompleteDelete(true);
    ini->WriteBroadcastSelect(true);
    ini->WriteMenuOptions("SMBW");
    ini->WriteJobAttachment(".HTM");
    ini->WriteSubVolOwner("8,1");
    EXPECT_EQ(stored(kSession, "CompleteDelete").text(), "1");
    EXPECT_EQ(stored(kSession, "Broadcast_Select").text(), "1");
    EXPECT_TRUE(ini->ReadCompleteDelete());
    EXPECT_TRUE(ini->ReadBroadcastSelect());
    EXPECT_EQ(ini->ReadMenuOptions(), "SMBW");
    EXPECT_EQ(ini->ReadJobAttachment(), ".HTM");
    EXPECT_EQ(ini->ReadSubVolOwner(), "8,1");

    // The cut to 27 characters also applies on reading, so an overlong value already in the
    // registry cannot reach the caller whole.
    store("SubVolOwner", std::string(40, 'o'));
    EXPECT_EQ(ini->ReadSubVolOwner(), std::string(27, 'o'));
    // Text that is not a number gives the default passed by the caller.
    store("QmvMemoryPool", "abc");
    EXPECT_EQ(ini->ReadInteger(ini->Section(), "QmvMemoryPool", 2500), 2500);
}

TEST_F(TIniTest, AutoLogoffKeepsTheLow16Bits) {
    auto ini = onSession();
    EXPECT_EQ(ini->ReadAutoLogoff(), 30);
    // The number is reduced to a signed 16-bit value: 65566 - 65536 = 30, 65535 becomes -1, and
    // 40000 - 65536 = -25536. "x" is no number and gives the default, which is also 30.
    const std::pair<const char*, int16_t> cases[] = {
        {"45", 45},        {"0", 0},   {"65566", 30}, {"65535", -1},
        {"40000", -25536}, {"-1", -1}, {"x", 30}};
    for (auto [text, expected] : cases) {
        store("AutoLogoff", text);
        EXPECT_EQ(ini->ReadAutoLogoff(), expected) << text;
    }
    ini->WriteAutoLogoff(-5);
    EXPECT_EQ(stored(kSession, "AutoLogoff").text(), "-5");
    ini->WriteAutoLogoff(120);
    EXPECT_EQ(ini->ReadAutoLogoff(), 120);
}

TEST_F(TIniTest, Enumerations) {
    auto ini = onSession();
    EXPECT_EQ(ini->ReadMultiACL(), TMultiACL::Add);
    EXPECT_EQ(ini->ReadMultiCommand(), TMultiCommand::Both);
    // Words are trimmed and compared without case; an unknown or empty word falls back to Both.
    const std::pair<const char*, TMultiCommand> commands[] = {{"alter ", TMultiCommand::Alter},
                                                              {"ADD", TMultiCommand::Add},
                                                              {" both", TMultiCommand::Both},
                                                              {"REPLACE", TMultiCommand::Both},
                                                              {"", TMultiCommand::Both}};
    for (auto [text, expected] : commands) {
        store("Multi_Command", text);
        EXPECT_EQ(ini->ReadMultiCommand(), expected) << text;
    }
    // The whole word must match: REPLACE begins with REPL but is unknown, so it gives the default
    // Add.
    const std::pair<const char*, TMultiACL> acls[] = {
        {"repl", TMultiACL::Repl}, {"ADD", TMultiACL::Add}, {"REPLACE", TMultiACL::Add}};
    for (auto [text, expected] : acls) {
        store("Multi_ACL", text);
        EXPECT_EQ(ini->ReadMultiACL(), expected) << text;
    }
    ini->WriteMultiACL(TMultiACL::Repl);
    ini->WriteMultiCommand(TMultiCommand::Alter);
    EXPECT_EQ(stored(kSession, "Multi_ACL").text(), "REPL");
    EXPECT_EQ(stored(kSession, "Multi_Command").text(), "ALTER");
    // A value outside the enumeration has no word to store, so the write throws.
    EXPECT_THROW(ini->WriteMultiCommand(static_cast<TMultiCommand>(3)), std::out_of_range);
}

TEST_F(TIniTest, DefaultACLsAreReplacedAsAWhole) {
    auto ini = onSession();
    EXPECT_TRUE(ini->ReadDefaultACLs().empty());
    // Each line becomes a string value in the DefaultACLs subkey, named by the part before the
    // equals sign. The second line for 8,1 is dropped, because the first one for a name wins.
    ini->WriteDefaultACLs({"8,1=G-RWEP", "8,2=D-R", "8,1=G-N", "SUPER.OPER=G-RW-X"});
    EXPECT_EQ(ini->ReadDefaultACLs(),
              (std::vector<std::string>{"8,1=G-RWEP", "8,2=D-R", "SUPER.OPER=G-RW-X"}));
    EXPECT_EQ(stored(kSession + "\\DefaultACLs", "8,1").type, reg::regSz);

    // Names compare without case: the first line's spelling and value win.
    ini->WriteDefaultACLs({"super.oper=G-R", "SUPER.OPER=D-W"});
    // The three earlier entries are gone as well: a write replaces the list and does not merge
    // into it.
    EXPECT_EQ(ini->ReadDefaultACLs(), (std::vector<std::string>{"super.oper=G-R"}));

    // Bad input changes nothing.
    EXPECT_THROW(ini->WriteDefaultACLs({"a=1", "no equals sign"}), std::invalid_argument);
    EXPECT_THROW(ini->WriteDefaultACLs({"=x"}), std::invalid_argument);
    // The good line "a=1" ahead of the bad one was not kept either, so a failed write leaves no
    // half-replaced list.
    EXPECT_EQ(ini->ReadDefaultACLs(), (std::vector<std::string>{"super.oper=G-R"}));

    ini->WriteDefaultACLs({});
    // An empty list removes the subkey itself, while the session key above it stays.
    EXPECT_FALSE(hive->keyExists(kSession + "\\DefaultACLs"));
    EXPECT_TRUE(hive->keyExists(kSession));
    ini->WriteDefaultACLs({});  // missing already: fine
}

TEST_F(TIniTest, TimeZoneAndOffsetAreWrittenIntoTheSession) {
    auto ini = onSession();
    TTimeZoneInformation zone;
    // Bias is the number of minutes added to local time to get UTC, so its sign is opposite to the
    // offset: -60 here goes with a GMT offset of 60.
    zone.Bias = -60;
    zone.setStandardName("W. Europe Standard Time");
    ini->WriteTZI(zone);
    ini->WriteGMTOffset(60);
    auto tzi = stored(kSession, "TZI");
    EXPECT_EQ(tzi.type, reg::regBinary);
    // The Windows layout has three 4-byte biases, two names of 32 two-byte characters and two
    // 16-byte dates: 12 + 128 + 32 = 172.
    EXPECT_EQ(tzi.data.size(), 172u);
    EXPECT_EQ(TTimeZoneInformation::fromBytes(tzi.data), zone);
    EXPECT_EQ(stored(kSession, "GMTOffset").type, reg::regSz);
    EXPECT_EQ(stored(kSession, "GMTOffset").text(), "60");
    ini->WriteTZI(TTimeZoneInformation{});
    EXPECT_EQ(stored(kSession, "TZI").data, std::vector<uint8_t>(172, 0));
    EXPECT_EQ(TIni::SystemTimeZone(), SystemTimeZoneInformation());
}

TEST_F(TIniTest, WindowSettingsRoundTrip) {
    const std::string& window = kWindow;
    {
        // The inner block matters: the changed fields reach the hive only when this object is
        // destroyed, so the stored values are checked after it.
        TIni ini(hive, ownVersion());
        EXPECT_TRUE(ini.StripLine);
        EXPECT_TRUE(ini.GridLine);
        EXPECT_EQ(ini.StripColorOdd, 0xFFFFFFu);
        EXPECT_EQ(ini.StripColorEven, 0xE5E5E5u);
        EXPECT_TRUE(ini.ConfirmAppOnExit);
        EXPECT_FALSE(hive->keyExists(window));  // the constructor creates nothing
        ini.StripLine = false;
        ini.StripColorOdd = 0x00C0FFEE;
        ini.ConfirmAppOnExit = false;
    }
    EXPECT_EQ(stored(window, "StripLine").text(), "0");
    // GridLine was not changed, yet it is stored: saving writes all five settings, not just the
    // changed ones.
    EXPECT_EQ(stored(window, "GridLine").text(), "1");
    // Colours are stored as decimal text, so 0x00C0FFEE is written as 12648430.
    EXPECT_EQ(stored(window, "StripColorOdd").text(), std::to_string(0x00C0FFEE));
    EXPECT_EQ(stored(window, "StripColorEven").text(), std::to_string(0xE5E5E5));
    EXPECT_EQ(stored(window, "ConfirmAppOnExit").text(), "0");
    EXPECT_EQ(zeltest::inComparableOrder(*hive, RegKey::open(hive, window)->valueNames()),
              zeltest::inComparableOrder(*hive, {"StripLine", "GridLine", "StripColorOdd",
                                                 "StripColorEven", "ConfirmAppOnExit"}));
    TIni again(hive, ownVersion());
    EXPECT_FALSE(again.StripLine);
    EXPECT_TRUE(again.GridLine);
    EXPECT_EQ(again.StripColorOdd, 0x00C0FFEEu);
    EXPECT_EQ(again.StripColorEven, 0xE5E5E5u);
    EXPECT_FALSE(again.ConfirmAppOnExit);
}

TEST_F(TIniTest, WindowSettingOfAnotherTypeGivesItsDefault) {
    // Read as a number, this 0 would turn the grid lines off; a true result shows that the DWORD
    // was ignored in favour of the default.
    RegKey::create(hive, kWindow).setDword("GridLine", 0);
    TIni ini(hive, ownVersion());
    EXPECT_TRUE(ini.GridLine);
}

TEST_F(TIniTest, WithoutAnOwnVersionNothingIsReadOrWritten) {
    {
        // Without an own version there is no window key to use, so the change below is dropped at
        // the end of the block and the hive stays empty.
        TIni ini(hive);  // no own locator
        ini.StripLine = false;
    }
    EXPECT_TRUE(RegKey::root(hive).subkeyNames().empty());
}

}  // namespace
