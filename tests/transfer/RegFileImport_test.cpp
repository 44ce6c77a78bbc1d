/*
 * Checks that registry text files reach a hive completely or not at all, and that the reported
 * changes match what was done. Each test has a hive of its own in a temporary directory, builds
 * its starting keys with RegKey, and passes file text to importRegFile, applyRegFile or
 * importRegFileStreaming. It then reads the hive back, or compares full dumps taken before and
 * after. Change lists are compared as text in file order, so both the wording and the order of the
 * descriptions are fixed here. Where a dry run comes before another run of the same file, the
 * second result can match only if the first left the hive alone.
 */
#include "transfer/RegFileImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/PasswordScrambler.h"
#include "support/TempDir.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

// One key in two spellings: hive paths begin with a backslash and leave out the root key, while
// file text and change descriptions spell out HKEY_CURRENT_USER. Passing one form where the other
// is expected names a different key or none.
const std::string kRoot = "\\Software\\Veltrane Systems Inc.";
const std::string kFileRoot = "HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.";

using zeltest::readFile;

// Turns changes into their printed form, so that a mismatch shows readable lines and a whole list
// can be compared with one EXPECT_EQ.
std::vector<std::string> describe(const std::vector<zel::RegFileChange>& changes) {
    std::vector<std::string> out;
    for (const auto& c : changes) out.push_back(zel::describeChange(c));
    return out;
}

// GoogleTest builds a new fixture for each test, so no keys carry over from one test to the next.
class RegFileImport : public ::testing::Test {
  protected:
    // Declared before the hive on purpose: members are built in this order and destroyed in
    // reverse, so the directory exists before the hive opens and outlives the fixture's pointer to
    // it.
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.hive("hive.db"));

    // Reads a text value given as "key|value" below kRoot, splitting at the last bar:
    // "SetupDesk\3.1.0|CurrentSession" opens SetupDesk\3.1.0 and reads CurrentSession. Both must
    // exist, because the key and the value are dereferenced without a check.
    std::string text(const std::string& value) const {
        return RegKey::open(hive, kRoot + "\\" + value.substr(0, value.rfind('|')))
            ->value(value.substr(value.rfind('|') + 1))
            ->text();
    }
    // Every key and value below the root, as lines, to compare whole hives.
    std::string dump(const RegKey& key) const {
        std::string out = key.path() + "\n";
        for (const auto& v : key.values()) {
            // The type number is part of the line, so a value that keeps its bytes but changes its
            // type still makes two dumps differ.
            out += "  " + v.name + " " + std::to_string(v.type) + " " +
                   std::string(v.data.begin(), v.data.end()) + "\n";
        }
        // Recurses depth first in the order subkeyNames() gives, so two dumps are equal only if
        // names, order, types and data agree all the way down.
        for (const auto& name : key.subkeyNames()) out += dump(*key.openSubkey(name));
        return out;
    }
    std::string dumpAll() const { return dump(RegKey::root(hive)); }
};

TEST_F(RegFileImport, LoadsTheDemoRegistry) {
    auto changes = zel::importRegFile(hive, readFile(ZEL_SOURCE_DIR "/samples/demo.reg"), false);
    // Only a lower bound, so that the sample can gain entries without a change here.
    EXPECT_GT(changes.size(), 300u);

    auto root = RegKey::open(hive, kRoot);
    ASSERT_TRUE(root);
    // This fixes the order of the names as well as the set: subkeyNames() is expected to return
    // them sorted.
    EXPECT_EQ(root->subkeyNames(), (std::vector<std::string>{"BASTIONE", "BELLWARD", "QMV",
                                                             "REELSCAN", "SetupDesk", "VISTRA"}));
    for (const auto& product : root->subkeyNames()) {
        for (const auto& version : root->openSubkey(product)->subkeyNames()) {
            SCOPED_TRACE(product + "\\" + version);
            auto ver = root->openSubkey(product + "\\" + version);
            auto current = ver->value("CurrentSession");
            ASSERT_TRUE(current.has_value());
            // CurrentSession holds the name of a subkey of Sessions; the sample must not point to
            // a session that it lacks.
            EXPECT_TRUE(ver->openSubkey("Sessions\\" + current->text())) << "default session";
            for (const auto& session : ver->openSubkey("Sessions")->subkeyNames()) {
                auto s = ver->openSubkey("Sessions\\" + session);
                EXPECT_GE(s->values().size(), 5u);
                EXPECT_EQ(s->value("TcpIp_Port")->type, zel::reg::regDword);
                if (auto pw = s->value("Password")) {
                    std::string stored = pw->text();
                    // A stored password has 24 characters whatever the length of the clear text.
                    // The assertion comes first, so that a value of another size ends the test
                    // before it is unscrambled.
                    ASSERT_EQ(stored.size(), 24u);
                    // Works in place: from here on the string holds the clear text, which
                    // CheckStorablePassword must accept by returning no objection.
                    zel::UnscramblePassword(stored);
                    EXPECT_EQ(zel::CheckStorablePassword(stored), std::nullopt);
                }
            }
        }
    }
    EXPECT_EQ(text("QMV\\3.0.2\\Sessions\\Test|Password").size(), 24u);
    std::string pw = text("QMV\\3.0.2\\Sessions\\Test|Password");
    zel::UnscramblePassword(pw);
    EXPECT_EQ(pw, "tst2024");
    // Text in the hive is UTF-8, so the u-umlaut is expected as the two bytes C3 BC.
    EXPECT_EQ(text("QMV\\3.1.0\\Sessions\\DR Site|Comment_Remarks"),
              "Disaster recovery site (Z\xC3\xBCrich)");
    EXPECT_EQ(text("QMV\\3.0.2\\Sessions\\Production|Snd CI Play"),
              "C:\\Program Files\\Veltrane\\Sounds\\1-01-Horn.wav");
    EXPECT_EQ(text("BASTIONE\\2.0.0\\Sessions\\Security\\DefaultACLs|OPS.*"), "Deny-P");
    EXPECT_EQ(RegKey::open(hive, kRoot)->value("ExportLogonInfo")->dword(), 0u);
    EXPECT_EQ(text("SetupDesk\\3.1.0|CurrentSession"), "Default");

    // A second import changes nothing.
    EXPECT_TRUE(
        zel::importRegFile(hive, readFile(ZEL_SOURCE_DIR "/samples/demo.reg"), false).empty());
}

TEST_F(RegFileImport, ReportsWhatChangedAndDryRunWritesNothing) {
    // The starting state gives each line of the file below a different outcome: equal data,
    // changed data, a value to delete, and a whole version to delete.
    auto existing = RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Prod");
    existing.setString("Server", "$ZGW1");
    existing.setString("Old", "x");
    // The file sets dword 000dbba0, which is 900000, so this value must be reported as changed.
    existing.setDword("Timeout", 1800000);
    // Creates the version, its Sessions key and Legacy in one call; these are the "3 keys, 0
    // values" in the expected deletion line.
    RegKey::create(hive, kRoot + "\\QMV\\2.0.0\\Sessions\\Legacy");
    const std::string file =
        "REGEDIT4\r\n\r\n"
        "[" +
        kFileRoot +
        "\\QMV\\3.1.0\\Sessions\\Prod]\r\n"
        "\"server\"=\"$ZGW1\"\r\n"         // same data: no change
        "\"Timeout\"=dword:000dbba0\r\n"   // changed
        "\"Comment_Remarks\"=\"new\"\r\n"  // added
        "\"Old\"=-\r\n"                    // deleted
        "\"Missing\"=-\r\n"                // nothing to delete
        "\r\n[" +
        kFileRoot +
        "\\QMV\\3.1.0\\Sessions\\Test]\r\n"
        "@=\"d\"\r\n"
        "\r\n[-" +
        kFileRoot +
        "\\QMV\\2.0.0]\r\n"
        "[-" +
        kFileRoot + "\\QMV\\1.0.0]\r\n";  // missing: no change
    // Six changes in file order. The equal "server" value, the deletion of "Missing" and the
    // deletion of version 1.0.0 leave no entry, because they alter nothing.
    const std::vector<std::string> expected = {
        "changed value \"Timeout\" (REG_DWORD) in " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Prod",
        "added value \"Comment_Remarks\" (REG_SZ) in " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Prod",
        "deleted value \"Old\" in " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Prod",
        "added key " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Test",
        "added value (default) (REG_SZ) in " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Test",
        "deleted key " + kFileRoot + "\\QMV\\2.0.0: 3 keys, 0 values",
    };

    const std::string before = dumpAll();
    auto dry = zel::importRegFile(hive, file, true);
    EXPECT_EQ(describe(dry), expected);
    EXPECT_EQ(dry[0].line, 5);
    EXPECT_EQ(dumpAll(), before) << "a dry run leaves the hive as it was";

    // The real run must give the same list as the dry run, so a dry run can be trusted as a
    // preview.
    EXPECT_EQ(describe(zel::importRegFile(hive, file, false)), expected);
    EXPECT_EQ(existing.value("Timeout")->dword(), 900000u);
    // The file writes "server" in lower case. Value names match without regard to case, and with
    // equal data the stored spelling stays.
    EXPECT_EQ(existing.value("Server")->name, "Server");  // an identical value is left alone
    EXPECT_FALSE(existing.hasValue("Old"));
    EXPECT_FALSE(hive->keyExists(kRoot + "\\QMV\\2.0.0"));
    EXPECT_EQ(RegKey::open(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Test")->value("")->text(), "d");
}

// Builds a tree out of order, with the parent Sessions after its children A and B, deletes it from
// BELLWARD down, then writes below it again. The keys after the deletion need their parents
// created anew, and nothing from before it may come back.
TEST_F(RegFileImport, KeysInAnyOrderAfterDeletions) {
    const std::string s = kFileRoot + "\\BELLWARD\\2.5.1\\Sessions";
    const std::string file = "REGEDIT4\r\n[" + s + "\\A]\r\n\"v\"=\"1\"\r\n[" + s + "\\B]\r\n[" +
                             s + "]\r\n\"x\"=\"y\"\r\n[" + s + "\\C]\r\n[-" + kFileRoot +
                             "\\BELLWARD]\r\n[" + s + "\\D]\r\n\"v\"=\"2\"\r\n[" + s +
                             "\\a]\r\n\"V\"=\"3\"\r\n";
    zel::importRegFile(hive, file, false);
    auto sessions = RegKey::open(hive, kRoot + "\\BELLWARD\\2.5.1\\Sessions");
    ASSERT_TRUE(sessions);
    // Only the two keys written after the deletion remain. They sort without regard to case, so
    // "a" comes before "D" although it was written later, and it has the new spelling rather than
    // the deleted "A".
    EXPECT_EQ(sessions->subkeyNames(), (std::vector<std::string>{"a", "D"}));
    EXPECT_FALSE(sessions->hasValue("x"));
    EXPECT_EQ(sessions->openSubkey("D")->value("v")->text(), "2");
    // Lookups ignore case for keys and values alike: "A" finds "a" and "v" finds "V".
    EXPECT_EQ(sessions->openSubkey("A")->value("v")->text(), "3");
}

TEST_F(RegFileImport, RefusesAFileThatWritesElsewhere) {
    // Gives the hive some content, so that the dumps below would also show a loss and not just an
    // addition.
    RegKey::create(hive, kRoot + "\\QMV").setString("Keep", "1");
    const std::string before = dumpAll();
    // Each file comes with the line that must be named. The cases are a key outside after valid
    // lines, deletion of a parent of the allowed root, a name that merely starts with the root's
    // text, another root key, and a syntax error inside the allowed root.
    const std::vector<std::pair<std::string, int>> files = {
        {"REGEDIT4\r\n\r\n[" + kFileRoot +
             "\\QMV\\3.1.0]\r\n\"a\"=\"b\"\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
             "\"evil\"=\"x\"\r\n",
         6},
        {"REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software]\r\n", 2},
        {"REGEDIT4\r\n[" + kFileRoot + "x]\r\n", 2},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Veltrane Systems Inc.]\r\n", 2},
        {"REGEDIT4\r\n[" + kFileRoot + "\\QMV]\r\n\"a\"=\"b\"\r\n\"c\"=dword:1g\r\n", 4},
    };
    for (const auto& [file, line] : files) {
        SCOPED_TRACE(file);
        // The refusal may not depend on the mode: a dry run has to report the same line as the
        // real import.
        for (bool dryRun : {true, false}) {
            try {
                zel::importRegFile(hive, file, dryRun);
                ADD_FAILURE() << "accepted";
            } catch (const zel::RegFileError& e) {
                EXPECT_EQ(e.line(), line) << e.what();
            }
        }
        EXPECT_EQ(dumpAll(), before) << "nothing is written";
    }
}

TEST_F(RegFileImport, ApplyChecksTheScopeOfAnyOperationList) {
    // Operations that did not come through the restricted reader are checked too.
    zel::RegFile file = zel::parseRegFile(
        "REGEDIT4\r\n[" + kFileRoot + "\\QMV]\r\n\"a\"=\"b\"\r\n[HKEY_CURRENT_USER\\Other]\r\n");
    EXPECT_THROW(zel::applyRegFile(hive, file, false), zel::RegFileError);
    // The first key is within scope and comes first in the list, yet it must not remain either.
    EXPECT_FALSE(hive->keyExists(kRoot));
}

}  // namespace

namespace {

// The streaming import applies as it reads: an error on the last line still leaves the hive as
// it was, with nothing of the lines before it.
TEST_F(RegFileImport, StreamingImportIsAllOrNothing) {
    RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Old").setString("A", "b");
    const std::string before = dumpAll();
    std::string file = "REGEDIT4\r\n";
    // Fifty new sessions with one value each, then the deletion of Old, make 101 changes ahead of
    // the failing last line.
    for (int i = 0; i < 50; ++i) {
        file += "[" + kFileRoot + "\\QMV\\3.1.0\\Sessions\\S" + std::to_string(i) + "]\r\n\"V\"=\"x\"\r\n";
    }
    file += "[-" + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Old]\r\n";
    size_t seen = 0;
    // One ending fails on its syntax and the other on its scope; both must undo the lines before
    // them.
    for (const std::string& last : {std::string("\"Bad\"=dword:zz\r\n"),
                                    std::string("[HKEY_CURRENT_USER\\Software\\Other]\r\n")}) {
        SCOPED_TRACE(last);
        EXPECT_THROW(zel::importRegFileStreaming(hive, file + "[" + kFileRoot + "\\QMV]\r\n" + last,
                                                 false, [&](const zel::RegFileChange&) { ++seen; }),
                     zel::RegFileError);
        EXPECT_EQ(dumpAll(), before);
    }
    // The callback has already run for changes that are then undone, so what it receives counts as
    // final only once the import returns without an error.
    EXPECT_GT(seen, 100u) << "the changes were made, then rolled back";

    // Without an error: the same changes as the list-making import, and the sessions counted.
    size_t sessionKeys = 0;
    std::vector<std::string> streamed;
    const size_t count = zel::importRegFileStreaming(
        hive, file, true, [&](const zel::RegFileChange& c) { streamed.push_back(zel::describeChange(c)); },
        [&] { ++sessionKeys; });
    EXPECT_EQ(count, streamed.size());
    EXPECT_EQ(streamed, describe(zel::importRegFile(hive, file, true)));
    // Fifty session key lines and the one that deletes Old: a deletion counts as a session too.
    EXPECT_EQ(sessionKeys, 51u);
    EXPECT_EQ(dumpAll(), before) << "a dry run writes nothing";
}

// The summary counts sessions per product version, whatever the order of the changes.
TEST_F(RegFileImport, SummaryCountsSessionsPerVersion) {
    // The hive before the import. Every session has one value X, so a session line in the file can
    // match it, change it or remove it.
    auto v310 = RegKey::create(hive, kRoot + "\\QMV\\3.1.0");
    v310.setString("CurrentSession", "A");
    for (const char* name : {"A", "B", "C", "D", "E"})
        RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\" + name).setString("X", "1");
    RegKey::create(hive, kRoot + "\\QMV\\3.0.2\\Sessions\\Old1").setString("X", "1");
    RegKey::create(hive, kRoot + "\\QMV\\3.0.2\\Sessions\\Old2").setString("X", "1");
    // Makes the VISTRA key exist beforehand, so that the file's Flag value is the only change
    // counted for that product.
    RegKey::create(hive, kRoot + "\\VISTRA\\4.2.0\\Sessions\\V").setString("X", "1");

    const std::string q = kFileRoot + "\\QMV\\3.1.0";
    const std::string file =
        "REGEDIT4\r\n"
        "[" + q + "\\Sessions\\New1]\r\n\"X\"=\"1\"\r\n"           // added
        "[" + q + "\\Sessions\\New2]\r\n"                          // added, no values
        "[" + q + "\\Sessions\\c]\r\n\"X\"=\"2\"\r\n"              // changed (other case)
        "[" + q + "\\Sessions\\B\\DefaultACLs]\r\n\"U\"=\"G\"\r\n" // changed below the session
        "[" + q + "\\Sessions\\E]\r\n\"X\"=\"1\"\r\n"              // the same: no change
        "[-" + q + "\\Sessions\\D]\r\n"                            // deleted
        "[-" + q + "\\Sessions\\A]\r\n[" + q + "\\Sessions\\A]\r\n" // deleted, added: changed
        "[" + q + "\\Sessions\\Tmp]\r\n[-" + q + "\\Sessions\\Tmp]\r\n" // added, deleted: nothing
        "[" + q + "]\r\n\"CurrentSession\"=\"B\"\r\n"              // the version's own value
        "[-" + kFileRoot + "\\QMV\\3.0.2]\r\n"                     // a version with two sessions
        "[" + kFileRoot + "\\VISTRA]\r\n\"Flag\"=dword:1\r\n"      // a product's value
        "[" + kFileRoot + "]\r\n\"ExportLogonInfo\"=dword:0\r\n";
    zel::ImportSummary summary;
    // Even a dry run has to see the effect of earlier lines: A is deleted and then created again,
    // and Tmp is created and then deleted, within the same file.
    zel::importRegFileStreaming(hive, file, true, [&](const zel::RegFileChange& c) { summary.add(c); });
    // One line per version, or per product or root where no version applies, in the order the file
    // first touches them. For QMV 3.1.0 the added sessions are New1 and New2, the changed ones c,
    // B and A, and the deleted one D; CurrentSession is the other change.
    EXPECT_EQ(summary.lines(), (std::vector<std::string>{
                                   "2 sessions added, 3 changed, 1 deleted, 1 other change in QMV 3.1.0",
                                   "2 sessions deleted in QMV 3.0.2",
                                   "1 other change in VISTRA",
                                   "1 other change in HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.",
                               }));
    // Sessions appear in the order first touched, spelled as in the file ("c", not the hive's
    // "C"). Tmp cancels out and E is unchanged, so neither is listed; the sessions that went with
    // version 3.0.2 are only counted in the summary line.
    EXPECT_EQ(summary.sessionLines(),
              (std::vector<std::string>{
                  "added session New1 of QMV 3.1.0",
                  "added session New2 of QMV 3.1.0",
                  "changed session c of QMV 3.1.0",
                  "changed session B of QMV 3.1.0",
                  "deleted session D of QMV 3.1.0: 1 key, 1 value (" + q + "\\Sessions\\D)",
                  "changed session A of QMV 3.1.0",
              }));
    // changes() counts single changes rather than net sessions, so it equals the length of the
    // full list. The run above was dry, so this one starts from the same hive.
    EXPECT_EQ(summary.changes(), describe(zel::importRegFile(hive, file, true)).size());
}

}  // namespace
