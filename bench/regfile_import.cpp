// Importing a ".reg" backup of 10,000 sessions of 20 values each (about 8 MB of REGEDIT4 text):
// reading alone, and reading plus applying it to a new hive in one transaction (target: < 1 s).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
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

void BM_ReadRegFile10000Sessions(benchmark::State& state) {
    for (auto _ : state) {
        auto file = zel::parseRegFile(backup(), zel::MakerRootFileKey());
        benchmark::DoNotOptimize(file.operations.data());
    }
    state.counters["MB"] = static_cast<double>(backup().size()) / 1e6;
}
BENCHMARK(BM_ReadRegFile10000Sessions)->Unit(benchmark::kMillisecond);

void BM_ImportRegFile10000Sessions(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    int run = 0;
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto hive = zel::reg::Hive::open(pattern + "/hive" + std::to_string(run++) + ".db");
        state.ResumeTiming();
        changes = zel::importRegFile(hive, backup(), false).size();
    }
    std::filesystem::remove_all(pattern);
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_ImportRegFile10000Sessions)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
