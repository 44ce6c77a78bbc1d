// A recorded change killed with SIGKILL at a random moment leaves the registry and its history
// agreeing: either the whole change with its entry (the same words and the same number of keys
// as an uninterrupted run), or the registry exactly as before with no entry; and SQLite finds
// the file sound. The kinds: `zelsession import` of a few thousand sessions, a paste of 100
// sessions and a delete of 100 sessions (zel_change_sessions), each a program of its own killed
// between a few milliseconds after its start and a while after it would have ended.
//
// ZEL_KILL_TRIALS sets the number of trials per kind (default 70); each kind prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/HistoryTables.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/posix/IntegrityCheck.h"
#include "transfer/RegistryBackup.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;
using Clock = std::chrono::steady_clock;

const std::string kVersion = std::string(kMakerRootKey) + "\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";
constexpr int kSessionsInHive = 300;
constexpr int kSessionsInFile = 2000;

int trialsPerKind() {
    const char* text = std::getenv("ZEL_KILL_TRIALS");
    const int trials = text ? std::atoi(text) : 0;
    return trials > 0 ? trials : 70;
}

void buildHive(const std::string& file) {
    auto hive = reg::Hive::open(file);
    reg::Hive::Transaction transaction(*hive);
    for (int i = 0; i < kSessionsInHive; ++i) {
        auto key = reg::RegKey::create(hive, kSessions + "\\Session " + std::to_string(i));
        key.setString("Host_IP_Addr",
                      "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        key.setDword("TcpIp_Port", 3000 + i % 100);
        key.setString("Server", "$ZEL" + std::to_string(i % 10));
        key.setString("Comment_Remarks", "Session number " + std::to_string(i));
        key.setString("Password", "8C1A41925319AF0A68E19479");
        for (int v = 0; v < 10; ++v) key.setString("Option" + std::to_string(v), "0");
    }
    reg::RegKey::create(hive, kVersion).setString("CurrentSession", "Session 0");
    transaction.commit();
}

// Adds kSessionsInFile sessions, changes one of the hive's sessions and deletes another.
void writeRegFile(const std::string& file) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n" << key << "\\Sessions\\Session 1]\r\n\"Server\"=\"$CHANGED\"\r\n";
    out << "\r\n[-" << key.substr(1) << "\\Sessions\\Session 2]\r\n";
    for (int i = 0; i < kSessionsInFile; ++i) {
        out << "\r\n"
            << key << "\\Sessions\\Imported " << i << "]\r\n"
            << "\"Host_IP_Addr\"=\"10.1." << i / 256 << "." << i % 256 << "\"\r\n"
            << "\"TcpIp_Port\"=dword:00000bb8\r\n\"Server\"=\"$ZGW" << i % 10 << "\"\r\n"
            << "\"Comment_Remarks\"=\"Imported session " << i << "\"\r\n"
            << "\"Timeout\"=dword:001b7740\r\n\"AutoLogoff\"=\"30\"\r\n";
    }
}

struct Kind {
    std::string name;
    std::string words;  // of its history entry
    std::function<std::unique_ptr<zeltest::ChildProcess>(const std::string& hiveFile)> start;
};

// What a hive holds: the backup of the maker's keys and the history's entries.
struct HiveState {
    std::string backup;
    std::vector<reg::history::EntryRow> entries;
};

HiveState readState(const std::string& file) {
    auto hive = reg::Hive::open(file);
    return {buildBackupTextUtf8(hive, kMakerRootKey).value_or("<missing>"),
            reg::history::entries(*hive)};
}

class KillTrials : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    const std::string pristine = dir.file("pristine.db");
    const std::string regFile = dir.file("trial.reg");
    const std::string trialHive = dir.file("trial.db");

    void SetUp() override {
        buildHive(pristine);
        writeRegFile(regFile);
    }

    void freshTrialHive() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(trialHive + suffix);
        fs::copy_file(pristine, trialHive);
    }

    std::vector<Kind> kinds() const {
        zeltest::ChildProcess::Options quiet;
        quiet.output = "/dev/null";
        const std::string reg = regFile;
        return {
            {"import", "Import of trial.reg",
             [quiet, reg](const std::string& hive) {
                 auto options = quiet;
                 options.environment = {"ZEL_REGISTRY=" + hive};
                 return std::make_unique<zeltest::ChildProcess>(
                     ZEL_ZELSESSION, std::vector<std::string>{ZEL_ZELSESSION, "import", reg},
                     options);
             }},
            {"paste", "Paste 100 sessions",
             [quiet](const std::string& hive) {
                 return std::make_unique<zeltest::ChildProcess>(
                     ZEL_CHANGE_SESSIONS,
                     std::vector<std::string>{ZEL_CHANGE_SESSIONS, hive, "paste", "100"}, quiet);
             }},
            {"delete", "Delete 100 sessions",
             [quiet](const std::string& hive) {
                 return std::make_unique<zeltest::ChildProcess>(
                     ZEL_CHANGE_SESSIONS,
                     std::vector<std::string>{ZEL_CHANGE_SESSIONS, hive, "delete", "100"}, quiet);
             }},
        };
    }
};

TEST_F(KillTrials, AKilledChangeLeavesItWholeWithItsEntryOrAbsentWithout) {
    ASSERT_EQ(zeltest::integrityCheck(pristine), "ok");
    const HiveState before = readState(pristine);
    ASSERT_TRUE(before.entries.empty());
    std::mt19937 random(std::random_device{}());
    const int trials = trialsPerKind();
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // The state an uninterrupted run leaves, and how long one takes (the longest of three:
        // the machine's load varies).
        long runMs = 0;
        for (int run = 0; run < 3; ++run) {
            freshTrialHive();
            const auto start = Clock::now();
            ASSERT_EQ(kind.start(trialHive)->wait(), 0);
            runMs = std::max<long>(runMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              Clock::now() - start)
                                              .count());
        }
        const HiveState after = readState(trialHive);
        ASSERT_NE(after.backup, before.backup);
        ASSERT_EQ(after.entries.size(), 1u);
        ASSERT_EQ(after.entries[0].what, kind.words);
        ASSERT_GT(after.entries[0].items, 0);

        // Kills from a few milliseconds after the start to half as long again as a whole run.
        // While one outcome has not come up yet, the kills fall on its side of the delays seen
        // so far (earlier than any kill that left the change whole, later than any that left
        // none), so that both come up however the machine's load stretches a run.
        long lo = 2, hi = 2 + runMs * 3 / 2, longestNone = 0, shortestWhole = hi;
        int whole = 0, none = 0, whileRunning = 0;
        for (int trial = 0; trial < trials; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            freshTrialHive();
            long from = lo, to = hi;
            if (whole > 0 && none == 0) to = std::max(lo, shortestWhole - 1);
            if (none > 0 && whole == 0) from = longestNone + 1, to = std::max(hi, 2 * from);
            const long delay = std::uniform_int_distribution<long>(from, to)(random);
            {
                auto child = kind.start(trialHive);
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                if (child->running()) ++whileRunning;
            }  // killed with SIGKILL here (when still running) and reaped
            ASSERT_EQ(zeltest::integrityCheck(trialHive), "ok");
            const HiveState state = readState(trialHive);
            if (state.backup == before.backup && state.entries.empty()) {
                ++none;
                longestNone = std::max(longestNone, delay);
            } else if (state.backup == after.backup && state.entries.size() == 1 &&
                       state.entries[0].what == after.entries[0].what &&
                       state.entries[0].items == after.entries[0].items &&
                       state.entries[0].action == after.entries[0].action) {
                ++whole;
                shortestWhole = std::min(shortestWhole, delay);
            } else {
                ADD_FAILURE() << "killed after " << delay << " ms: the registry is "
                              << (state.backup == before.backup  ? "as before"
                                  : state.backup == after.backup ? "as after"
                                                                 : "neither as before nor after")
                              << " with " << state.entries.size() << " history entries";
            }
        }
        std::cout << "kill trials: " << kind.name << ": " << trials << " trials (a whole run "
                  << runMs << " ms), " << whileRunning << " killed while running; " << whole
                  << " whole with their entry, " << none << " none, " << trials - whole - none
                  << " disagreeing" << std::endl;
        // Both outcomes came up: the kills fell before and after the commit.
        EXPECT_GT(whole, 0);
        EXPECT_GT(none, 0);
    }
}

}  // namespace
