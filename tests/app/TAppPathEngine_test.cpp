/*
 * Tests where the cache directory is placed and when start-up has to stop. Constructing the engine
 * does all the work: it reads the arguments, creates the directory, sets the process-wide cache
 * directory and reports problems as messages. A "/cache" redirection that cannot be used ends the
 * program, while a default directory that cannot be created is only reported.
 */
#include "app/TAppPathEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppPaths.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

using zel::TAppPathEngine;
namespace fs = std::filesystem;

namespace {

struct Fixture {
    zeltest::TempDir dir;
    zeltest::ScriptedUiServices ui;
    // Uses dir in its initialiser, so it has to be declared after it.
    std::string appData = dir.file("appdata");
    // The engine leaves the process-wide cache directory pointing into this fixture's folder. The
    // body runs before dir is destroyed, so the setting is reset while the folder still exists.
    ~Fixture() { zel::SetCacheDirectory(""); }
    TAppPathEngine::Inputs inputs(std::vector<std::string> args,
                                  std::string program = "/opt/zel/zelConfig.exe") {
        return {std::move(args), appData, std::move(program), "3.10"};
    }
};

}  // namespace

TEST(AppPathEngine, DefaultDirectoryIsCreatedInLocalAppData) {
    Fixture f;
    TAppPathEngine engine(f.inputs({}));
    EXPECT_FALSE(engine.terminating());
    EXPECT_EQ(engine.cacheDirectory(), f.appData + "/zel/zelConfig 3.10/");
    EXPECT_TRUE(fs::is_directory(f.appData + "/zel/zelConfig 3.10"));
    EXPECT_EQ(zel::CacheDirectory(), engine.cacheDirectory());
    EXPECT_TRUE(f.ui.messages.empty());

    // The folder name takes the program's file name up to its first dot, so "zelConfig",
    // "zelConfig.exe" and "zelConfig.old.exe" share one directory.
    TAppPathEngine noDot(f.inputs({}, "/opt/zel/zelConfig"));
    EXPECT_EQ(noDot.cacheDirectory(), f.appData + "/zel/zelConfig 3.10/");
    TAppPathEngine twoDots(f.inputs({}, "/opt/zel/zelConfig.old.exe"));
    EXPECT_EQ(twoDots.cacheDirectory(), f.appData + "/zel/zelConfig 3.10/");
}

TEST(AppPathEngine, CacheRedirection) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool terminates;
        const char* message;  // start of the error text, or "" for none
    };
    Fixture f;
    const std::string target = f.dir.file("target");
    const std::string busy = f.dir.file("busy");
    fs::create_directory(target);
    fs::create_directory(busy);
    // The engine probes the folder with a file of this name. One that is already there makes it
    // refuse the location and must not be overwritten or removed.
    std::ofstream(busy + "/chk.tmp") << "already here";
    const std::string missing = f.dir.file("missing");

    // The switch is trimmed and compared without case. It counts only with exactly one argument
    // after it: with three arguments the missing folder is not even looked at, so there is no
    // message and start-up goes on.
    const std::vector<Case> cases = {
        {"upper case, writable", {" /CACHE ", " " + target + " "}, false, ""},
        {"missing folder", {"/cache", missing}, true, "Directory "},
        {"chk.tmp already there", {"/cache", busy}, true, "Cache location "},
        {"three arguments", {"/cache", missing, "x"}, false, ""},
    };
    for (const auto& c : cases) {
        f.ui.messages.clear();
        TAppPathEngine engine(f.inputs(c.args));
        EXPECT_EQ(engine.terminating(), c.terminates) << c.what;
        if (*c.message) {
            ASSERT_EQ(f.ui.messages.size(), 1u) << c.what;
            // A search backwards from position 0 can match only at the start, so this checks how
            // the text begins.
            EXPECT_EQ(f.ui.messages[0].text.rfind(c.message, 0), 0u) << c.what;
            EXPECT_EQ(f.ui.messages[0].icon, zel::MsgIcon::error);
            EXPECT_EQ(f.ui.messages[0].buttons, zel::MsgButtons::ok);
        } else {
            EXPECT_TRUE(f.ui.messages.empty()) << c.what;
        }
    }

    // The accepted redirection: the cache lies in the folder and the probe is gone.
    TAppPathEngine engine(f.inputs({"/cache", target}));
    // The redirection replaces only the base folder; the part below it is the same as in the
    // default place.
    EXPECT_EQ(engine.cacheDirectory(), target + "/zel/zelConfig 3.10/");
    EXPECT_FALSE(fs::exists(target + "/chk.tmp"));
    // The refused one keeps the file that was there.
    EXPECT_TRUE(fs::exists(busy + "/chk.tmp"));
}

TEST(AppPathEngine, ExactErrorTexts) {
    Fixture f;
    TAppPathEngine missing(f.inputs({"/cache", "/no/such/folder"}));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text,
              "Directory /no/such/folder does not exist, cannot redirect application cache to "
              "non-existing location.\r\nApplication is terminating.");
    EXPECT_EQ(f.ui.messages[0].caption, "ZEL Session Manager");

    const std::string busy = f.dir.file("busy");
    fs::create_directory(busy);
    std::ofstream(busy + "/chk.tmp") << "x";
    TAppPathEngine refused(f.inputs({"/cache", busy}));
    // The message about the missing folder is still in the list, so the new one is the last.
    EXPECT_EQ(f.ui.messages.back().text, "Cache location " + busy +
                                             " does not have read/write access.\r\nApplication is "
                                             "terminating.");

    // A default directory that cannot be created: reported, and start-up goes on.
    std::ofstream(f.dir.file("file")) << "x";
    // A plain file stands where the base folder should be, so nothing can be created below it,
    // whatever rights the test runs with. inputs() reads appData at each call, so the change
    // reaches the next engine.
    f.appData = f.dir.file("file");
    TAppPathEngine blocked(f.inputs({}));
    EXPECT_FALSE(blocked.terminating());
    EXPECT_EQ(f.ui.messages.back().text,
              "Can not create directory " + f.appData + "/zel/zelConfig 3.10");
}
