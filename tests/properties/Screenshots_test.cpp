// Renders every shown tab of the Properties dialog for sessions of the sample registry to PNG
// files for a person to look at. Runs only when ZEL_SCREENSHOT_DIR names a folder.
#include <QAbstractItemView>
#include <QDir>

#include "ConfigureFixture.h"
#include "explorer/TStripListView.h"
#include "platform/qt/ImageLibrary.h"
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
