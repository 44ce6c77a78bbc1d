// Export speed: one session of 30 values (the Export, Copy and Send To commands; target under
// 0.2 ms) and a whole version of 10,000 sessions of 20 values each (zelsession export backup;
// target under 1 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/Registry.h"
#include "transfer/RegistryBackup.h"
#include "transfer/RegistryExport.h"

using namespace zel;

namespace {

struct BenchFolder {
    std::string path;
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
};

// Every fourth value is a number, the rest are strings: 30 values give 8 and 22, 20 values give 5
// and 15. The strings hold backslashes and quotes, which the text of a .reg file has to escape,
// and n makes the contents differ between sessions.
void fillSession(reg::RegKey k, int values, int n) {
    for (int i = 0; i < values; ++i) {
        std::string name = "Value_" + std::to_string(i);
        if (i % 4 == 0)
            k.setDword(name, static_cast<uint32_t>(i * 1000 + n));
        else
            k.setString(name, "C:\\Sessions\\\"" + std::to_string(n) + "\"\\text of value " +
                                  std::to_string(i));
    }
}

void BM_ExportSession30(benchmark::State& state) {
    // Declared before the hive, so it is destroyed after it: the hive handle is let go before the
    // folder is deleted.
    BenchFolder dir;
    auto hive = reg::Hive::open(dir.path + "/registry.db");
    fillSession(reg::RegKey::create(hive, sessionKeyPath("QMV", "3.1.0", "Prod")), 30, 1);
    const std::string file = dir.path + "/Prod.reg";
    // Argument 0 builds the text in memory only; argument 1 goes through the export to a file, so
    // the difference shows what the file adds.
    const bool toFile = state.range(0) != 0;
    for (auto _ : state) {
        if (toFile) {
            exportSessionFile(hive, false, "QMV", "3.1.0", file, "Prod");
        } else {
            auto text = buildSessionText(hive, false, sessionKeyPath("QMV", "3.1.0", "Prod"), true);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_ExportSession30)->Arg(0)->Arg(1)->ArgNames({"file"})->Unit(benchmark::kMicrosecond);

void BM_SessionRecordBlock30(benchmark::State& state) {
    BenchFolder dir;
    auto hive = reg::Hive::open(dir.path + "/registry.db");
    // The same 30 values as in BM_ExportSession30, so the times of the two formats can be
    // compared.
    fillSession(reg::RegKey::create(hive, sessionKeyPath("QMV", "3.1.0", "Prod")), 30, 1);
    for (auto _ : state) {
        auto block = buildSessionData(hive, false, sessionKeyPath("QMV", "3.1.0", "Prod"),
                                      SessionDataForm::record);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_SessionRecordBlock30)->Unit(benchmark::kMicrosecond);

void BM_ExportVersion10000x20(benchmark::State& state) {
    BenchFolder dir;
    auto hive = reg::Hive::open(dir.path + "/registry.db");
    {
        // One transaction covers all 200,000 values instead of one for each write. The enclosing
        // block ends it before the timed loop reads the hive.
        reg::Hive::Transaction tx(*hive);
        auto sessions =
            reg::RegKey::create(hive, std::string(kMakerRootKey) + "\\QMV\\3.1.0\\Sessions");
        for (int n = 0; n < 10000; ++n)
            fillSession(sessions.createSubkey("Session " + std::to_string(n)), 20, n);
        tx.commit();
    }
    const std::string file = dir.path + "/backup.reg";
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = buildBackupText(hive, std::string(kMakerRootKey) + "\\QMV\\3.1.0");
        // Writing the file is inside the timed loop, so the result covers building the text and
        // replacing the previous iteration's file.
        writeFileReplacing(file, *text, true);
        bytes = text->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
// With a fixed count the library doesn't call the function again to find one, so the costly
// filling of the hive isn't repeated for that.
BENCHMARK(BM_ExportVersion10000x20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
