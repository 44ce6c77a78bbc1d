/*
 * Tests how the two history limits are read from text values in the Window key of the utility's
 * own version, and how applying them sets the retention for the whole process. The key path
 * depends on the own version, so the fixture sets a known one first and puts the old one back.
 */
#include "app/HistorySettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/OwnVersion.h"
#include "store/StoreFixture.h"

using namespace zel;
using zel::reg::RegKey;

namespace {

class HistorySettingsTest : public zeltest::StoreTest {
  protected:
    void SetUp() override {
        savedOwn = OwnVersionInfo();
        TSessionLocator own;
        own.setInternalName("zelSetupDesk");
        own.setProductVersion("3.1.0.7");
        SetOwnVersionInfo(own);
    }
    void TearDown() override { SetOwnVersionInfo(savedOwn); }
    TSessionLocator savedOwn;
};

// Each limit falls back by itself to 500 entries or 90 days when its value is missing, is no
// number or is not text. A leading blank is accepted (" 7" gives 7), and reading passes -4 through
// unchanged.
TEST_F(HistorySettingsTest, BothLimitsComeFromTheUtilitysWindowKey) {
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
        hive->deleteTree(OwnVersionKeyPath());
        auto window = RegKey::create(hive, OwnVersionKeyPath() + "\\Window");
        c.write(window);
        const auto read = ReadHistoryRetention(hive);
        EXPECT_EQ(read.entries, c.entries);
        EXPECT_EQ(read.days, c.days);
    }
    // The hive still holds the -4 of the last case, so that case has to stay last in the table.
    ApplyHistorySettings(hive);
    EXPECT_EQ(history::historyRetention().entries, 0) << "below zero counts as 0";
    ApplyHistorySettings(nullptr);
    EXPECT_EQ(history::historyRetention().entries, 500);
}

}  // namespace
