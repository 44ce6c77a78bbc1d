// The Properties dialog on one session of a hive that also holds many others: opening it
// (creation, openSession, show) and OK (the checks, the write in one transaction, the flush).
// Runs offscreen on a hive in a temporary folder with the mail system absent. The first opening
// of the run is measured on its own: it also builds the time-zone list, as the program's first
// Properties dialog does.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "QtBenchSetup.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/registry/Registry.h"
#include "properties/qt/TfrmConfigure.h"
#include "store/MakerRootKey.h"
#include "store/TSessionLocator.h"

namespace {

constexpr int kOtherSessions = 2000;
const std::string kSessions = std::string(zel::kMakerRootKey) + "\\BASTIONE\\2.0.0\\Sessions";

void buildHive() {
    auto hive = zel::reg::Hive::open((zelbench::folder() / "registry.db").string());
    zel::reg::Hive::setCurrent(hive);
    zel::reg::Hive::Transaction t(*hive);
    for (int i = 0; i < kOtherSessions; ++i) {
        auto key = zel::reg::RegKey::create(hive, kSessions + "\\Session " + std::to_string(i));
        key.setString("Host_IP_Addr", "10.0." + std::to_string(i / 256) + "." +
                                          std::to_string(i % 256));
        key.setDword("TcpIp_Port", 3000);
        key.setString("Server", "$ZGW");
    }
    auto key = zel::reg::RegKey::create(hive, kSessions + "\\Security");
    key.setString("Host_IP_Addr", "10.1.0.9");
    key.setDword("TcpIp_Port", 3000);
    key.setString("Server", "$SFGW");
    key.setString("Comment_Remarks", "Safeguard administration");
    key.setString("User", "SECURITY.ADMIN");
    key.setString("AutoLogoff", "15");
    auto acl = key.createSubkey("DefaultACLs");
    acl.setString("SECURITY.ADMIN", "Grant-R,W,E,P");
    acl.setString("255,255", "Grant-R,W,E,P,C,O");
    t.commit();
}

const zel::TSessionLocator& locator() {
    static const zel::TSessionLocator loc =
        zel::TSessionLocator::fromArguments({"BASTIONE", "2.0.0", "Security"});
    return loc;
}

void openAndClose(benchmark::State& state) {
    for (auto _ : state) {
        auto dialog = std::make_unique<zel::TfrmConfigure>();
        if (!dialog->openSession(locator())) state.SkipWithError("not opened");
        dialog->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Registered first, so that it runs before anything has built the zone list.
void BM_FirstOpeningBuildsTheZoneList(benchmark::State& state) {
    if (zel::SystemTimeZonesBuilt()) state.SkipWithError("the zone list was built already");
    openAndClose(state);
    if (!zel::SystemTimeZonesBuilt()) state.SkipWithError("the dialog did not build the list");
}
BENCHMARK(BM_FirstOpeningBuildsTheZoneList)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenDialogOnSession(benchmark::State& state) {
    openAndClose(state);
}
BENCHMARK(BM_OpenDialogOnSession)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_OkChecksWriteFlush(benchmark::State& state) {
    zel::TfrmConfigure dialog;
    dialog.openSession(locator());
    dialog.show();
    QCoreApplication::processEvents();
    auto* server = dialog.findChild<QLineEdit*>("txtServerProc");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server->setText(QStringLiteral("$GW%1").arg(++n % 100));
        dialog.setResult(0);
        state.ResumeTiming();
        dialog.cmdOkClick();
        if (dialog.result() != QDialog::Accepted) state.SkipWithError("OK refused");
    }
}
BENCHMARK(BM_OkChecksWriteFlush)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    zelbench::QtBenchSetup setup(argc, argv);
    buildHive();
    setup.installZoneProvider();  // as the program starts: the list is built lazily
    setup.createProgramSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
