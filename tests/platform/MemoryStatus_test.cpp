// The memory status as /proc/meminfo gives it: 64-bit byte counts, the available figure with and
// without MemAvailable, and text the parser must survive.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/memory/MemoryStatus.h"
#include "support/TempDir.h"

using zel::platform::ParseMemInfo;
using zel::platform::TMemoryStatus;

namespace {
// The kB of /proc/meminfo are 1024 bytes. The 64-bit type also keeps the products below from
// overflowing an int.
constexpr uint64_t KiB = 1024;
constexpr uint64_t GiB = 1024 * 1024 * 1024;
}  // namespace

TEST(MemoryStatus, ParsesTheFourFiguresAsBytesAndTheLoadAsUsedShare) {
    // MemAvailable is given, so MemFree, Buffers and Cached do not count. Used memory is 16384000
    // - 4096000 = 12288000 kB, which is 75 percent of the total.
    const auto s = ParseMemInfo(
        "MemTotal:       16384000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:    4096000 kB\n"
        "Buffers:          200000 kB\n"
        "Cached:          3000000 kB\n"
        "SwapCached:            0 kB\n"
        "SwapTotal:       2097148 kB\n"
        "SwapFree:        2097000 kB\n"
        "HugePages_Total:       0\n");
    EXPECT_EQ(s.totalPhys, 16384000 * KiB);
    EXPECT_EQ(s.availPhys, 4096000 * KiB);
    EXPECT_EQ(s.totalPageFile, 2097148 * KiB);
    EXPECT_EQ(s.availPageFile, 2097000 * KiB);
    EXPECT_EQ(s.memoryLoad, 75u);
}

TEST(MemoryStatus, CountsBeyondFourGigabytesAreKeptWhole) {
    // 67108864 kB is 64 GiB and 50331648 kB is 48 GiB, so 16 of 64 are used, 25 percent. In 32
    // bits both byte counts would wrap to 0.
    const auto s = ParseMemInfo("MemTotal: 67108864 kB\nMemAvailable: 50331648 kB\n");
    EXPECT_EQ(s.totalPhys, 64 * GiB);
    EXPECT_EQ(s.availPhys, 48 * GiB);
    EXPECT_EQ(s.memoryLoad, 25u);
}

TEST(MemoryStatus, OddInputGivesZerosOrSaneFiguresNeverACrash) {
    // Expected figures start with the load, then total and available memory, then swap. Without
    // MemAvailable, free, buffers and cached are added: 100 + 50 + 250 = 400 of 1000 kB, load 60.
    // A total of 0 gives load 0, and a total with nothing available gives 100. A number too large
    // for 64 bits stops at UINT64_MAX.
    struct Case {
        const char* name;
        const char* text;
        TMemoryStatus expected;
    } cases[] = {
        {"empty", "", {}},
        {"no swap lines", "MemTotal: 1024 kB\nMemAvailable: 512 kB\n", {50, 1024 * KiB, 512 * KiB, 0, 0}},
        {"old kernel without MemAvailable",
         "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n",
         {60, 1000 * KiB, 400 * KiB, 0, 0}},
        {"available above total is held at total", "MemTotal: 10 kB\nMemAvailable: 20 kB\n",
         {0, 10 * KiB, 10 * KiB, 0, 0}},
        {"swap free above total is held at total", "SwapTotal: 1 kB\nSwapFree: 5 kB\n",
         {0, 0, 0, 1 * KiB, 1 * KiB}},
        {"garbage values are skipped", "MemTotal: lots\nMemTotal 5 kB\n:\n\n::: 1 kB", {}},
        {"the first of repeated lines counts", "MemTotal: 2 kB\nMemTotal: 9 kB\n",
         {100, 2 * KiB, 0, 0, 0}},
        {"saturates", "MemTotal: 99999999999999999999999 kB\nMemAvailable: 0 kB\n",
         {100, UINT64_MAX, 0, 0, 0}},
        {"CR LF lines", "MemTotal: 4 kB\r\nMemAvailable: 1 kB\r\n", {75, 4 * KiB, 1 * KiB, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseMemInfo(c.text), c.expected);
    }
}

TEST(MemoryStatus, AFileThatCannotBeReadGivesZeros) {
    zeltest::TempDir dir;
    EXPECT_EQ(zel::platform::ReadMemoryStatus(dir.file("missing")), TMemoryStatus{});
    // The stream is a temporary that closes at the end of this statement, so the read below finds
    // the whole text.
    std::ofstream(dir.file("meminfo")) << "MemTotal: 8 kB\nMemAvailable: 2 kB\n";
    EXPECT_EQ(zel::platform::ReadMemoryStatus(dir.file("meminfo")).totalPhys, 8 * KiB);
    // This machine's own status (the system's backend) has a total and figures that fit it.
    const TMemoryStatus own = zel::platform::ReadMemoryStatus();
    // Live figures change from run to run, so only their relations are checked. Swap may be
    // absent, which is why its total is not required to be above 0.
    EXPECT_GT(own.totalPhys, 0u);
    EXPECT_LE(own.availPhys, own.totalPhys);
    EXPECT_LE(own.availPageFile, own.totalPageFile);
    EXPECT_LE(own.memoryLoad, 100u);
}
