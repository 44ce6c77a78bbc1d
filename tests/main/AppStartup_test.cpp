/*
 * Checks how the program starts: loading the image library and the settings object, the answers to
 * information arguments, the libraries the built executable maps, and the main window chosen for
 * each level. The fixture gives each of its tests a new registry hive in a temporary folder and
 * collects user messages in a list, so that failures can be read back. The hive has to be current
 * before the modules are initialised or a window is opened, because settings and sessions are
 * looked up there.
 */
#include "main/AppStartup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "explorer/TfrmZelExplorer.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/process/RunProcess.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/registry/Registry.h"
#include "properties/qt/TfrmConfigure.h"
#include "app/ProgramSettings.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

using namespace zel;
using zel::reg::RegKey;

namespace {

class ModulesTest : public ::testing::Test {
  protected:
    void SetUp() override { reg::Hive::setCurrent(reg::Hive::open(dir.file("registry.db"))); }
    void TearDown() override {
        // Runs while the hive is still current, since the settings object sits on it. The
        // temporary folder is a member and goes only after TearDown.
        FinaliseModules();
        reg::Hive::setCurrent(nullptr);
    }
    zeltest::TempDir dir;
    zeltest::ScriptedUiServices ui;
};

}  // namespace

TEST_F(ModulesTest, MissingOrForeignImageLibraryEndsStartUpWithTheSystemText) {
    // The new folder holds no zelimg.dll, so the load fails with ENOENT. The message must carry
    // the system's text as well as the file name.
    EXPECT_FALSE(InitialiseModules(QString::fromStdString(dir.path().string())));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
    EXPECT_NE(ui.messages[0].text.find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("zelimg.dll"), std::string::npos);
    EXPECT_EQ(ProgramSettings(), nullptr);

    // A file that exists but is no library must fail differently, with ENOEXEC. Closing it first
    // puts its bytes on disk before the load, and back() is needed because the first failure's
    // message is still in the list.
    QFile text(QString::fromStdString(dir.file("zelimg.dll")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    EXPECT_FALSE(InitialiseModules(QString::fromStdString(dir.path().string())));
    EXPECT_NE(ui.messages.back().text.find(std::strerror(ENOEXEC)), std::string::npos);
}

TEST_F(ModulesTest, BuiltImageLibraryLoadsAndTheSettingsObjectSitsOnTheOwnSession) {
    // The zone list may already have been built in this process, so the test compares before and
    // after instead of expecting false.
    const bool zonesBuilt = SystemTimeZonesBuilt();
    ASSERT_TRUE(InitialiseModules(QStringLiteral(ZEL_BINARY_DIR)));
    EXPECT_EQ(SystemTimeZonesBuilt(), zonesBuilt);  // left for the first Properties dialog
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ImageLibrary::instance().isLoaded());
    EXPECT_NE(ProgramSettings(), nullptr);
    EXPECT_TRUE(reg::Hive::current()->keyExists(
        "\\Software\\Veltrane Systems Inc.\\SetupDesk\\3.1.0\\Sessions"));
}

// What the dynamic loader maps when zelConfig starts: the sound libraries (Qt Multimedia, the
// sound server's client, the codecs) wait for the first sound, in a module of their own.
TEST(AppStartup, TheProgramLoadsNoSoundLibraryBeforeItsFirstSound) {
    // With LD_TRACE_LOADED_OBJECTS set, the dynamic loader prints the libraries and ends without
    // running the program. Going through env sets the variable for that child alone.
    const auto mapped =
        platform::runProcess("env", {"LD_TRACE_LOADED_OBJECTS=1", ZEL_ZELCONFIG}, true);
    ASSERT_TRUE(mapped.started);
    // Proves that the trace lists libraries at all; empty output would pass the absence checks
    // below.
    ASSERT_NE(mapped.output.find("libQt6Widgets"), std::string::npos) << mapped.output;
    for (const char* library : {"libQt6Multimedia", "libpulse", "libsndfile"})
        EXPECT_EQ(mapped.output.find(library), std::string::npos) << library;
}

TEST(AppStartup, HelpAndVersionNeedNothingButTheProgramFile) {
    auto version = InfoArgumentsText({"--version"});
    ASSERT_TRUE(version);
    EXPECT_NE(version->find("ZEL Session Manager) " ZEL_VERSION_TEXT), std::string::npos)
        << *version;
    auto help = InfoArgumentsText({"--help"});
    ASSERT_TRUE(help);
    for (const char* word : {"product", "version", "session", "/cache", "--version"})
        EXPECT_NE(help->find(word), std::string::npos) << word;
    // A product name or an empty list asks for no information, so there is no text.
    EXPECT_FALSE(InfoArgumentsText({"qmv"}));
    EXPECT_FALSE(InfoArgumentsText({}));
}

TEST_F(ModulesTest, MainWindowIsTheExplorerAtItsLevelOrTheSessionWindow) {
    RegKey::create(reg::Hive::current(), "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions");
    auto loc = TSessionLocator::fromArguments({"qmv", "3.1.0"});
    for (auto level :
         {RootNodeClass::TZelNodeProduct, RootNodeClass::TZelNodeApp, RootNodeClass::TZelNodeVer}) {
        auto window = openMainWindow(loc, level);
        EXPECT_NE(qobject_cast<TfrmZelExplorer*>(window.get()), nullptr)
            << RootNodeClassName(level);
    }

    // The session level: the session's Properties dialog (on the program-wide settings object).
    CreateProgramSettings(reg::Hive::current());
    // The third argument names a session. The set-up above created only the Sessions key, so the
    // Prod key found at the end was made by the calls from here on.
    auto session = TSessionLocator::fromArguments({"qmv", "3.1.0", "Prod"});
    auto window = openMainWindow(session, RootNodeClass::None);
    ASSERT_NE(qobject_cast<TfrmConfigure*>(window.get()), nullptr);
    EXPECT_EQ(window->windowTitle(), "Prod Properties");
    EXPECT_TRUE(reg::Hive::current()->keyExists(
        "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod"));
}
