// The private folders of a window that was killed (a session dragged out as a file) are removed
// at the next start; the folders of running programs never are. The windows are stood in for by
// forked children that make their folder as a window does and then wait to be killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/ProcessStamp.h"
#include "platform/temp/PrivateTempFolder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace zel::platform;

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

// A child process that made the program's folder with a dragged file in it and waits.
struct Window {
    pid_t pid = -1;
    std::string folder;
    bool reaped = false;

    Window() {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(pipe[0]);
            std::string line;
            try {
                const std::string sub = programTempFolder().newSubfolder();
                std::ofstream(sub + "/zelQMV.REG") << "REGEDIT4\r\n";
                line = programTempFolder().path() + "\n";
            } catch (...) {
                line = "\n";
            }
            (void)!::write(pipe[1], line.data(), line.size());
            for (;;) ::pause();
        }
        ::close(pipe[1]);
        char c;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') folder += c;
        ::close(pipe[0]);
    }
    void kill(bool reap) {
        ::kill(pid, SIGKILL);
        if (reap) {
            ::waitpid(pid, nullptr, 0);
            reaped = true;
        } else {
            // Dead but not reaped: a zombie until waited for.
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        }
    }
    ~Window() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

TEST(OrphanedTempFolders, TheFoldersOfEndedProgramsGoAndThoseOfRunningOnesStay) {
    zeltest::TempDir dir;
    TmpDirScope tmp(dir.path().string());

    Window killed, zombie, running;
    for (const Window* w : {&killed, &zombie, &running}) {
        ASSERT_GT(w->pid, 0);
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
