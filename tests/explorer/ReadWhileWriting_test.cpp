// Reading never waits for a writer: while another program holds the registry's write lock, the
// explorer refreshes a version and zelsession exports a session, both at once, and both see the
// registry as it was before that program's change.
#include "ExplorerFixture.h"
#include "support/ChildProcess.h"

using namespace zeltest;

namespace {

const char* const kWriterHoldsMs = "2000";

TEST_F(ExplorerTest, RefreshAndExportDoNotWaitForAnotherProgramsWrite) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    ASSERT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));

    // The other program adds a session and changes Prod's address, then holds its lock.
    const std::string file = hive->fileName();
    const std::string sessions = sessionsPath("QMV", "3.1.0");
    ChildProcess writer(ZEL_HOLD_WRITE,
                        {ZEL_HOLD_WRITE, file, kWriterHoldsMs, sessions + "\\Late", "Host_IP_Addr",
                         "10.7.7.7", sessions + "\\Prod", "Host_IP_Addr", "10.9.9.9"});
    std::string line;
    ASSERT_TRUE(writer.readLine(line));
    ASSERT_EQ(line, "locked");

    explorer->tbbRefresh->trigger();
    const QStringList refreshed = listCaptions();
    const QString prodAddress = list()->findCaption("Prod")->subItems.value(0);

    ChildProcess::Options onTheRegistry;
    onTheRegistry.environment = {"ZEL_REGISTRY=" + file};
    ChildProcess exporter(ZEL_ZELSESSION, {ZEL_ZELSESSION, "export", "QMV", "3.1.0", "Prod"},
                          onTheRegistry);
    const std::string exported = exporter.readAll();
    const int exportStatus = exporter.wait();

    // Both finished while the writer still holds its lock: neither waited for it.
    EXPECT_TRUE(writer.running());
    EXPECT_EQ(refreshed, (QStringList{"Prod", "Test"}));  // the state before the write
    EXPECT_EQ(prodAddress, "192.168.1.10");
    EXPECT_EQ(exportStatus, 0);
    EXPECT_NE(exported.find("\"Host_IP_Addr\"=\"192.168.1.10\""), std::string::npos) << exported;

    // Once the writer commits, the next refresh shows its session.
    ASSERT_TRUE(writer.readLine(line));
    EXPECT_EQ(line, "committed");
    EXPECT_EQ(writer.wait(), 0);
    explorer->tbbRefresh->trigger();
    EXPECT_EQ(listCaptions(), (QStringList{"Late", "Prod", "Test"}));
    EXPECT_EQ(list()->findCaption("Prod")->subItems.value(0), "10.9.9.9");
}

}  // namespace
