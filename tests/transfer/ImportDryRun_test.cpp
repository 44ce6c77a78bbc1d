// A dry run of an import works its changes out without writing them: it reports exactly what the
// import then does, also where the file changes a key it deleted or made itself, and leaves the
// hive as it was.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/RegFileImport.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

// Registry calls take the path with its leading backslash; the lines of a .reg file need the root
// key's name in front, so kFileRoot and kSessions serve the file text.
const std::string kRoot = "\\Software\\Veltrane Systems Inc.";
const std::string kFileRoot = "HKEY_CURRENT_USER" + kRoot;
const std::string kSessions = kFileRoot + "\\QMV\\3.1.0\\Sessions";

// Writes a key, its values (name, type number, raw bytes) and then its subkeys depth first, so
// that comparing two strings compares whole trees.
std::string dump(const RegKey& key) {
    std::string out = key.path() + "\n";
    for (const auto& v : key.values())
        out += "  " + v.name + " " + std::to_string(v.type) + " " +
               std::string(v.data.begin(), v.data.end()) + "\n";
    for (const auto& name : key.subkeyNames()) out += dump(*key.openSubkey(name));
    return out;
}

// One string per change, led by its line in the file. Removed sessions are added by product and
// version: two from QMV 3.1.0 append " [QMV 3.1.0: 2]".
std::vector<std::string> describe(const std::vector<zel::RegFileChange>& changes) {
    std::vector<std::string> out;
    for (const auto& c : changes) {
        out.push_back("line " + std::to_string(c.line) + ": " + zel::describeChange(c));
        for (const auto& r : c.removedSessions)
            out.back() +=
                " [" + r.product + " " + r.version + ": " + std::to_string(r.sessions) + "]";
    }
    return out;
}

TEST(ImportDryRun, ReportsWhatTheImportDoesAndWritesNothing) {
    const std::string prod = "[" + kSessions + "\\Prod]\r\n";
    // In the first row the hive still holds Server=$ZGW1 during a dry run, and the file sets that
    // same text after deleting the key. Against the hive alone the line would look like no change,
    // but the import really writes the value anew.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a deleted session made again holds none of its old values",
         "[-" + kSessions + "\\Prod]\r\n" + prod + "\"Server\"=\"$ZGW1\"\r\n\"New\"=\"1\"\r\n"},
        {"a value deleted and set again, a value set twice",
         prod + "\"Server\"=-\r\n\"server\"=\"$ZGW1\"\r\n\"A\"=\"1\"\r\n\"A\"=\"1\"\r\n" + prod +
             "\"a\"=\"1\"\r\n\"Old\"=dword:2\r\n"},
        {"a key the file made, deleted with what it holds",
         "[" + kSessions + "\\Tmp\\DefaultACLs]\r\n\"U\"=\"G\"\r\n[" + kSessions +
             "\\Tmp]\r\n\"X\"=\"1\"\r\n[-" + kSessions + "\\Tmp]\r\n"},
        {"a product deleted after changes below it, then made again",
         prod + "\"Extra\"=\"1\"\r\n[" + kFileRoot + "\\QMV\\2.0.0\\Sessions\\B]\r\n[-" +
             kFileRoot + "\\qmv]\r\n" + prod + "\"Server\"=\"x\"\r\n[-" + kSessions + "]\r\n"},
        {"the maker's key deleted, sessions counted by version",
         "[" + kFileRoot + "\\VISTRA\\4.2.0\\Sessions\\V]\r\n[-" + kFileRoot + "]\r\n"},
        {"deleting what is not there changes nothing",
         "[-" + kSessions + "\\None]\r\n" + prod + "\"Missing\"=-\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh hive for each row, since the last step of the loop really imports.
        zeltest::TempDir dir;
        auto hive = Hive::open(dir.hive("hive.db"));
        auto session = RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Prod");
        session.setString("Server", "$ZGW1");
        session.setDword("Old", 1);
        session.createSubkey("DefaultACLs").setString("SUPER.SUPER", "G-RWEP");
        RegKey::create(hive, kRoot + "\\QMV\\3.1.0\\Sessions\\Test").setString("X", "1");
        RegKey::create(hive, kRoot + "\\QMV\\2.0.0\\Sessions\\A");
        const std::string file = "REGEDIT4\r\n\r\n" + c.body;
        const std::string before = dump(RegKey::root(hive));

        // The dry runs come first: they must start from the same hive as the real import at the
        // end, which changes it.
        const auto dry = describe(zel::importRegFile(hive, file, true));
        EXPECT_EQ(dump(RegKey::root(hive)), before);
        std::vector<std::string> streamed;
        // The streaming form hands over one change at a time; they must match the returned list in
        // text and order.
        zel::importRegFileStreaming(hive, file, true, [&](const zel::RegFileChange& change) {
            streamed.push_back(describe({change}).front());
        });
        EXPECT_EQ(streamed, dry);
        EXPECT_EQ(dump(RegKey::root(hive)), before);
        EXPECT_EQ(describe(zel::importRegFile(hive, file, false)), dry);
    }
}

}  // namespace
