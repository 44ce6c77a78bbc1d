// Renders the explorer in each view style to PNG files for a person to look at. Runs only when
// ZEL_SCREENSHOT_DIR names a folder.
#include <QDir>
#include <QLineEdit>
#include <QToolBar>

#include "explorer/TToolBarOptions.h"

#include "ExplorerFixture.h"
#include "platform/qt/ImageLibrary.h"

using namespace zeltest;

TEST_F(ExplorerTest, Screenshots) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    // The real pictures when the image library has been built (target zelimg).
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    struct S {
        const char* name;
        const char* address;
        uint32_t port;
        const char* server;
        const char* comment;
    } sessions[] = {
        {"Production", "192.168.10.20", 3000, "$ZELP", "Main production system \\PROD1"},
        {"Test", "192.168.10.21", 3001, "$ZELT", "Test system, reset every Monday"},
        {"Development", "10.1.4.7", 4100, "$ZELD", ""},
        {"Disaster Recovery", "fe80::1:2:3:4", 3000, "$ZELP", "Standby site"},
        {"Training", "10.1.4.8", 4101, "$ZELTR", "Course room 2"},
    };
    for (const auto& s : sessions)
        addSession("QMV", "3.1.0", s.name, s.address, s.port, s.server, s.comment);
    setCurrent("QMV", "3.1.0", "Production");
    addSession("QMV", "3.0.2", "Production");
    addSession("VISTRA", "4.0.1", "Default");
    addSession("BASTIONE", "2.5.0", "Audit", "172.16.0.5", 2500, "$BAST", "");
    addSession("BELLWARD", "1.2.0", "Default");

    open(zel::TZelNodeProduct::Class());
    explorer->resize(760, 420);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    const char* names[] = {"large_icons", "small_icons", "list", "details"};
    QAction* styles[] = {explorer->mnuViewLargeIcons, explorer->mnuViewSmallIcons,
                         explorer->mnuViewList, explorer->mnuViewDetails};
    for (int i = 0; i < 4; ++i) {
        styles[i]->trigger();
        pump();
        explorer->grab().save(out + "/explorer_" + names[i] + ".png");
    }
    select(root());
    pump();
    explorer->grab().save(out + "/explorer_products.png");
    explorer->toolBarOptions();
    select(qmv);
    explorer->mnuViewLargeIcons->trigger();
    pump();
    explorer->grab().save(out + "/explorer_versions_large.png");
}

// The explorer on a registry prepared outside (ZEL_DEMO_REGISTRY, for example the sample
// registry imported with zelsession) after New and Set As Default, for a person to look at.
TEST_F(ExplorerTest, ScreenshotAfterNewAndSetAsDefault) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    const QString demo = qEnvironmentVariable("ZEL_DEMO_REGISTRY");
    if (out.isEmpty() || demo.isEmpty())
        GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR and ZEL_DEMO_REGISTRY to render this screenshot";
    QDir().mkpath(out);
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    hive = zel::reg::Hive::open(demo.toStdString());
    zel::reg::Hive::setCurrent(hive);

    open(zel::TZelNodeProduct::Class());
    explorer->resize(760, 420);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    explorer->tbbNew->trigger();  // the new session's rename starts at once
    auto* edit = qobject_cast<QLineEdit*>(list()->editor());
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "Night Shift");
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    list()->clearSelection();
    list()->setSelected(list()->findCaption("Night Shift"));
    zel::TfrmZelExplorer::findMenuItem(explorer->mnuFile, "Set As De&fault")->trigger();
    pump();
    explorer->grab().save(out + "/explorer_new_and_default.png");
}
