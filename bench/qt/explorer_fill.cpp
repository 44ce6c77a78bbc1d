// The explorer's session list at scale: versions of 10,000 and 100,000 sessions of 20 values
// each. Measures, in wall time, the first selection of a version (enumeration and the list until
// it can be shown), opening the window straight at a version until it is on the screen, a
// selection from the cache, and Refresh. Runs offscreen on hives in a temporary folder with no
// mail system (ZEL_BENCH_REAL_MAIL=1 keeps the machine's own).
//
// Memory: the same program runs itself again, once showing a bare Qt window and once showing
// the explorer with the 10,000-session version listed, and prints both peak resident sizes and
// their ratio (each child is a fresh process, so neither sees the other's pages); a third child
// lists the 100,000-session version, for the cost of each further session.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <chrono>
#include <string>
#include <unistd.h>

#include "explorer/TZelListView.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "ExplorerBenchHive.h"
#include "platform/registry/Registry.h"
#include "store/TSessionLocator.h"

namespace {

using zelbench::hivePath;
using zelbench::useHive;

// The explorer at the product level with QMV selected; its first version not yet listed.
struct Window {
    zel::TSessionLocator locator = zel::TSessionLocator::fromArguments({"QMV"});
    std::unique_ptr<zel::TfrmZelExplorer> w;
    QTreeWidgetItem* qmv = nullptr;
    QTreeWidgetItem* version = nullptr;
    Window() {
        w = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeProduct::Class());
        w->show();
        QCoreApplication::processEvents();
        QTreeWidgetItem* root = w->tvMain->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == "QMV") qmv = root->child(i);
        w->tvMain->setCurrentItem(qmv);
        version = qmv->child(0);
    }
};

// Selecting the version and letting the event loop run until the list is painted.
void BM_FirstSelectionOfVersion(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    useHive(sessions);
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<Window>();
        state.ResumeTiming();
        win->w->tvMain->setCurrentItem(win->version);
        while (win->w->lvMain->count() != sessions) QCoreApplication::processEvents();
        win->w->lvMain->currentView()->viewport()->repaint();
        state.PauseTiming();
        win.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSelectionOfVersion)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Notes when the window paints for the first time: it is on the screen then.
struct FirstPaint : QObject {
    std::optional<std::chrono::steady_clock::time_point> at;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !at) at = std::chrono::steady_clock::now();
        return false;
    }
};

// zelConfig QMV 3.1.0: the window built at the version level, shown, and the list filled;
// window_shown_ms is the time to its first paint.
void BM_OpenAtVersion(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    useHive(sessions);
    const zel::TSessionLocator locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    double toWindow = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FirstPaint painted;
        auto w = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeVer::Class());
        w->installEventFilter(&painted);
        w->show();
        while (!painted.at) QCoreApplication::processEvents();
        toWindow += std::chrono::duration<double, std::milli>(*painted.at - start).count();
        while (w->lvMain->count() != sessions) QCoreApplication::processEvents();
        w->lvMain->currentView()->viewport()->repaint();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["window_shown_ms"] = toWindow / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenAtVersion)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_SelectionFromCache(benchmark::State& state) {
    useHive(10000);
    Window win;
    win.w->tvMain->setCurrentItem(win.version);
    while (win.w->lvMain->count() != 10000) QCoreApplication::processEvents();
    for (auto _ : state) {
        win.w->tvMain->setCurrentItem(win.qmv);
        win.w->tvMain->setCurrentItem(win.version);
        while (win.w->lvMain->count() != 10000) QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SelectionFromCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RefreshVersion(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    useHive(sessions);
    Window win;
    win.w->tvMain->setCurrentItem(win.version);
    while (win.w->lvMain->count() != sessions) QCoreApplication::processEvents();
    for (auto _ : state) {
        win.w->tbbRefresh->trigger();
        while (win.w->lvMain->count() != sessions) QCoreApplication::processEvents();
        win.w->lvMain->currentView()->viewport()->repaint();
    }
    if (win.w->lvMain->count() != sessions || win.w->tvMain->currentItem() != win.version)
        state.SkipWithError("refresh did not refill the list");
}
BENCHMARK(BM_RefreshVersion)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

long peakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A child run: "bare" shows an empty window of the explorer's size; "explorer" and
// "explorer100000" open the explorer at QMV 3.1.0 of the 10,000- or 100,000-session hive and wait
// until the list is shown.
int memoryChild(const std::string& what, int argc, char** argv) {
    QApplication app(argc, argv);
    if (what == "bare") {
        QWidget w;
        w.resize(689, 480);
        w.show();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        w.repaint();
        std::printf("%ld\n", peakRssKb());
        return 0;
    }
    const int sessions = what == "explorer100000" ? 100000 : 10000;
    zelbench::setUpProgram();
    useHive(sessions);
    const zel::TSessionLocator locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    auto w = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeVer::Class());
    w->show();
    while (w->lvMain->count() != sessions) QCoreApplication::processEvents();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    w->repaint();
    std::printf("%ld\n", peakRssKb());
    return 0;
}

long runChild(const std::string& what) {
    const std::string cmd = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                            "' --zel-memory-child=" + what + " --zel-dir='" +
                            zelbench::folder().string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    long kb = -1;
    if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
    pclose(p);
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    std::string child, dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--zel-memory-child=", 0) == 0) child = a.substr(19);
        if (a.rfind("--zel-dir=", 0) == 0) dir = a.substr(10);
    }
    if (!child.empty()) {
        zelbench::OffscreenByDefault offscreen;
        zelbench::BenchFolder folder(dir);
        return memoryChild(child, argc, argv);
    }

    zelbench::QtBenchSetup setup(argc, argv);
    zelbench::buildHive(10000);
    zelbench::buildHive(100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zel::reg::Hive::setCurrent(nullptr);
    const long bare = runChild("bare");
    const long listed = runChild("explorer");
    std::printf("peak RSS: bare window %.1f MB, explorer with 10,000 sessions listed %.1f MB, "
                "ratio %.2f\n",
                bare / 1024.0, listed / 1024.0,
                bare > 0 ? static_cast<double>(listed) / static_cast<double>(bare) : 0.0);
    // What each further listed session costs, from the 10,000 and 100,000 runs.
    const long listedMore = runChild("explorer100000");
    std::printf("peak RSS with 100,000 sessions listed %.1f MB, %.0f bytes per further session\n",
                listedMore / 1024.0, (listedMore - listed) * 1024.0 / 90000.0);
    std::printf("peak RSS of this run: %.1f MB\n", peakRssKb() / 1024.0);
    return 0;
}
