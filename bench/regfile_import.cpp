// Importing a ".reg" backup of 10,000 sessions of 20 values each (about 8 MB of REGEDIT4 text):
// reading alone, reading plus applying it to a new hive in one transaction (the list-making
// import and the streaming one), and `zelsession import` of that file and of one ten times
// larger run as programs of their own: wall time and peak memory (targets at 10,000 sessions:
// under 0.4 s and under 3 times the file's size; 100,000 sessions about ten times that time).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "SessionBackup.h"
#include "SessionHive.h"
#include "transfer/RegFileImport.h"
#include "transfer/RegFileReader.h"

namespace {

const std::string& backup() {
    static const std::string text = zelbench::makeSessionBackup(10000);
    return text;
}

void BM_ReadRegFile10000Sessions(benchmark::State& state) {
    for (auto _ : state) {
        auto file = zel::parseRegFile(backup(), zel::MakerRootFileKey());
        benchmark::DoNotOptimize(file.operations.data());
    }
    state.counters["MB"] = static_cast<double>(backup().size()) / 1e6;
}
BENCHMARK(BM_ReadRegFile10000Sessions)->Unit(benchmark::kMillisecond);

void BM_ImportRegFile10000Sessions(benchmark::State& state) {
    zelbench::Scratch dir;
    int run = 0;
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto hive = zel::reg::Hive::open(dir.path + "/hive" + std::to_string(run++) + ".db");
        state.ResumeTiming();
        changes = zel::importRegFile(hive, backup(), false).size();
    }
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_ImportRegFile10000Sessions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportStreaming10000Sessions(benchmark::State& state) {
    zelbench::Scratch dir;
    int run = 0;
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto hive = zel::reg::Hive::open(dir.path + "/hive" + std::to_string(run++) + ".db");
        state.ResumeTiming();
        changes = zel::importRegFileStreaming(hive, backup(), false, {});
    }
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_ImportStreaming10000Sessions)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef ZEL_ZELSESSION
// `zelsession import FILE` as a program of its own on a new registry: its wall time, CPU time and
// peak resident memory against the size of the file.
void BM_ZelsessionImport(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    zelbench::Scratch dir;
    const std::string file = dir.path + "/backup.reg";
    const std::string report = dir.path + "/report";
    {
        const std::string text =
            sessions == 10000 ? backup() : zelbench::makeSessionBackup(sessions);
        std::ofstream(file, std::ios::binary) << text;
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    // ZEL_BENCH_ZELSESSION measures another build of the program (the one before a change).
    const char* exe = std::getenv("ZEL_BENCH_ZELSESSION") ? std::getenv("ZEL_BENCH_ZELSESSION")
                                                          : ZEL_ZELSESSION;
    int run = 0;
    double peakKb = 0, cpu = 0;
    for (auto _ : state) {
        const std::string registry = "ZEL_REGISTRY=" + dir.path + "/r" + std::to_string(run++) + ".db";
        char* env[] = {const_cast<char*>(registry.c_str()), nullptr};
        char* argv[] = {const_cast<char*>(ZEL_PEAK_MEMORY), const_cast<char*>(report.c_str()),
                        const_cast<char*>(exe), const_cast<char*>("import"),
                        const_cast<char*>(file.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, ZEL_PEAK_MEMORY, &actions, nullptr, argv, env);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("cannot start zelsession");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zelsession import failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        double kb = 0, seconds = 0;
        std::ifstream(report) >> kb >> seconds;
        peakKb = std::max(peakKb, kb);
        cpu += seconds;
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peakKb * 1024 / 1e6;
    state.counters["peak_per_file"] = peakKb * 1024 / fileBytes;
    state.counters["cpu_s"] = cpu / static_cast<double>(run);
}
BENCHMARK(BM_ZelsessionImport)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

}  // namespace
