// The explorer while the user types in the filter box and other programs change the registry, on
// a version of 10,000 sessions of 20 values each: one keystroke of the filter until the list is
// painted again, the check for outside changes when nothing changed, and taking one session that
// another program (a second connection to the file) changed into the shown list, until painted.
// The version is read again off the window's thread: for those benchmarks the wall time is the
// delay until the list shows the change, and the CPU time (the benchmark thread's) what the
// window's thread spent. The two parts are also measured alone: reading the version's sessions
// again, and applying the new rows to the list. Offscreen, no mail system; build it in a release
// tree.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <string>

#include "ExplorerBenchHive.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/SessionCatalog.h"

namespace {

constexpr int kSessions = 10000;

// zelConfig QMV 3.1.0 on the screen with the 10,000 sessions listed.
struct Shown {
    zel::TSessionLocator locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    std::unique_ptr<zel::TfrmZelExplorer> w;
    Shown() {
        w = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeVer::Class());
        w->show();
        while (w->lvMain->totalCount() != kSessions) QCoreApplication::processEvents();
        paint();
    }
    void paint() {
        QCoreApplication::processEvents();
        w->lvMain->currentView()->viewport()->repaint();
    }
    // The check, then waiting (asleep) for the rows read again, then the paint.
    bool takeOutside() {
        const bool seen = w->checkOutsideChanges();
        while (w->readingOutsideChanges())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint();
        return seen;
    }
};

std::string sessionKey(int i) {
    return std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0\\Sessions\\Session " + std::to_string(i);
}

// Typing one more character and taking it back, in turns: each iteration is one keystroke.
void BM_FilterKeystroke(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    QLineEdit* box = s.w->txtFilter;
    const QString texts[2] = {QStringLiteral("session 1"), QStringLiteral("session 12")};
    int i = 0;
    for (auto _ : state) {
        box->setText(texts[i++ % 2]);
        s.paint();
    }
    box->setText(texts[1]);
    // "Session 12", "Session 120".."129", "Session 1200".."1299" and the comments alike.
    if (s.w->lvMain->count() != 111) state.SkipWithError("the filter shows the wrong rows");
    state.counters["shown"] = s.w->lvMain->count();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first character typed into an empty box (the most rows hidden at once), and clearing it.
void BM_FilterFirstCharacterAndClear(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    QLineEdit* box = s.w->txtFilter;
    int i = 0;
    for (auto _ : state) {
        box->setText(i++ % 2 ? QString() : QStringLiteral("7"));
        s.paint();
    }
}
BENCHMARK(BM_FilterFirstCharacterAndClear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeCheckWhenNothingChanged(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    for (auto _ : state)
        if (s.w->checkOutsideChanges()) state.SkipWithError("a change was seen");
}
BENCHMARK(BM_ChangeCheckWhenNothingChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Another program changes the comment of one session; the check sees it, the version is read
// again and the list shows the new comment (painted).
void BM_OneSessionChangedOutside(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    auto other = zel::reg::Hive::open(zelbench::hivePath(kSessions));
    // A write of the value already stored commits nothing: every write is new, across runs too.
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zel::reg::RegKey::open(other, sessionKey(5000))
            ->setString("Comment_Remarks", "changed " + std::to_string(++n));
        state.ResumeTiming();
        if (!s.takeOutside()) state.SkipWithError("the change was not seen");
    }
}
BENCHMARK(BM_OneSessionChangedOutside)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another program adds a session and deletes it again, in turns.
void BM_OneSessionAddedOrDeletedOutside(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    auto other = zel::reg::Hive::open(zelbench::hivePath(kSessions));
    bool there = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (there)
            other->deleteTree(sessionKey(kSessions + 1));
        else
            zel::reg::RegKey::create(other, sessionKey(kSessions + 1))
                .setString("Host_IP_Addr", "10.9.9.9");
        there = !there;
        state.ResumeTiming();
        if (!s.takeOutside()) state.SkipWithError("the change was not seen");
    }
    if (there) other->deleteTree(sessionKey(kSessions + 1));
}
BENCHMARK(BM_OneSessionAddedOrDeletedOutside)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two parts of taking a change: reading the sessions again ...
void BM_ReadVersionSessions(benchmark::State& state) {
    zelbench::useHive(kSessions);
    auto hive = zel::reg::Hive::current();
    for (auto _ : state) benchmark::DoNotOptimize(zel::listSessions(hive, "QMV", "3.1.0"));
}
BENCHMARK(BM_ReadVersionSessions)->Unit(benchmark::kMillisecond)->UseRealTime();

// ... and applying rows of which one changed to the shown list (painted).
void BM_ApplyOneChangedRow(benchmark::State& state) {
    zelbench::useHive(kSessions);
    Shown s;
    const zel::TSessionRows read = zel::listSessions(zel::reg::Hive::current(), "QMV", "3.1.0");
    size_t changed = 0;
    for (size_t i = 0; i < read.size(); ++i)
        if (read[i].name == "Session 5000") changed = i;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zel::TSessionRows fresh = read;
        zel::SessionSummaryRow& row = fresh[changed];
        row.setColumns(row.address(), row.port(), row.server(), "changed " + std::to_string(++n));
        state.ResumeTiming();
        if (!s.w->lvMain->applySessionRows(std::move(fresh)))
            state.SkipWithError("nothing applied");
        s.paint();
    }
}
BENCHMARK(BM_ApplyOneChangedRow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    zelbench::QtBenchSetup setup(argc, argv);
    zelbench::buildHive(kSessions);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
