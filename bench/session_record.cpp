// The session record as the Properties dialog meets it: reading one session when the dialog opens,
// and writing it back (one transaction and a flush) when OK is pressed, for a product that shows
// every tab.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/TIni.h"
#include "store/TSessionRecord.h"

using namespace zel;

namespace {

const std::string kSessions = "\\Software\\Veltrane Systems Inc.\\BASTIONE\\3.1.0\\Sessions";

// A hive with the single session "Production", filled with a record that has a password and access
// entries. Each benchmark function builds its own, before its loop and so outside the measured
// time.
struct Fixture {
    std::string folder;
    std::shared_ptr<reg::Hive> hive;
    std::unique_ptr<TIni> ini, settings;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder = pattern;
        hive = reg::Hive::open(folder + "/hive.db");
        ini = std::make_unique<TIni>(hive);
        settings = std::make_unique<TIni>(hive);
        ini->SetLazyWrite(false);
        settings->SetLazyWrite(false);
        // Both objects stand on the Sessions key itself; the calls below name the session
        // separately.
        ini->OpenKey(kSessions, true);
        settings->OpenKey(kSessions, true);
        // The defaults are written first, so that readSession returns a complete record in which
        // just a few fields need changing before it is stored again.
        InitSessionDefaults(*ini, "Production");
        TSessionRecord r = readSession(*ini, *settings, "Production");
        r.Server = "$ZGW";
        r.PasswordStored = true;
        r.Password = "secret";
        r.DefaultACLs = {{"8,1", "Grant", "R,W"}, {"9,1", "Deny", "E"}};
        writeSession(*ini, *settings, "Production", r, TSessionTabs::all());
    }
    ~Fixture() {
        // Both TIni objects were made from the hive, so they go first, then the hive, and the
        // folder last, once the fixture holds nothing open in it.
        settings.reset();
        ini.reset();
        hive.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_ReadSession(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(readSession(*f.ini, *f.settings, "Production"));
}
BENCHMARK(BM_ReadSession)->Unit(benchmark::kMicrosecond);

void BM_ReadWriteSession(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        TSessionRecord r = readSession(*f.ini, *f.settings, "Production");
        // Flips the lowest bit, so the port alternates between two neighbours (1024, 1025, 1024)
        // as each pass reads what the last one stored. Without it the record written would equal
        // the stored one.
        r.TcpIp_Port ^= 1;
        benchmark::DoNotOptimize(
            writeSession(*f.ini, *f.settings, "Production", r, TSessionTabs::all()));
    }
}
BENCHMARK(BM_ReadWriteSession)->Unit(benchmark::kMicrosecond);

}  // namespace
