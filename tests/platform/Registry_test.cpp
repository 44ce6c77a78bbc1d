/*
 * Exercises the registry layer against a real hive, with the same tests serving two backends: a
 * hive file, or the Windows registry where isWindowsRegistry() says so. The fixture opens a new
 * hive for a test; RegKey handles and Hive calls then change it, and the result is read back
 * through the same handle or a second one opened by path. Where the backends differ by design, in
 * value order, kept spelling or half characters, a test branches and states both outcomes. The
 * path helpers are tested alone, and then their name comparison is held against what the hive
 * finds.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/TextEncodings.h"
#include "support/TempDir.h"

using namespace zel::reg;

namespace {

// GoogleTest builds a new fixture for every test, so keys made in one test are not seen by the
// next. The member order matters: the initialiser of hive calls dir, and destruction runs the
// other way round, so the fixture lets go of the hive before dir goes.
class RegistryTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.hive("hive.db"));
};

// Takes the list by value and sorts that copy. The order is by byte, so capitals come first: "Mid"
// before "new" before "zeta".
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(RegistryTest, NamesKeepSpellingAndCompareWithoutCase) {
    // The hive is empty here, so this one call makes all four levels. The spelling used now is
    // what path() reports from then on.
    auto key = RegKey::create(hive, "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0");
    EXPECT_EQ(key.path(), "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0");
    // Differs from the created path in three ways at once: no leading backslash, other case, and a
    // trailing backslash.
    auto again = RegKey::open(hive, "software\\VELTRANE systems inc.\\qmv\\3.1.0\\");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), key.path());
    // Creating a key that exists opens it, and the path comes back in the stored spelling, not the
    // one asked for.
    EXPECT_EQ(RegKey::create(hive, "Software\\veltrane SYSTEMS Inc.").path(),
              "\\Software\\Veltrane Systems Inc.");
    EXPECT_FALSE(RegKey::open(hive, "Software\\Nobody"));

    key.setString("CurrentSession", "Prod");
    key.setString("currentsession", "Test");  // same value, new spelling and data
    ASSERT_EQ(key.values().size(), 1u);
    // The hive file takes the new spelling; Windows keeps the one the value was created with.
    if (!hive->isWindowsRegistry())
        EXPECT_EQ(key.values()[0].name, "currentsession");
    else
        EXPECT_EQ(key.values()[0].name, "CurrentSession");
    EXPECT_EQ(key.value("CURRENTSESSION")->text(), "Test");

    // Latin-1 letters fold too.
    auto accents = RegKey::create(hive, "Software\\Caf\xC3\xA9");
    // The second byte is A9 for the small letter and 89 for the capital, so folding ASCII alone
    // would miss this key.
    EXPECT_TRUE(RegKey::open(hive, "software\\CAF\xC3\x89"));
    EXPECT_EQ(accents.name(), "Caf\xC3\xA9");
}

TEST_F(RegistryTest, SubkeysSortWithoutCaseValuesKeepTheirOrder) {
    auto key = RegKey::create(hive, "S");
    // Created out of order, so a listing in creation order would fail. Folding to lower case would
    // fail too, because "_" would then come before the letters.
    for (const char* n : {"beta", "Alpha", "_under", "gamma", "Delta"}) key.createSubkey(n);
    // Windows orders by the upper-cased name: "_" (0x5F) comes after the letters.
    EXPECT_EQ(key.subkeyNames(),
              (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma", "_under"}));

    key.setString("zeta", "1");
    key.setDword("alpha", 2);
    key.setString("Mid", "3");
    key.setString("ZETA", "again");  // overwriting keeps its place
    if (!hive->isWindowsRegistry()) {
        // ZETA took over the first place from zeta; a delete followed by an insert would have
        // moved it to the end.
        EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"ZETA", "alpha", "Mid"}));
    } else {
        // The order is left to the Windows backend, so only the data and the count are checked:
        // three values, not four, since ZETA overwrote zeta.
        EXPECT_EQ(key.value("zeta")->text(), "again");
        EXPECT_EQ(key.valueNames().size(), 3u);
    }
    // Removes the value in the middle and then adds one. In the hive file the new value goes to
    // the end and does not fill the gap, giving ZETA, Mid, new.
    key.deleteValue("alpha");
    key.setString("new", "4");
    if (!hive->isWindowsRegistry())
        EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"ZETA", "Mid", "new"}));
    else  // the registry's own order (Wine: by name)
        EXPECT_EQ(sorted(key.valueNames()), (std::vector<std::string>{"Mid", "new", "zeta"}));
}

TEST_F(RegistryTest, TypesRoundTripAsRawBytes) {
    auto key = RegKey::create(hive, "T");
    key.setString("sz", "text \xC3\xA4");
    key.setExpandString("expand", "%HOME%\\x");
    key.setDword("dw", 0x12345678);
    key.setBinary("bin", {0, 1, 2, 255});
    key.setBinary("empty", {});
    key.setMultiString("multi", {"a", "bc"});
    // A type number without a setter of its own: setValue must hand both the number and the bytes
    // through unchanged.
    key.setValue("odd", 0x20, {9, 8, 7});

    EXPECT_EQ(key.value("sz")->type, regSz);
    EXPECT_EQ(key.value("sz")->text(), "text \xC3\xA4");
    EXPECT_EQ(key.value("expand")->type, regExpandSz);
    // The low byte is stored first, so 0x12345678 becomes 78 56 34 12.
    EXPECT_EQ(key.value("dw")->data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(key.value("dw")->dword(), 0x12345678u);
    // Asking a string value for a number gives no result; the text is not parsed.
    EXPECT_FALSE(key.value("sz")->dword());
    EXPECT_EQ(key.value("bin")->data, (std::vector<uint8_t>{0, 1, 2, 255}));
    // A value with no data still exists and keeps its type, unlike "missing" below, for which
    // value() has no result at all.
    EXPECT_TRUE(key.value("empty")->data.empty());
    EXPECT_EQ(key.value("empty")->type, regBinary);
    // Each string ends with a zero and one more zero ends the list: 2 bytes for "a", 3 for "bc"
    // and 1 for the end make 6.
    EXPECT_EQ(key.value("multi")->data, (std::vector<uint8_t>{'a', 0, 'b', 'c', 0, 0}));
    EXPECT_EQ(key.value("odd")->type, 0x20u);
    EXPECT_FALSE(key.value("missing"));

    key.createSubkey("Longer subkey");
    key.createSubkey("b");
    KeyInfo info = key.info();
    EXPECT_EQ(info.subkeyCount, 2u);
    EXPECT_EQ(info.valueCount, 7u);
    // "Longer subkey" has 6 + 1 + 6 = 13 characters. The longest value name below is "expand" with
    // 6.
    EXPECT_EQ(info.maxSubkeyNameLength, 13u);
    EXPECT_EQ(info.maxValueNameLength, 6u);
    EXPECT_EQ(info.maxValueDataLength, 8u);  // "%HOME%\x"; "text ä" is 7 bytes
}

TEST_F(RegistryTest, DeleteCopyAndMoveTrees) {
    auto ver = RegKey::create(hive, "P\\3.0.0");
    ver.setString("CurrentSession", "A");
    // The relative path has two parts, and both keys are made by the one call.
    auto a = ver.createSubkey("Sessions\\A");
    a.setDword("TcpIp_Port", 1024);
    a.createSubkey("DefaultACLs").setString("8,1", "G-RWEP");

    // The target does not exist yet. Values and nested keys must all arrive, which is why the
    // checks look at the deepest key as well as at the top one.
    hive->copyTree("P\\3.0.0", "P\\3.1.0");
    auto copied = RegKey::open(hive, "P\\3.1.0\\Sessions\\A\\DefaultACLs");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value("8,1")->text(), "G-RWEP");
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0")->value("CurrentSession")->text(), "A");
    EXPECT_TRUE(RegKey::open(hive, "P\\3.0.0\\Sessions\\A"));  // the source stays

    // The target lies inside the source, so a copy would run into its own output. It has to be
    // refused before the first key is made.
    EXPECT_THROW(hive->copyTree("P\\3.0.0", "P\\3.0.0\\Sessions\\Loop"), RegistryError);
    EXPECT_FALSE(hive->keyExists("P\\3.0.0\\Sessions\\Loop"));  // refused whole
    EXPECT_THROW(hive->copyTree("P\\9.9.9", "P\\x"), RegistryError);

    // Moving within one parent is a rename; the values below the key go along.
    hive->moveKey("P\\3.1.0\\Sessions\\A", "P\\3.1.0\\Sessions\\Renamed");
    EXPECT_FALSE(hive->keyExists("P\\3.1.0\\Sessions\\A"));
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0\\Sessions\\Renamed")->value("TcpIp_Port")->dword(),
              1024u);
    EXPECT_THROW(hive->moveKey("P\\3.1.0", "P\\3.0.0"), RegistryError);           // target exists
    // Both names count as equal without case, so the check for an existing target must not take
    // the key itself for an obstacle. One subkey remains, in the new spelling.
    hive->moveKey("P\\3.1.0\\Sessions\\Renamed", "P\\3.1.0\\Sessions\\renamed");  // case only
    EXPECT_EQ(RegKey::open(hive, "P\\3.1.0\\Sessions")->subkeyNames(),
              std::vector<std::string>{"renamed"});

    // The result tells whether there was a tree to delete: true the first time, false when it is
    // repeated. The root is refused with an exception instead.
    EXPECT_TRUE(hive->deleteTree("P\\3.0.0"));
    EXPECT_FALSE(hive->keyExists("P\\3.0.0\\Sessions\\A\\DefaultACLs"));
    EXPECT_FALSE(hive->deleteTree("P\\3.0.0"));
    EXPECT_THROW(hive->deleteTree("\\"), RegistryError);
}

TEST_F(RegistryTest, HandleToDeletedKeyReadsEmptyAndRefusesWrites) {
    auto key = RegKey::create(hive, "Gone\\Child");
    key.setString("v", "1");
    hive->deleteTree("Gone");
    // The handle belongs to the key it was made for, not to the path, so this new key must not
    // bring the old handle back to life.
    RegKey::create(hive, "Gone\\Child");  // a new key of the same name is another key
    EXPECT_FALSE(key.exists());
    EXPECT_TRUE(key.values().empty());
    // EXPECT_THROW would check just the exception type; the catch block is needed to look at the
    // code as well.
    try {
        key.setString("v", "2");
        FAIL() << "write to a deleted key succeeded";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), RegError::keyDeleted);
    }
    // Covers two mistakes: the new key taking over the old value, and the refused write landing in
    // it.
    EXPECT_FALSE(RegKey::open(hive, "Gone\\Child")->hasValue("v"));
}

TEST_F(RegistryTest, TransactionIsAllOrNothing) {
    auto key = RegKey::create(hive, "Tx");
    {
        Hive::Transaction t(*hive);
        key.setString("a", "1");
        {
            // A nested transaction that ends without commit undoes its own writes alone: "b" goes,
            // while "a", written earlier in the outer one, stays.
            Hive::Transaction inner(*hive);
            key.setString("b", "2");
            // inner rolls back
        }
        // The outer transaction must still accept work after the inner one has rolled back.
        key.createSubkey("Sub");
        t.commit();
    }
    EXPECT_TRUE(key.hasValue("a"));
    EXPECT_FALSE(key.hasValue("b"));
    EXPECT_TRUE(key.hasSubkey("sub"));
    {
        // Leaving the scope without commit() is the rollback; no call is needed for it.
        Hive::Transaction t(*hive);
        key.setString("c", "3");
    }
    EXPECT_FALSE(key.hasValue("c"));
}

TEST(RegistryPath, SplitAndJoin) {
    // Leading, doubled and trailing backslashes yield no empty parts, so the root splits into an
    // empty list.
    EXPECT_EQ(splitPath("\\a\\\\b\\"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitPath("\\").empty());
    EXPECT_EQ(joinPath("\\a\\", "\\b"), "\\a\\b");
    // An empty parent stands for the root, and the result still starts with a backslash.
    EXPECT_EQ(joinPath("", "b"), "\\b");
    EXPECT_TRUE(namesEqual("Sessions", "SESSIONS"));
    EXPECT_FALSE(namesEqual("Session", "Sessions"));
}

// Names compare as the hive stores them: the comparison must agree with how a key is found.
TEST_F(RegistryTest, NameComparisonAgreesWithTheHive) {
    struct Case {
        const char* a;
        const char* b;
    };
    // Besides true letter pairs, the table has pairs that look like one because their last bytes
    // differ by 0x20: B7 and 97 are the division and multiplication signs, BF and 9F two unrelated
    // letters. Others have a lone C3 byte before, after or between letters. The literal "\xC3" "a"
    // is split because the hex escape would otherwise swallow the a.
    const Case cases[] = {
        {"Z\xC3\xBCrich", "Z\xC3\x9CRICH"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"\xC3\xB7", "\xC3\x97"},          {"\xC3" "a", "\xC3" "A"},
        {"a\xC3", "A\xC3"},                 {"\xC3\xC3\xA4", "\xC3\xC3\x84"},
        {"Max_Msg", "max_msg"},             {"x", "y"},
        {"\xC3\xBF", "\xC3\x9F"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Every case gets a parent key of its own, so a name left by an earlier case cannot be
        // found by a later one.
        const std::string parent = "Names" + std::to_string(n++) + "\\";
        // Windows compares names that are not well-formed UTF-8 by their letters alone.
        if (hive->isWindowsRegistry() && (zel::firstInvalidUtf8(c.a) || zel::firstInvalidUtf8(c.b)))
            continue;
        RegKey::create(hive, parent + c.a);
        // The expected answer is not in the table: the hive itself decides whether the second
        // spelling finds the first, and namesEqual must agree in both directions.
        const bool sameKey = RegKey::open(hive, parent + c.b).has_value();
        EXPECT_EQ(namesEqual(c.a, c.b), sameKey);
        EXPECT_EQ(namesEqual(c.b, c.a), sameKey);
    }
}

TEST_F(RegistryTest, SubkeysWithValuesReadsEverySubkeyInOnePass) {
    auto sessions = RegKey::create(hive, "V\\Sessions");
    sessions.createSubkey("beta").setString("Server", "$B");
    auto alpha = sessions.createSubkey("Alpha");
    alpha.setString("Comment_Remarks", "c");
    alpha.setDword("TcpIp_Port", 2000);
    alpha.setString("Server", "$A");
    sessions.createSubkey("Empty");

    // Subkeys come in name order, Alpha before beta, although beta was made first.
    auto all = sessions.subkeysWithValues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Alpha");
    ASSERT_EQ(all[0].values.size(), 3u);
    EXPECT_EQ(all[0].values[0].name, "Comment_Remarks");  // creation order
    EXPECT_EQ(all[1].name, "beta");
    EXPECT_EQ(all[2].name, "Empty");
    EXPECT_TRUE(all[2].values.empty());

    // With a list of names, which match without case, other values are left out: Alpha gives 2 of
    // its 3. A subkey lacking a wanted value is still listed, and find() returns null for it.
    auto some = sessions.subkeysWithValues({"server", "TCPIP_PORT"});
    ASSERT_EQ(some[0].values.size(), 2u);
    EXPECT_EQ(some[0].find("tcpip_port")->dword(), 2000u);
    EXPECT_EQ(some[1].find("Server")->text(), "$B");
    EXPECT_EQ(some[1].find("TcpIp_Port"), nullptr);
}

TEST_F(RegistryTest, VisitSubkeysGivesTheWantedValuesOfEverySubkeyInOrder) {
    auto sessions = RegKey::create(hive, "V\\Sessions");
    sessions.createSubkey("beta").setString("Server", "$B");
    auto alpha = sessions.createSubkey("Alpha");
    alpha.setDword("TcpIp_Port", 2000);
    // The length is given because the text holds a zero: 2 + 1 + 4 = 7 bytes. Without it the
    // string would end after "$A".
    alpha.setString("Server", std::string("$A\0tail", 7));  // a zero of its own is kept
    sessions.createSubkey("Empty");

    struct Row {
        std::string name, server, port;
    };
    std::vector<Row> rows;
    // The span has one slot for each wanted name, in the order asked, and a null pointer where the
    // subkey lacks that value. Row copies the texts, so nothing here relies on the views after the
    // callback returns. The "-" tells an absent value from an empty one.
    sessions.visitSubkeys({"SERVER", "tcpip_port"},
                          [&](std::string_view name, std::span<const RegValueView* const> v) {
                              ASSERT_EQ(v.size(), 2u);
                              Row row{std::string(name), "-", "-"};
                              if (v[0]) row.server = std::string(v[0]->data);
                              if (v[1]) row.port = std::to_string(v[1]->dword().value_or(0));
                              rows.push_back(row);
                          });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Alpha");
    EXPECT_EQ(rows[0].server, std::string("$A\0tail", 7));
    EXPECT_EQ(rows[0].port, "2000");
    EXPECT_EQ(rows[1].name, "beta");
    EXPECT_EQ(rows[1].server, "$B");
    EXPECT_EQ(rows[1].port, "-");
    EXPECT_EQ(rows[2].name, "Empty");
    EXPECT_EQ(rows[2].server, "-");

    size_t visited = 0;
    // An empty list of names still visits every subkey, each time with an empty span.
    sessions.visitSubkeys({}, [&](std::string_view, std::span<const RegValueView* const> v) {
        EXPECT_TRUE(v.empty());
        ++visited;
    });
    EXPECT_EQ(visited, 3u);
    const std::vector<std::string> nine(9, "x");
    EXPECT_THROW(sessions.visitSubkeys(nine, [](std::string_view, auto) {}),
                 std::invalid_argument);
}

TEST_F(RegistryTest, StringsInTheRegistrysStoredFormAreWrittenAsStored) {
    auto key = RegKey::create(hive, "Stored");
    // With the flag added to the type, the bytes are UTF-16 with the low byte first: a, b and a
    // closing zero character. On reading, the flag is gone and the zero is not part of the text.
    key.setValue("even", regSz | kStoredStringForm, {'a', 0, 'b', 0, 0, 0});
    // Five bytes are two whole characters and half of a third, with no closing zero.
    key.setValue("odd", regExpandSz | kStoredStringForm, {'a', 0, 'b', 0, 'c'});
    // Whole UTF-16 text reads back as text on both backends.
    EXPECT_EQ(key.value("even")->type, regSz);
    EXPECT_EQ(key.value("even")->text(), "ab");
    // Half a character: the Windows registry keeps it, and gives the stored form back; the hive
    // file keeps the whole characters.
    auto odd = key.value("odd");
    if (hive->isWindowsRegistry()) {
        EXPECT_EQ(odd->type, regExpandSz | kStoredStringForm);
        EXPECT_EQ(odd->data, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c'}));
    } else {
        EXPECT_EQ(odd->type, regExpandSz);
        EXPECT_EQ(odd->text(), "ab");
    }
}
