// The registry watch of the explorer: the change check on a timer tick when nothing changed (it
// runs every few hundred milliseconds for as long as a window is open), the same check after
// another connection committed, and the filter rule over a version of 10,000 sessions (the core
// of one keystroke in the filter box).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"
#include "store/SessionFilter.h"
#include "store/TStoreChangeCheck.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

struct Fixture {
    std::string folder;
    std::shared_ptr<Hive> hive;
    std::shared_ptr<Hive> other;  // another program's connection

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder = pattern;
        hive = Hive::open(folder + "/hive.db");
        other = Hive::open(folder + "/hive.db");
        Hive::Transaction t(*hive);
        RegKey sessions = RegKey::create(hive, sessionsKeyPath("QMV", "3.1.0"));
        for (int i = 0; i < 10000; ++i) {
            RegKey s = sessions.createSubkey("Session " + std::to_string(i));
            s.setString("Host_IP_Addr",
                        "10.0." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256));
            s.setDword("TcpIp_Port", 1024 + static_cast<uint32_t>(i % 1000));
            s.setString("Server", "$ZG" + std::to_string(i % 100));
            s.setString("Comment_Remarks", "Gateway of system \\NODE" + std::to_string(i));
        }
        t.commit();
    }
    ~Fixture() {
        hive.reset();
        other.reset();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ChangeCheckNothingChanged(benchmark::State& state) {
    TStoreChangeCheck check(fixture().hive);
    for (auto _ : state) benchmark::DoNotOptimize(check.changedSinceLastLook());
}
BENCHMARK(BM_ChangeCheckNothingChanged);

void BM_ChangeCheckAfterOutsideWrite(benchmark::State& state) {
    TStoreChangeCheck check(fixture().hive);
    RegKey s = RegKey::create(fixture().other, sessionsKeyPath("QMV", "3.1.0") + "\\Session 7");
    // A new value on every run: a write of the same data may commit nothing.
    static uint32_t port = 2000;
    int64_t missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.setDword("TcpIp_Port", ++port);
        state.ResumeTiming();
        missed += !check.changedSinceLastLook();
    }
    state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_ChangeCheckAfterOutsideWrite);

void BM_FilterOver10000Sessions(benchmark::State& state) {
    const auto rows = listSessions(fixture().hive, "QMV", "3.1.0");
    const TSessionFilter filter("node99");
    for (auto _ : state) {
        size_t shown = 0;
        for (const auto& r : rows) shown += filter.matches(r);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterOver10000Sessions)->Unit(benchmark::kMillisecond);

}  // namespace
