/*
 * Tests how client programs are found beside the running utility, matched with their keys in the
 * hive and given the sessions of an earlier version. The fixture builds a temporary bin folder
 * with the utility in it and a hive of its own. DiscoverClients() takes no arguments, so the
 * program file and the current hive have to be set before it runs and put back afterwards. Its
 * list goes on to CheckLocators(), which marks the entries whose key exists, or to
 * EnsureLocators(), which also creates a missing version key and may ask the upgrade question.
 */
#include "app/ClientDiscovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppPaths.h"
#include "app/UpgradeSessions.h"
#include "platform/registry/Registry.h"
#include "support/PeFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

using namespace zel;
using zeltest::PeFixture;
namespace fs = std::filesystem;

namespace {

const std::string kRoot(kMakerRootKey);

class Discovery : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(dir.path() / "bin");
        hive = reg::Hive::open(dir.file("registry.db"));
        reg::Hive::setCurrent(hive);
        utility = bin("zelConfig");
        zeltest::WritePeFixture(utility, {"zelSetupDesk", "ZEL Session Manager", "3.1.0.1"});
        savedProgram = ProgramFile();
        SetProgramFile(utility);
    }
    // Program file and current hive belong to the whole process, so a later test would otherwise
    // start with a path and a hive from this one.
    void TearDown() override {
        SetProgramFile(savedProgram);
        reg::Hive::setCurrent(nullptr);
    }
    std::string bin(const std::string& name) const { return (dir.path() / "bin" / name).string(); }
    // Keeps the order of the list, which one test compares with the order of the folder.
    static std::vector<std::string> names(const std::vector<TSessionLocator>& list) {
        std::vector<std::string> out;
        for (auto& l : list) out.push_back(l.internalName());
        return out;
    }

    zeltest::TempDir dir;
    zeltest::ScriptedUiServices ui;
    std::shared_ptr<reg::Hive> hive;
    std::string utility, savedProgram;
};

TEST_F(Discovery, OnlyTheUtilityGivesNoClient) {
    EXPECT_TRUE(DiscoverClients().empty());
}

TEST_F(Discovery, ClientsAreFoundAndOthersSkipped) {
    zeltest::WritePeFixture(bin("qmv.exe"), {"zelQMV", "QMV Client", "3.1.0.5"});
    // The blank before the internal name does not stop the file from being a client, and
    // internalName() gives it back with the blank.
    zeltest::WritePeFixture(bin("bell64.exe"),
                            {" zelBellward", "Bellward", "2.0.1.0", "040904E4", true});
    zeltest::WritePeFixture(bin("acme.exe"), {"acmTool"});  // other maker
    zeltest::WritePeFixture(bin("german.exe"),
                            {"zelReel", "R", "1.0.0.0", "040704E4"});  // language
    zeltest::WritePeFixture(bin("unicode.exe"),
                            {"zelReel", "R", "1.0.0.0", "040904B0"});  // code page
    // The folder has a matching name and the text file a matching content, but neither is a
    // program with version information.
    fs::create_directory(bin("zelFolder"));
    std::ofstream(bin("notes.txt")) << "zelQMV is not a program";
    fs::copy_file(utility, bin("zelConfigCopy"));       // the utility under another name: a client
    fs::create_symlink(utility, bin("zelConfigLink"));  // the running program by another path

    auto clients = DiscoverClients();
    auto found = names(clients);
    // A folder walk has no fixed order, so the names are sorted before they are compared. The
    // blank sorts before "z", which puts " zelBellward" first.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{" zelBellward", "zelQMV", "zelSetupDesk"}));

    // Listing order is the folder's own.
    std::vector<std::string> listed;
    // The expected order comes from a second walk of the same folder. Nothing may be added or
    // removed between DiscoverClients() and this loop, or the two orders could differ.
    for (auto& e : fs::directory_iterator(dir.path() / "bin")) {
        auto n = e.path().filename().string();
        if (n == "qmv.exe" || n == "bell64.exe" || n == "zelConfigCopy") listed.push_back(n);
    }
    std::vector<std::string> expected;
    for (auto& n : listed)
        expected.push_back(n == "qmv.exe"      ? "zelQMV"
                           : n == "bell64.exe" ? " zelBellward"
                                               : "zelSetupDesk");
    EXPECT_EQ(names(clients), expected);

    auto qmv = std::find_if(clients.begin(), clients.end(),
                            [](auto& l) { return l.internalName() == "zelQMV"; });
    EXPECT_EQ(qmv->fileDescription(), "QMV Client");
    EXPECT_EQ(qmv->productVersion(), "3.1.0.5");
    // Discovery alone leaves Found at 0; the hive is looked at by the calls that follow it.
    EXPECT_EQ(qmv->Found, 0);
}

// The utility's own ELF program file (this test program carries the same section) copied under
// another name is a client.
TEST_F(Discovery, CopyOfOurOwnExecutableIsAClient) {
    // The link leads to the running test program, and copy_file follows it, so the copy is a real
    // ELF file and not a written fixture.
    fs::copy_file("/proc/self/exe", bin("zelConfig2"));
    auto clients = DiscoverClients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].internalName(), "zelSetupDesk");
    EXPECT_EQ(clients[0].productVersion(), ZEL_VERSION_TEXT);
}

TEST_F(Discovery, EnsureCreatesTheVersionKeyAndCheckFindsIt) {
    zeltest::WritePeFixture(bin("qmv.exe"), {"zelQMV", "QMV Client", "3.1.0.5"});
    auto clients = DiscoverClients();
    ASSERT_EQ(clients.size(), 1u);
    CheckLocators(clients);
    EXPECT_EQ(clients[0].Found, 0);
    EXPECT_FALSE(hive->keyExists(kRoot + "\\QMV\\3.1.0"));
    EnsureLocators(clients);
    EXPECT_EQ(clients[0].Found, 1);
    EXPECT_TRUE(hive->keyExists(kRoot + "\\QMV\\3.1.0"));
    EXPECT_TRUE(ui.messages.empty());  // no earlier version: no question
    // Reset by hand to show that CheckLocators() sets the mark from the key that exists now, and
    // that it is not left over from EnsureLocators().
    clients[0].Found = 0;
    CheckLocators(clients);
    EXPECT_EQ(clients[0].Found, 1);
}

TEST_F(Discovery, SessionLocatorIsFoundByItsSessionsKey) {
    auto loc = TSessionLocator::fromArguments({"qmv", "3.1.0", "Prod"});
    EXPECT_EQ(LocatorKeyPath(loc), kRoot + "\\QMV\\3.1.0\\Sessions");
    std::vector<TSessionLocator> one{loc};
    // The version key alone is not enough for a locator that names a session: its path ends in
    // Sessions, so Found stays 0 until that key exists too.
    reg::RegKey::create(hive, kRoot + "\\QMV\\3.1.0");
    CheckLocators(one);
    EXPECT_EQ(one[0].Found, 0);
    reg::RegKey::create(hive,
                        kRoot + "\\QMV\\3.1.0\\Sessions");  // the session itself is not needed
    CheckLocators(one);
    EXPECT_EQ(one[0].Found, 1);
    // Each part that is not given shortens the path: a product alone ends at the product key, and
    // an empty locator at the maker root.
    EXPECT_EQ(LocatorKeyPath(TSessionLocator::fromArguments({"qmv"})), kRoot + "\\QMV");
    EXPECT_EQ(LocatorKeyPath(TSessionLocator{}), kRoot);
}

// --- upgrade ---

class Upgrade : public Discovery {
  protected:
    // Writes the version into each value, so that a copy shows where it came from: 3.1.0 gets
    // CurrentSession "S3.1.0" and GateAddress "host-3.1.0".
    void store(const std::string& product, std::initializer_list<const char*> versions) {
        for (const char* v : versions) {
            auto key = reg::RegKey::create(hive, kRoot + "\\" + product + "\\" + v);
            key.setString("CurrentSession", std::string("S") + v);
            key.createSubkey("Sessions\\Prod").setString("GateAddress", std::string("host-") + v);
        }
    }
    static TSessionLocator locator(const std::string& internalName, const std::string& version) {
        TSessionLocator l;
        l.setInternalName(internalName);
        l.setProductVersion(version);
        return l;
    }
};

// Both stored versions come before 3.2.0, and the nearer one, 3.1.0, has to be offered. The answer
// is queued before the call, because the question is asked inside it.
TEST_F(Upgrade, QuestionNamesThePreviousVersionAndYesCopiesTheWholeTree) {
    store("QMV", {"3.0.0", "3.1.0"});
    ui.answerMessages({MsgResult::yes});
    UpgradeSessions(locator("zelQMV", "3.2.0.7"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Upgrade Question");
    EXPECT_EQ(ui.messages[0].text,
              "Upgrade previous session information for QMV, from version 3.1.0 to version 3.2.0?");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::question);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::yesNo);
    auto copied = reg::RegKey::open(hive, kRoot + "\\QMV\\3.2.0");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value("CurrentSession")->text(), "S3.1.0");
    EXPECT_EQ(copied->openSubkey("Sessions\\Prod")->value("GateAddress")->text(), "host-3.1.0");
    EXPECT_TRUE(hive->keyExists(kRoot + "\\QMV\\3.1.0\\Sessions\\Prod"));  // the source stays
}

TEST_F(Upgrade, NoCopiesNothingAndIsNotAskedAgain) {
    store("QMV", {"3.1.0"});
    zeltest::WritePeFixture(bin("qmv.exe"), {"zelQMV", "QMV Client", "3.2.0.1"});
    auto clients = DiscoverClients();
    ui.answerMessages({MsgResult::no});
    EnsureLocators(clients);
    EXPECT_EQ(ui.messages.size(), 1u);
    // After a No the new version key exists all the same, but with no subkeys and no values. The
    // second EnsureLocators() call must then leave the message count at 1.
    auto created = reg::RegKey::open(hive, kRoot + "\\QMV\\3.2.0");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->subkeyNames().empty());
    EXPECT_TRUE(created->values().empty());
    EnsureLocators(clients);  // next start
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(Upgrade, CasesWithoutQuestion) {
    struct Case {
        const char* what;
        std::vector<const char*> stored;
        const char* version;
    };
    const std::vector<Case> cases = {
        {"key exists", {"3.1.0"}, "3.1.0.9"},
        {"only non-version subkeys", {"Settings", "3.1", "3.1.0.0"}, "3.2.0.0"},
        {"text order: 10.0.0 sorts before 9.0.0", {"9.0.0"}, "10.0.0.0"},
        {"no product key", {}, "3.1.0.0"},
        {"no version", {"3.1.0"}, ""},
    };
    for (const auto& c : cases) {
        // Keys left by the case before could count as an earlier version, so each case starts
        // without the maker root.
        hive->deleteTree(kRoot);
        for (const char* v : c.stored) reg::RegKey::create(hive, kRoot + "\\QMV\\" + v);
        UpgradeSessions(locator("zelQMV", c.version));
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
    UpgradeSessions(TSessionLocator{});
    EXPECT_TRUE(ui.messages.empty());
}

// 3.0.5 lies between the two stored versions, so 3.0.0 is offered and the higher 3.1.0 is passed
// over.
TEST_F(Upgrade, TextOrderPicksThePreviousVersion) {
    store("QMV", {"3.0.0", "3.1.0"});
    ui.answerMessages({MsgResult::no});
    UpgradeSessions(locator("zelQMV", "3.0.5.0"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("from version 3.0.0 to version 3.0.5?"), std::string::npos);
}

TEST_F(Upgrade, TheUtilityItselfIsCopiedWithoutAsking) {
    store("SetupDesk", {"3.0.0"});
    UpgradeSessions(locator("ZELSETUPDESK", "3.1.0.1"));  // any case
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(hive->keyExists(kRoot + "\\SetupDesk\\3.1.0"));
    // The nearest earlier version is now 3.1.0, itself a copy made above. Its CurrentSession still
    // reads "S3.0.0", so that is the value expected in 3.2.0.
    UpgradeSessions(locator("zelSetupDesk", "3.2.0.1"));
    EXPECT_TRUE(ui.messages.empty());
    auto copied = reg::RegKey::open(hive, kRoot + "\\SetupDesk\\3.2.0");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value("CurrentSession")->text(), "S3.0.0");
}

}  // namespace
