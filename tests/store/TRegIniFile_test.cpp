/*
 * Exercises an ini-style reader and writer whose sections are registry keys and whose entries are
 * values in a hive supplied by the fixture. The tests write through TRegIniFile and look at the
 * result with stored() or RegKey, or plant values through RegKey and read them back through
 * TRegIniFile, so each direction is checked against an independent view. The open key is the state
 * that matters: it decides what a relative or empty section name means. Throughout, an absent
 * value yields the caller's default, while a value of the wrong type raises an error.
 */
#include "store/TRegIniFile.h"

#include <gtest/gtest.h>

#include "store/StoreFixture.h"
#include "support/RegistryOrder.h"

using namespace zel;
using zel::reg::RegError;
using zel::reg::RegistryError;
using zel::reg::RegKey;

namespace {

class TRegIniFileTest : public zeltest::StoreTest {};

TEST_F(TRegIniFileTest, MissingSectionsAndValuesGiveDefaultsAndCreateNothing) {
    TRegIniFile ini(hive);
    // With no key open the current path is the root, so relative and absolute section names lead
    // to the same place.
    EXPECT_EQ(ini.CurrentPath(), "\\");
    EXPECT_EQ(ini.ReadString("A\\B", "Name", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("\\X", "N", 7), 7);
    EXPECT_TRUE(ini.ReadBool("A", "Flag", true));
    EXPECT_TRUE(ini.ReadSectionValues("A").empty());
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(hive->keyExists("A"));
    EXPECT_FALSE(hive->keyExists("X"));

    // Now the section exists and only the value is absent, which must give the default just as an
    // absent section does.
    RegKey::create(hive, "A").setString("Other", "x");
    EXPECT_EQ(ini.ReadString("A", "Name", "dflt"), "dflt");
}

TEST_F(TRegIniFileTest, SectionsAreRelativeToTheOpenKeyOrAbsolute) {
    TRegIniFile ini(hive);
    // Opening without the create flag fails on an absent key and must leave the current path where
    // it was.
    EXPECT_FALSE(ini.OpenKey("Software\\Maker", false));
    EXPECT_EQ(ini.CurrentPath(), "\\");
    ASSERT_TRUE(ini.OpenKey("Software\\Maker", true));
    EXPECT_EQ(ini.CurrentPath(), "\\Software\\Maker");
    ASSERT_TRUE(ini.OpenKey("Sessions", true));  // relative to the open key
    EXPECT_EQ(ini.CurrentPath(), "\\Software\\Maker\\Sessions");

    // Three forms of section name: a plain one is a subkey of the open key, a leading backslash
    // starts at the root, and an empty one is the open key itself.
    ini.WriteString("One", "Server", "$ZG");
    ini.WriteString("\\Top", "Abs", "yes");
    ini.WriteString("", "Here", "open key");
    EXPECT_EQ(stored("\\Software\\Maker\\Sessions\\One", "Server").text(), "$ZG");
    EXPECT_EQ(stored("\\Top", "Abs").text(), "yes");
    EXPECT_EQ(stored("\\Software\\Maker\\Sessions", "Here").text(), "open key");
    // Key and value names match regardless of case, though they were created with different
    // capitals.
    EXPECT_EQ(ini.ReadString("\\software\\MAKER\\sessions\\one", "SERVER", ""), "$ZG");

    // A failed open keeps the earlier key open instead of falling back to the root.
    EXPECT_FALSE(ini.OpenKey("Missing", false));
    EXPECT_EQ(ini.CurrentPath(), "\\Software\\Maker\\Sessions");
    ini.CloseKey();
    EXPECT_EQ(ini.CurrentPath(), "\\");
    // After CloseKey relative names start at the root again, so "Top" now finds the key written as
    // "\\Top".
    EXPECT_EQ(ini.ReadString("Top", "Abs", ""), "yes");

    TRegIniFile opened(hive, "\\Software\\Maker\\Sessions");
    EXPECT_EQ(opened.ReadString("One", "Server", ""), "$ZG");
}

TEST_F(TRegIniFileTest, IntegersAreDecimalTextOf32Bits) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // No row stores the text "-1", so -1 in the expected column means the text was rejected and
    // the default came back. A leading blank and a single sign are accepted. A number outside 32
    // bits is not clamped: 2147483648 is one above INT32_MAX and gives the default.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {" 12", 12},
        {"12 ", -1},  // nothing may follow the digits, as every integer of the program reads
        {"+5", 5},
        {"+-5", -1},
        {"abc", -1},
        {"", -1},
        {"12abc", -1},
        {"0x10", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", -1},
        {"1.5", -1},
        {"- 3", -1},
    };
    TRegIniFile ini(hive, "S");
    for (const Case& c : cases) {
        ini.WriteString("", "N", c.text);
        EXPECT_EQ(ini.ReadInteger("", "N", -1), c.expected) << "'" << c.text << "'";
    }
    ini.WriteInteger("", "N", -2500);
    // Integers are stored as string values, not as DWORDs. ReadInteger depends on this, since it
    // raises an error for a DWORD.
    EXPECT_EQ(stored("S", "N").type, reg::regSz);
    EXPECT_EQ(stored("S", "N").text(), "-2500");
}

TEST_F(TRegIniFileTest, BooleansAreOneOrZeroAndReadAsIntegers) {
    TRegIniFile ini(hive, "S");
    ini.WriteBool("", "T", true);
    ini.WriteBool("", "F", false);
    EXPECT_EQ(stored("S", "T").text(), "1");
    EXPECT_EQ(stored("S", "F").text(), "0");
    // Any number other than zero is true, so "2" and "-1" count as true. "yes" and "" are not
    // numbers and give the default, which is false here.
    const std::pair<const char*, bool> cases[] = {{"1", true},  {"0", false},   {"2", true},
                                                  {"-1", true}, {"yes", false}, {"", false}};
    for (auto [text, expected] : cases) {
        ini.WriteString("", "B", text);
        EXPECT_EQ(ini.ReadBool("", "B", false), expected) << text;
    }
    // The same text with the opposite default shows that the false result above came from the
    // default and not from the text.
    ini.WriteString("", "B", "yes");
    EXPECT_TRUE(ini.ReadBool("", "B", true));  // not a number: the default
}

TEST_F(TRegIniFileTest, AValueThatIsNotTextRaisesInvalidData) {
    // The values are planted through RegKey because the Write methods of TRegIniFile tested here
    // store text.
    RegKey key = RegKey::create(hive, "S");
    key.setDword("TcpIp_Port", 1024);
    key.setBinary("Blob", {1, 2});
    key.setExpandString("Path", "%HOME%\\x.wav");
    TRegIniFile ini(hive, "S");
    try {
        // The default stands in for an absent value only; a value that is present with the wrong
        // type raises an error naming that value.
        ini.ReadString("", "TcpIp_Port", "");
        FAIL() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::invalidData);
        EXPECT_STREQ(e.what(), "Invalid data type for 'TcpIp_Port'");
    }
    EXPECT_THROW(ini.ReadInteger("", "TcpIp_Port", 0), RegistryError);
    EXPECT_THROW(ini.ReadBool("", "Blob", false), RegistryError);
    // One value that is not text makes the listing of the whole section fail, so no partial list
    // is returned.
    EXPECT_THROW(ini.ReadSectionValues(""), RegistryError);
    // Expandable text is text, returned as stored.
    EXPECT_EQ(ini.ReadString("", "Path", ""), "%HOME%\\x.wav");
}

TEST_F(TRegIniFileTest, SectionListsValueLinesAndErasing) {
    TRegIniFile ini(hive, "Sessions");
    ini.WriteString("beta", "b", "2");
    ini.WriteString("Alpha", "z", "last=one");
    ini.WriteString("Alpha", "a", "");
    ini.WriteString("Alpha\\DefaultACLs", "u", "G-R");
    // Only direct subkeys are listed: DefaultACLs lies below Alpha and does not appear. The order
    // is not that of creation, as beta was written first.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(zeltest::inComparableOrder(*hive, ini.ReadSection("ALPHA")),
              zeltest::inComparableOrder(*hive, {"z", "a"}));
    // Each line is name, equals sign, data. The data may itself hold an equals sign, so the name
    // ends at the first one: "z=last=one" is value z with "last=one". Empty data still leaves the
    // sign, as in "a=".
    EXPECT_EQ(zeltest::inComparableOrder(*hive, ini.ReadSectionValues("Alpha")),
              zeltest::inComparableOrder(*hive, {"z=last=one", "a="}));
    EXPECT_TRUE(ini.ValueExists("alpha", "Z"));
    ini.DeleteKey("Alpha", "z");
    // Deleting an absent value is silently accepted, as is erasing an absent section below.
    ini.DeleteKey("Alpha", "missing");
    EXPECT_FALSE(ini.ValueExists("Alpha", "z"));

    // Erasing takes the nested keys along and ignores case in the section name.
    ini.EraseSection("alpha");
    EXPECT_FALSE(hive->keyExists("Sessions\\Alpha\\DefaultACLs"));
    EXPECT_FALSE(ini.SectionExists("Alpha"));
    ini.EraseSection("missing");
    // An empty name would mean the open key and a lone backslash the root. Both are refused, so
    // EraseSection cannot remove everything below them.
    EXPECT_THROW(ini.EraseSection(""), std::invalid_argument);
    EXPECT_THROW(ini.EraseSection("\\"), std::invalid_argument);
    EXPECT_TRUE(hive->keyExists("Sessions\\beta"));
}

TEST_F(TRegIniFileTest, WritingToADeletedOpenKeyRaises) {
    TRegIniFile ini(hive, "Gone");
    // The key is removed behind the back of the ini object, which still has it open. Reads then
    // behave as if the value were absent, but writes raise an error instead of quietly creating
    // the key again.
    hive->deleteTree("Gone");
    EXPECT_EQ(ini.ReadString("", "x", "d"), "d");
    EXPECT_THROW(ini.WriteString("", "x", "v"), RegistryError);
    EXPECT_THROW(ini.WriteString("Sub", "x", "v"), RegistryError);
}

}  // namespace
