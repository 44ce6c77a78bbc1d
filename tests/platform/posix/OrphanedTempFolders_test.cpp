// The private folders of a window that was killed (a session dragged out as a file) are removed
// at the next start; the folders of running programs never are. The windows are stood in for by
// programs of their own that make their folder as a window does and then wait to be killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/process/ProcessStamp.h"
#include "platform/temp/PrivateTempFolder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace zel::platform;

const char* const kSelf = "/proc/self/exe";
constexpr const char* kFolderLine = "folder: ";

// $TMPDIR points at the test's folder while it lives.
class TmpDirScope {
  public:
    explicit TmpDirScope(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpDirScope() {
        if (old_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_.c_str(), 1);
    }

  private:
    std::string old_;
};

// Run by the test below as a program of its own (a window): makes the program's folder with a
// dragged file in it, prints the folder and waits to be killed.
TEST(OrphanedTempFoldersWindow, DISABLED_MakesItsFolderAndWaits) {
    const std::string sub = programTempFolder().newSubfolder();
    std::ofstream(sub + "/zelQMV.REG") << "REGEDIT4\r\n";
    std::cout << kFolderLine << programTempFolder().path() << std::endl;
    for (;;) ::pause();
}

// A window stood in for by this test program started anew (exec, not a forked copy: a copy
// would share this process's own program folder once any earlier test made it).
struct Window {
    zeltest::ChildProcess process{kSelf,
                                  {kSelf, "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=OrphanedTempFoldersWindow.*"}};
    std::string folder;

    Window() {
        for (std::string line; folder.empty() && process.readLine(line);)
            if (line.starts_with(kFolderLine)) folder = line.substr(std::strlen(kFolderLine));
    }
    pid_t pid() const { return process.pid(); }
    void kill(bool reap) {
        ::kill(pid(), SIGKILL);
        if (reap) {
            process.wait();
        } else {
            // Dead but not reaped: a zombie until waited for.
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(pid()), &info, WEXITED | WNOWAIT);
        }
    }
};

TEST(OrphanedTempFolders, TheFoldersOfEndedProgramsGoAndThoseOfRunningOnesStay) {
    zeltest::TempDir dir;
    TmpDirScope tmp(dir.path().string());

    Window killed, zombie, running;
    for (const Window* w : {&killed, &zombie, &running}) {
        ASSERT_GT(w->pid(), 0);
        ASSERT_FALSE(w->folder.empty());
        ASSERT_TRUE(fs::exists(w->folder + "/1/zelQMV.REG"));
    }
    killed.kill(true);
    zombie.kill(false);
    PrivateTempFolder mine("zel");
    const std::string own = mine.path();

    // A folder whose record names a process id in use by a process started at another time
    // (the id was given again), one without a record (made by an older program), and a folder
    // of another prefix.
    const ProcessStamp me = currentProcessStamp();
    const std::string reused = dir.file("zel-reused");
    fs::create_directory(reused);
    std::ofstream(reused + "/" + kOwnerFile) << me.id << " " << me.started + 1 << "\n";
    const std::string noRecord = dir.file("zel-legacy");
    fs::create_directory(noRecord);
    const std::string otherPrefix = dir.file("zelsession-abcdef");
    fs::create_directory(otherPrefix);
    std::ofstream(otherPrefix + "/" + kOwnerFile) << "999999999 1\n";

    removeOrphanedProgramTempFolders();

    EXPECT_FALSE(fs::exists(killed.folder));
    EXPECT_FALSE(fs::exists(zombie.folder));
    EXPECT_FALSE(fs::exists(reused));
    EXPECT_TRUE(fs::exists(running.folder + "/1/zelQMV.REG"));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::exists(noRecord));
    EXPECT_TRUE(fs::exists(otherPrefix));
}

TEST(OrphanedTempFolders, AProcessIsKnownByItsIdAndStartTime) {
    const ProcessStamp me = currentProcessStamp();
    EXPECT_EQ(me.id, static_cast<uint64_t>(::getpid()));
    EXPECT_NE(me.started, 0u);
    EXPECT_TRUE(processRunning(me));
    EXPECT_FALSE(processRunning(ProcessStamp{me.id, me.started + 1}));
    EXPECT_FALSE(processRunning(ProcessStamp{0, 0}));
}

}  // namespace
