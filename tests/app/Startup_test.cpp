/*
 * Tests how the command line and the programs beside the utility decide the level at which the
 * session tree opens. ResolveStartLocator() turns the arguments into a locator and falls back to
 * the first client found when they name nothing that exists. ChooseRootNodeClass() then picks the
 * level from the parts that are filled in, but only when Found is set. The fixture's bin folder
 * holds just the utility, so a test without further programs has no client to fall back to.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppPaths.h"
#include "platform/registry/Registry.h"
#include "support/PeFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

using namespace zel;

namespace {

const std::string kRoot(kMakerRootKey);

class StartupCase : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "bin");
        hive = reg::Hive::open(dir.file("registry.db"));
        reg::Hive::setCurrent(hive);
        saved = ProgramFile();
        SetProgramFile(bin("zelConfig"));
        zeltest::WritePeFixture(bin("zelConfig"),
                                {"zelSetupDesk", "ZEL Session Manager", "3.1.0.1"});
    }
    void TearDown() override {
        SetProgramFile(saved);
        reg::Hive::setCurrent(nullptr);
    }
    std::string bin(const std::string& n) const { return (dir.path() / "bin" / n).string(); }
    // The path is appended to the root as it is, so it has to begin with a backslash.
    void key(const std::string& path) { reg::RegKey::create(hive, kRoot + path); }

    zeltest::TempDir dir;
    zeltest::ScriptedUiServices ui;
    std::shared_ptr<reg::Hive> hive;
    std::string saved;
};

}  // namespace

TEST_F(StartupCase, CommandLineLandsAtItsLevel) {
    key("\\QMV\\3.1.0\\Sessions");
    key("\\VISTRA");
    struct Case {
        std::vector<std::string> args;
        RootNodeClass level;
        const char* internalName;
    };
    // The level follows the last part given, and None stands for a full session. Parts are
    // trimmed, so a session of blanks counts as not given and the result is the version level.
    // "Prod" itself is not stored: its Sessions key is enough.
    const std::vector<Case> cases = {
        {{}, RootNodeClass::TZelNodeProduct, ""},
        {{" qmv "}, RootNodeClass::TZelNodeApp, "zelQMV"},
        {{"qmv", "3.1.0"}, RootNodeClass::TZelNodeVer, "zelQMV"},
        {{"qmv", "3.1.0", "Prod"}, RootNodeClass::None, "zelQMV"},
        {{"qmv", "3.1.0", "   "}, RootNodeClass::TZelNodeVer, "zelQMV"},
        {{"qmv", "9.9.9"}, RootNodeClass::TZelNodeProduct, ""},  // missing key: as without args
        {{"vistra", "1.0.0", "S"}, RootNodeClass::TZelNodeProduct, ""},
        {{"/cache", dir.path().string()}, RootNodeClass::TZelNodeProduct, ""},
    };
    for (const auto& c : cases) {
        auto loc = ResolveStartLocator(c.args);
        EXPECT_EQ(ChooseRootNodeClass(loc), c.level) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(loc.internalName(), c.internalName);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartupCase, WithoutArgumentsTheFirstClientBesideTheProgramWins) {
    zeltest::WritePeFixture(bin("qmv.exe"), {"zelQMV", "QMV", "3.1.0.5"});
    auto loc = ResolveStartLocator({});
    EXPECT_EQ(loc.internalName(), "zelQMV");
    // No key was stored by this test. Resolving created the version key for the client, which is
    // why the locator counts as found and opens at the version level.
    EXPECT_EQ(loc.Found, 1);
    EXPECT_EQ(ChooseRootNodeClass(loc), RootNodeClass::TZelNodeVer);
    EXPECT_TRUE(hive->keyExists(kRoot + "\\QMV\\3.1.0"));
    // Arguments that name nothing fall back to the same client.
    EXPECT_EQ(ResolveStartLocator({"bellward"}).internalName(), "zelQMV");
}

TEST(RootNodeClass, NotFoundOpensTheProducts) {
    auto loc = TSessionLocator::fromArguments({"qmv", "3.1.0", "Prod"});
    EXPECT_EQ(ChooseRootNodeClass(loc), RootNodeClass::TZelNodeProduct);
    // The same three parts give another level once Found is set, so the mark is checked before the
    // parts.
    loc.Found = 1;
    EXPECT_EQ(ChooseRootNodeClass(loc), RootNodeClass::None);
    EXPECT_STREQ(RootNodeClassName(RootNodeClass::TZelNodeVer), "version");
}
