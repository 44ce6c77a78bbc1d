// A version tree copy killed at any moment must leave the hive sound and the copy either whole or
// absent: the copy is one transaction, and SQLite's write-ahead log recovers on the next open.
// The rounds kill both before and after the commit, and the test checks that both happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/TRegIniFile.h"
#include "support/TempDir.h"
#include "support/posix/IntegrityCheck.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

const std::string kProduct = "\\Software\\Veltrane Systems Inc.\\QMV";
const std::string kSource = kProduct + "\\3.1.0";
const std::string kTarget = kProduct + "\\3.2.0";

struct TreeCount {
    size_t keys = 0;
    size_t values = 0;
    bool operator==(const TreeCount&) const = default;
};

TreeCount countTree(const RegKey& key) {
    TreeCount count{1, key.valueNames().size()};
    for (const std::string& name : key.subkeyNames()) {
        TreeCount sub = countTree(*key.openSubkey(name));
        count.keys += sub.keys;
        count.values += sub.values;
    }
    return count;
}

// The child: opens the hive on its own (no SQLite handle crosses the fork), reports on the pipe
// when it starts ('s') and when the copy has committed ('c'), then waits to be killed, so that a
// kill late in a round lands after the commit with the connection still open.
pid_t startCopy(const std::string& file, int reportFd) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 0;
        try {
            auto hive = Hive::open(file);
            if (::write(reportFd, "s", 1) != 1) _exit(2);
            hive->copyTree(kSource, kTarget);
            if (::write(reportFd, "c", 1) != 1) _exit(2);
            for (;;) pause();
        } catch (...) {
            rc = 1;
        }
        _exit(rc);
    }
    return pid;
}

// Reads the child's reports up to its end (the child is dead, so the pipe holds all of them).
std::string drain(int fd) {
    std::string reports;
    char buffer[16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) reports.append(buffer, size_t(n));
    return reports;
}

// Blocks until the child has written one more report; false at the pipe's end.
bool awaitReport(int fd, char& report) {
    return ::read(fd, &report, 1) == 1;
}

class ReportPipe {
  public:
    ReportPipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~ReportPipe() {
        closeWriter();
        ::close(fds_[0]);
    }
    int reader() const { return fds_[0]; }
    int writer() const { return fds_[1]; }
    // After the fork: only the child may keep the writing end, so the pipe ends when it dies.
    void closeWriter() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2] = {-1, -1};
};

enum class KillAt { started, committed, random };

TEST(SessionTreeCrash, KilledCopyLeavesTheCopyWholeOrAbsent) {
    zeltest::TempDir dir;
    const std::string file = dir.file("hive.db");
    TreeCount source;
    {
        auto hive = Hive::open(file);
        Hive::Transaction transaction(*hive);
        RegKey::create(hive, kSource).setString("CurrentSession", "Session 0");
        TRegIniFile ini(hive, kSource + "\\Sessions");
        for (int i = 0; i < 1000; ++i) {
            std::string name = "Session " + std::to_string(i);
            ASSERT_TRUE(InitSessionDefaults(ini, name));
            ini.WriteString(name, "Comment_Remarks", "Session number " + std::to_string(i));
        }
        transaction.commit();
        source = countTree(*RegKey::open(hive, kSource));
    }
    ASSERT_EQ(source.keys, 1002u);
    ASSERT_EQ(source.values, 1u + 1000u * 15u);

    // How long one whole copy takes from the child's start report to its commit report: the
    // random kills fall inside twice that span, so about half of them land after the commit.
    std::chrono::microseconds span{};
    {
        ReportPipe pipe;
        pid_t pid = startCopy(file, pipe.writer());
        ASSERT_GT(pid, 0);
        pipe.closeWriter();
        char report = 0;
        ASSERT_TRUE(awaitReport(pipe.reader(), report) && report == 's');
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(awaitReport(pipe.reader(), report) && report == 'c');
        span = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        Hive::open(file)->deleteTree(kTarget);
    }

    // A fixed seed: a failing round can be run again exactly.
    const unsigned seed = 20261215;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", copy span " + std::to_string(span.count()) +
                 " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> when(0, std::max<long>(1, span.count() * 2));

    // The first round kills as soon as the child starts (before the commit), the second right
    // after its commit report; the rest at random moments.
    int killedBeforeCommit = 0, killedAfterCommit = 0;
    for (int round = 0; round < 30; ++round) {
        const KillAt at = round == 0 ? KillAt::started
                          : round == 1 ? KillAt::committed
                                       : KillAt::random;
        SCOPED_TRACE("round " + std::to_string(round));
        ReportPipe pipe;
        pid_t pid = startCopy(file, pipe.writer());
        ASSERT_GT(pid, 0);
        pipe.closeWriter();
        char report = 0;
        ASSERT_TRUE(awaitReport(pipe.reader(), report) && report == 's');
        if (at == KillAt::committed) {
            ASSERT_TRUE(awaitReport(pipe.reader(), report) && report == 'c');
        } else if (at == KillAt::random) {
            std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Every kill lands: the child never ends on its own.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const bool committed = drain(pipe.reader()).find('c') != std::string::npos;

        ASSERT_EQ(zeltest::integrityCheck(file), "ok");
        auto hive = Hive::open(file);
        if (auto copy = RegKey::open(hive, kTarget)) {
            ASSERT_EQ(countTree(*copy), source);
            ++killedAfterCommit;
            hive->deleteTree(kTarget);
        } else {
            // A commit the child reported is never lost.
            ASSERT_FALSE(committed);
            ++killedBeforeCommit;
        }
        ASSERT_EQ(countTree(*RegKey::open(hive, kSource)), source);
    }
    // Both kinds of kill really happened, so both halves of the claim were tried.
    EXPECT_GT(killedBeforeCommit, 0);
    EXPECT_GT(killedAfterCommit, 0);
    RecordProperty("killed_before_commit", killedBeforeCommit);
    RecordProperty("killed_after_commit", killedAfterCommit);
}

}  // namespace
