// Renders every shown tab of the Properties dialog for sessions of the sample registry to PNG
// files for a person to look at. Runs only when ZEL_SCREENSHOT_DIR names a folder.
#include <QAbstractItemView>
#include <QDir>
#include <QScreen>

#include "ConfigureFixture.h"
#include "explorer/TStripListView.h"
#include "platform/qt/ImageLibrary.h"
#include "properties/ProductTabs.h"
#include "properties/qt/TfrmZelPwdMaskDef.h"
#include "transfer/RegFileImport.h"

using namespace zeltest;

TEST_F(ConfigureTest, Screenshots) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    loadSample();

    struct S {
        const char* product;
        const char* version;
        const char* session;
    } sessions[] = {{"QMV", "3.1.0", "Production"},
                    {"BELLWARD", "2.4.0", "Default"},
                    {"BASTIONE", "2.0.0", "Security"},
                    {"VISTRA", "4.2.0", "Spooler"}};
    for (const S& s : sessions) {
        open(s.product, s.version, s.session);
        for (int i = 0; i < dialog->pgcConfig->count(); ++i) {
            if (!dialog->pgcConfig->isTabVisible(i)) continue;
            dialog->pgcConfig->setCurrentIndex(i);
            QCoreApplication::processEvents();
            dialog->grab().save(out + "/properties_" + s.product + "_" +
                                dialog->pgcConfig->widget(i)->objectName() + ".png");
        }
        // The provider box opened: the clients of the program's kept mail answer.
        if (dialog->isTabVisible(zel::TSessionTab::TcpIp) && std::string(s.product) == "QMV") {
            dialog->showTab(zel::TSessionTab::TcpIp);
            auto* box = field<QComboBox>("cboEmailProviders");
            box->showPopup();
            QCoreApplication::processEvents();
            box->view()->window()->grab().save(out + "/properties_QMV_providers_open.png");
            box->hidePopup();
        }
        // The ACL list sorted by its first column, with the header arrow.
        if (auto* acl = dialog->findChild<zel::TStripListView*>(QStringLiteral("lvAcl"));
            acl && dialog->isTabVisible(zel::TSessionTab::DefaultSubvolume)) {
            dialog->showTab(zel::TSessionTab::DefaultSubvolume);
            acl->sortByColumn(0);
            QCoreApplication::processEvents();
            dialog->grab().save(out + "/properties_" + s.product + "_tbsBastioneAcl_sorted.png");
        }
    }
    zel::TfrmZelPwdMaskDef mask;
    mask.loadMask("CVCVCN");
    mask.show();
    QCoreApplication::processEvents();
    mask.grab().save(out + "/password_mask.png");
}

// The dialog of every product as it opens (the focus in the logon name) and after each Ctrl+Tab,
// on the active window, so that the focus frame shows.
TEST_F(ConfigureTest, ScreenshotsOfTheKeyboardWalk) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    for (const zel::TProductTabs& row : zel::ProductTabTable()) {
        const std::string product(row.productId);
        addSession(product, "1.0.0", "Walk");
        open(product.c_str(), "1.0.0", "Walk");
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        const QString name = out + "/walk_" + QString::fromStdString(product);
        QCoreApplication::processEvents();
        dialog->grab().save(name + "_0_open.png");
        // The screen as well: the window's frame and anything drawn outside its client area.
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(name + "_0_open_screen.png");
        for (int i = 1; i <= dialog->pgcConfig->count(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            QCoreApplication::processEvents();
            dialog->grab().save(name + "_" + QString::number(i) + "_ctrltab_" +
                                dialog->pgcConfig->currentWidget()->objectName() + ".png");
        }
        dialog.reset();
    }
}
