// Importing a ".reg" backup of 10,000 sessions of 20 values each (about 8 MB of REGEDIT4 text):
// reading alone, reading plus applying it to a new hive in one transaction (the list-making
// import and the streaming one), and `zelsession import` of that file and of one ten times
// larger run as programs of their own: wall time and peak memory (targets at 10,000 sessions:
// under 0.4 s and under 3 times the file's size; 100,000 sessions about ten times that time).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "transfer/RegFileImport.h"
#include "transfer/RegFileReader.h"

namespace {

std::string makeBackup(int sessions) {
    std::string text =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV"
        "\\3.1.0]\r\n\"CurrentSession\"=\"S00000\"\r\n";
    char buf[256];
    for (int i = 0; i < sessions; ++i) {
        std::snprintf(buf, sizeof buf,
                      "\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\"
                      "Sessions\\S%05d]\r\n",
                      i);
        text += buf;
        std::snprintf(buf, sizeof buf,
                      "\"Protocol\"=\"TCPIP\"\r\n\"User\"=\"OPER.U%d\"\r\n"
                      "\"Password\"=\"8C1A41925319AF0A68E19479\"\r\n\"PasswordStored\"=\"1\"\r\n"
                      "\"PasswordMask\"=\"CVCVCN\"\r\n\"TimeBase\"=\"LCT\"\r\n"
                      "\"Host_IP_Addr\"=\"10.%d.%d.%d\"\r\n\"IPv6Mode\"=\"0\"\r\n",
                      i, i / 65536, (i / 256) % 256, i % 256);
        text += buf;
        std::snprintf(buf, sizeof buf,
                      "\"TcpIp_Port\"=dword:%08x\r\n\"Timeout\"=dword:001b7740\r\n"
                      "\"TraceLevel\"=dword:00000000\r\n\"Max_Msg\"=dword:00004000\r\n"
                      "\"Max_Packet\"=dword:00004000\r\n\"HeartBeat\"=dword:00000000\r\n",
                      1024 + i % 1000);
        text += buf;
        std::snprintf(buf, sizeof buf,
                      "\"Server\"=\"$ZGW%d\"\r\n\"Encryption\"=\"0\"\r\n"
                      "\"QmvMemoryPool\"=\"2500\"\r\n\"Comment_Remarks\"=\"Session %d of the "
                      "backup\"\r\n\"Snd CI Play\"=\"C:\\\\Sounds\\\\1-01-Horn.wav\"\r\n"
                      "\"AutoLogoff\"=\"30\"\r\n",
                      i % 10, i);
        text += buf;
    }
    return text;
}

const std::string& backup() {
    static const std::string text = makeBackup(10000);
    return text;
}

// A private folder for the benchmark's files, removed at the end.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

void BM_ReadRegFile10000Sessions(benchmark::State& state) {
    for (auto _ : state) {
        auto file = zel::parseRegFile(backup(), zel::MakerRootFileKey());
        benchmark::DoNotOptimize(file.operations.data());
    }
    state.counters["MB"] = static_cast<double>(backup().size()) / 1e6;
}
BENCHMARK(BM_ReadRegFile10000Sessions)->Unit(benchmark::kMillisecond);

void BM_ImportRegFile10000Sessions(benchmark::State& state) {
    Scratch dir;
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
    Scratch dir;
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
    Scratch dir;
    const std::string file = dir.path + "/backup.reg";
    const std::string report = dir.path + "/report";
    {
        const std::string text = sessions == 10000 ? backup() : makeBackup(sessions);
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
