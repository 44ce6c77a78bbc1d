// What keeping the history of changes costs, each change measured with history (argument 1) and
// without (0, history::setRecordingEnabled(false)) on a hive of 10,000 sessions:
// - each kind of single-session change as one recorded action (target: with at most 1.2 times
//   without); the properties change writes 40 values of a session in one setValues; each alone
//   (flushed=0) and as a command of the explorer ends, with the registry file synced (flushed=1);
// - the streaming import of a backup of 10,000 sessions into a new hive (target 1.3 times; the
//   peak memory of `zelsession import` is bench_regfile_import's BM_ZelsessionImport);
// - undo of that import (10,000 sessions deleted) and its redo (10,000 back): under 1 s each;
// - the listing of 500 entries of 1 to 3 sessions each: under 50 ms;
// - the growth of the hive file per entry (counter bytes_per_entry), for a properties change
//   and for the import, against the same changes without history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SessionBackup.h"
#include "SessionHive.h"
#include "store/RegistryRoutines.h"
#include "store/SessionValues.h"
#include "store/TRegIniFile.h"
#include "store/history/RecordedChange.h"
#include "store/history/SessionHistory.h"
#include "transfer/RegFileImport.h"
#include "transfer/RegistryExport.h"
#include "transfer/SessionRecordBlock.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;
using HivePtr = std::shared_ptr<reg::Hive>;

const std::string kVersion = std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";
constexpr int kSessionCount = 10000;

zelbench::Scratch& scratch() {
    static zelbench::Scratch dir;
    return dir;
}

// A copy of a hive file of 10,000 sessions, built once, under a new name.
std::string freshHive() {
    static const std::string base = [] {
        const std::string file = scratch().path + "/base.db";
        zelbench::buildSessionHive(file, kSessionCount);
        return file;
    }();
    static int copies = 0;
    const std::string file = scratch().path + "/copy" + std::to_string(copies++) + ".db";
    fs::copy_file(base, file);
    return file;
}

std::string freshFileName() {
    static int files = 0;
    return scratch().path + "/new" + std::to_string(files++) + ".db";
}

const std::string& backup() {
    static const std::string text = zelbench::makeSessionBackup(kSessionCount);
    return text;
}

// Recording as the benchmark's argument says, on again afterwards.
class Recording {
  public:
    explicit Recording(const benchmark::State& state) {
        history::setRecordingEnabled(state.range(0) != 0);
    }
    ~Recording() { history::setRecordingEnabled(true); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

// The bytes a hive file holds once closed (its write-ahead log folded in).
double closedSize(HivePtr& hive, const std::string& file) {
    hive.reset();
    return static_cast<double>(fs::file_size(file));
}

std::string sessionName(int i) {
    return "Session " + std::to_string(i % kSessionCount);
}

// Forty values of the session value table, as the Properties dialog's OK writes them.
void writeProperties(const HivePtr& hive, int i) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& v : SessionValues()) {
            if (v.kind == TValueKind::subkey) continue;
            if (all.size() < 40) all.emplace_back(v.name);
        }
        return all;
    }();
    const std::string text = "value " + std::to_string(i);
    std::vector<reg::RegKey::ValueWrite> writes;
    for (const auto& name : names) {
        writes.push_back(
            {name, reg::regSz, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}});
    }
    reg::RegKey::open(hive, kSessions + "\\" + sessionName(i * 7919))->setValues(writes);
}

struct SingleChange {
    const char* name;
    const char* action;
    // Made before the timed part (not recorded); may be empty.
    std::function<void(const HivePtr&, int)> prepare;
    std::function<void(const HivePtr&, int)> change;
};

const std::vector<SingleChange>& singleChanges() {
    static const std::vector<SingleChange> kinds = {
        {"New",
         "new",
         {},
         [](const HivePtr& hive, int i) {
             TRegIniFile sessions(hive, kSessions);
             InitSessionDefaults(sessions, "New " + std::to_string(i));
         }},
        {"Rename",
         "rename",
         {},
         [](const HivePtr& hive, int i) {
             const std::string a = kSessions + "\\Session 5", b = kSessions + "\\Renamed";
             if (i % 2 == 0)
                 hive->moveKey(a, b);
             else
                 hive->moveKey(b, a);
         }},
        {"Delete", "delete",
         [](const HivePtr& hive, int i) {
             hive->copyTree(kSessions + "\\" + sessionName(i), kSessions + "\\Doomed");
         },
         [](const HivePtr& hive, int) {
             reg::RegKey::open(hive, kSessions)->deleteSubkeyTree("Doomed");
         }},
        {"SetDefault",
         "default",
         {},
         [](const HivePtr& hive, int i) {
             reg::RegKey::open(hive, kVersion)->setString("CurrentSession", sessionName(i));
         }},
        {"Properties", "properties", {}, writeProperties},
        {"Paste",
         "paste",
         {},
         [](const HivePtr& hive, int i) {
             static const SessionRecords records = [&] {
                 const auto block = buildSessionRecordBlock(hive, true, kSessions + "\\Session 0");
                 return parseSessionRecordBlock(block.data(), block.size());
             }();
             writeSessionRecords(
                 reg::RegKey::create(hive, kSessions + "\\Pasted " + std::to_string(i)), records);
         }},
    };
    return kinds;
}

void BM_SingleSessionChange(benchmark::State& state, const SingleChange& kind) {
    const std::string file = freshHive();
    HivePtr hive = reg::Hive::open(file);
    Recording recording(state);
    int i = 0;
    for (auto _ : state) {
        if (kind.prepare) {
            state.PauseTiming();
            kind.prepare(hive, i);
            state.ResumeTiming();
        }
        history::RecordedChange change(hive, kind.name, kind.action);
        kind.change(hive, i);
        change.commit();
        // As the explorer and the Properties dialog end a command: the change made durable.
        if (state.range(1) != 0) hive->flush();
        ++i;
    }
}

// One properties change after another, each its own entry: the file's growth per change.
void BM_GrowthPerPropertiesChange(benchmark::State& state) {
    constexpr int kChanges = 200;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = freshHive();
        Recording recording(state);
        HivePtr hive = reg::Hive::open(file);
        const double start = closedSize(hive, file);
        hive = reg::Hive::open(file);
        state.ResumeTiming();
        for (int i = 0; i < kChanges; ++i) {
            history::RecordedChange change(hive, "Properties of " + sessionName(i), "properties");
            writeProperties(hive, i);
            change.commit();
        }
        state.PauseTiming();
        grown = closedSize(hive, file) - start;
        state.ResumeTiming();
    }
    state.counters["bytes_per_change"] = grown / kChanges;
}
BENCHMARK(BM_GrowthPerPropertiesChange)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Import10000Sessions(benchmark::State& state) {
    Recording recording(state);
    double fileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = freshFileName();
        HivePtr hive = reg::Hive::open(file);
        state.ResumeTiming();
        importRegFileStreaming(hive, backup(), false, {}, {}, "Import of bench.reg");
        state.PauseTiming();
        fileBytes = closedSize(hive, file);
        state.ResumeTiming();
    }
    state.counters["hive_bytes"] = fileBytes;
    state.counters["reg_bytes"] = static_cast<double>(backup().size());
}
BENCHMARK(BM_Import10000Sessions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo (arg 0) or redo (arg 1) of the import of 10,000 sessions into a new hive.
void BM_UndoRedoImport(benchmark::State& state) {
    const bool redo = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        HivePtr hive = reg::Hive::open(freshFileName());
        importRegFileStreaming(hive, backup(), false, {}, {}, "Import of bench.reg");
        history::SessionHistory history(hive);
        if (redo) history.undo();
        state.ResumeTiming();
        if (redo)
            history.redo();
        else
            history.undo();
    }
    state.SetLabel(redo ? "redo" : "undo");
}
BENCHMARK(BM_UndoRedoImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The listing of 500 entries, each a properties change of one to three sessions.
void BM_List500Entries(benchmark::State& state) {
    HivePtr hive = reg::Hive::open(freshHive());
    for (int i = 0; i < 500; ++i) {
        history::RecordedChange change(hive, "Properties of " + sessionName(i), "properties");
        for (int s = 0; s <= i % 3; ++s) writeProperties(hive, i * 3 + s);
        change.commit();
    }
    size_t listed = 0;
    for (auto _ : state) {
        auto entries = history::SessionHistory(hive).list();
        listed = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(listed);
}
BENCHMARK(BM_List500Entries)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
    for (const auto& kind : singleChanges()) {
        benchmark::RegisterBenchmark((std::string("BM_SingleSessionChange/") + kind.name).c_str(),
                                     BM_SingleSessionChange, kind)
            ->ArgNames({"history", "flushed"})
            ->Args({1, 0})
            ->Args({0, 0})
            ->Args({1, 1})
            ->Args({0, 1})
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
