/*
 * Tests the life of the process-wide program settings: creating them runs the upgrade hook, places
 * them on the current session of the utility's own version and creates the Sessions key, and
 * releasing them leaves changed values in the hive. The fixture sets a known own version and a
 * recording hook before each test. Without a product version the settings stay on the root and the
 * hook is not run. The last test covers the history limits, which are read from the same Window
 * key.
 */
#include "app/ProgramSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/HistorySettings.h"
#include "app/OwnVersion.h"
#include "store/RegistryRoutines.h"
#include "store/StoreFixture.h"

using namespace zel;
using zel::reg::RegKey;

namespace {

// Filled by recordUpgrade(), a plain function with no object to keep its calls in, and emptied in
// SetUp() so that each test sees only its own.
std::vector<std::string> upgradeCalls;

void recordUpgrade(const TSessionLocator& locator, const std::shared_ptr<reg::Hive>&) {
    upgradeCalls.push_back(locator.internalName() + " " + locator.productVersion());
}

class ProgramSettingsTest : public zeltest::StoreTest {
  protected:
    void SetUp() override {
        savedOwn = OwnVersionInfo();
        TSessionLocator own;
        own.setInternalName("zelSetupDesk");
        own.setProductVersion("3.1.0.7");
        SetOwnVersionInfo(own);
        upgradeCalls.clear();
        SetUpgradeSessionsHook(&recordUpgrade);
    }
    void TearDown() override {
        // Released first, while the hook and the own version that the settings were created with
        // still stand.
        ReleaseProgramSettings();
        SetUpgradeSessionsHook(nullptr);
        SetOwnVersionInfo(savedOwn);
    }
    TSessionLocator savedOwn;
};

TEST_F(ProgramSettingsTest, PlacedOnTheOwnCurrentSession) {
    RegKey::create(hive, OwnVersionKeyPath()).setString("CurrentSession", std::string(40, 's'));
    TIni& ini = CreateProgramSettings(hive);
    EXPECT_EQ(ProgramSettings(), &ini);
    EXPECT_FALSE(ini.LazyWrite());
    EXPECT_EQ(upgradeCalls, std::vector<std::string>{"zelSetupDesk 3.1.0.7"});
    EXPECT_EQ(ini.CurrentPath(), "\\Software\\Veltrane Systems Inc.\\SetupDesk\\3.1.0\\Sessions");
    // The stored name has 40 characters, and the section keeps the first 32.
    EXPECT_EQ(ini.Section(), std::string(32, 's'));

    ini.ConfirmAppOnExit = false;
    ReleaseProgramSettings();
    EXPECT_EQ(ProgramSettings(), nullptr);
    auto window = RegKey::open(hive, OwnVersionKeyPath() + "\\Window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->value("ConfirmAppOnExit")->text(), "0");
}

TEST_F(ProgramSettingsTest, DefaultSessionWhenNoneIsStored) {
    TIni& ini = CreateProgramSettings(hive);
    EXPECT_EQ(ini.Section(), "Default");
    EXPECT_TRUE(hive->keyExists(OwnVersionKeyPath() + "\\Sessions"));
}

TEST_F(ProgramSettingsTest, WithoutAVersionResourceItStaysOnTheRoot) {
    TSessionLocator own;
    own.setInternalName("zelSetupDesk");
    SetOwnVersionInfo(own);
    TIni& ini = CreateProgramSettings(hive);
    EXPECT_EQ(ini.CurrentPath(), "\\");
    EXPECT_EQ(ini.Section(), "");
    EXPECT_TRUE(upgradeCalls.empty());
    // Not even the maker root may be created when there is no version to place the settings on.
    EXPECT_TRUE(RegKey::root(hive).subkeyNames().empty());
}

TEST_F(ProgramSettingsTest, WithoutAHookNoUpgradeRuns) {
    SetUpgradeSessionsHook(nullptr);
    CreateProgramSettings(hive);
    EXPECT_TRUE(upgradeCalls.empty());
    // Setting a null hook does not leave the hook null: a default one takes its place, so the
    // getter can still be called through.
    EXPECT_NE(UpgradeSessionsHook(), nullptr);
}

TEST_F(ProgramSettingsTest, BothHistoryLimitsComeFromTheUtilitysWindowKey) {
    const struct {
        const char* what;
        std::function<void(RegKey&)> write;
        int64_t entries, days;
    } cases[] = {
        {"nothing set", [](RegKey&) {}, 500, 90},
        {"both set",
         [](RegKey& k) {
             k.setString("HistoryEntries", "20");
             k.setString("HistoryDays", " 7");
         },
         20, 7},
        {"one set", [](RegKey& k) { k.setString("HistoryDays", "365"); }, 500, 365},
        {"not a number", [](RegKey& k) { k.setString("HistoryEntries", "many"); }, 500, 90},
        {"another type", [](RegKey& k) { k.setDword("HistoryEntries", 3); }, 500, 90},
        {"below zero", [](RegKey& k) { k.setString("HistoryEntries", "-4"); }, -4, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the values of the case before; otherwise "one set" would still find the 20
        // entries of "both set".
        hive->deleteTree(OwnVersionKeyPath());
        auto window = RegKey::create(hive, OwnVersionKeyPath() + "\\Window");
        c.write(window);
        const auto read = ReadHistoryRetention(hive);
        EXPECT_EQ(read.entries, c.entries);
        EXPECT_EQ(read.days, c.days);
    }
    // Reading gives the -4 left by the last case, and applying turns it into 0. A null hive then
    // brings back the default of 500, which also keeps the 0 from reaching later tests.
    ApplyHistorySettings(hive);
    EXPECT_EQ(history::historyRetention().entries, 0) << "below zero counts as 0";
    ApplyHistorySettings(nullptr);
    EXPECT_EQ(history::historyRetention().entries, 500);
}

}  // namespace
