// Selecting a version that holds 10,000 sessions: enumeration from the hive and filling the list
// (the first selection), the same from the cache (a second selection), and a refresh. Runs
// offscreen on a hive in a temporary folder; prints the process's peak memory at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "store/TSessionLocator.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/registry/Registry.h"

namespace {

constexpr int kSessions = 10000;
std::filesystem::path g_dir;

void buildHive() {
    auto hive = zel::reg::Hive::open((g_dir / "registry.db").string());
    zel::reg::Hive::setCurrent(hive);
    const std::string sessions = std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0\\Sessions";
    zel::reg::Hive::Transaction t(*hive);
    for (int i = 0; i < kSessions; ++i) {
        auto key = zel::reg::RegKey::create(hive, sessions + "\\Session " + std::to_string(i));
        key.setString("Host_IP_Addr",
                      "192.168." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256));
        key.setDword("TcpIp_Port", 3000 + i % 100);
        key.setString("Server", "$ZEL" + std::to_string(i % 10));
        key.setString("Comment_Remarks", "Session number " + std::to_string(i));
        key.setString("User", "OPS.MANAGER");
    }
    zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0")
        .setString("CurrentSession", "Session 0");
    t.commit();
}

struct Window {
    zel::TSessionLocator locator = zel::TSessionLocator::fromArguments({"QMV"});
    std::unique_ptr<zel::TfrmZelExplorer> w;
    QTreeWidgetItem* qmv = nullptr;
    QTreeWidgetItem* version = nullptr;
    Window() {
        w = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeProduct::Class());
        w->show();
        QTreeWidgetItem* root = w->tvMain->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == "QMV") qmv = root->child(i);
        w->tvMain->setCurrentItem(qmv);
        version = qmv->child(0);
    }
};

void BM_FirstSelectionOfVersion(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<Window>();
        state.ResumeTiming();
        win->w->tvMain->setCurrentItem(win->version);
        state.PauseTiming();
        if (win->w->lvMain->count() != kSessions) state.SkipWithError("list not filled");
        win.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSelectionOfVersion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectionFromCache(benchmark::State& state) {
    Window win;
    win.w->tvMain->setCurrentItem(win.version);
    for (auto _ : state) {
        win.w->tvMain->setCurrentItem(win.qmv);
        win.w->tvMain->setCurrentItem(win.version);
    }
}
BENCHMARK(BM_SelectionFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshVersion(benchmark::State& state) {
    Window win;
    win.w->tvMain->setCurrentItem(win.version);
    for (auto _ : state) win.w->tbbRefresh->trigger();
    if (win.w->lvMain->count() != kSessions || win.w->tvMain->currentItem() != win.version)
        state.SkipWithError("refresh did not refill the list");
}
BENCHMARK(BM_RefreshVersion)->Unit(benchmark::kMillisecond)->Iterations(5);

long peakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    char tmpl[] = "/tmp/zel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    zel::SetCacheDirectory((g_dir / "cache").string());
    std::filesystem::create_directories(g_dir / "cache");
    zel::TSessionLocator own;
    own.setInternalName("zelSetupDesk");
    own.setProductVersion("3.1.0.1");
    zel::SetOwnVersionInfo(own);
    buildHive();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak RSS: %.1f MB\n", peakRssKb() / 1024.0);
    zel::reg::Hive::setCurrent(nullptr);
    std::filesystem::remove_all(g_dir);
    return 0;
}
