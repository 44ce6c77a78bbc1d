// The Properties dialog opened from the explorer and at start-up.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "explorer/ExplorerFixture.h"
#include "forms/SessionPropertiesHook.h"
#include "explorer/TZelNodeVer.h"
#include "main/AppStartup.h"
#include "properties/qt/ModalRunner.h"
#include "properties/qt/TfrmConfigure.h"

using namespace zeltest;

namespace {

class ExplorerPropertiesTest : public ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        useProgramSettings();
        // The explorer reaches the dialog through this hook, which TearDown clears again.
        zel::SetOpenSessionProperties(&zel::OpenPropertiesDialog);
    }
    void TearDown() override {
        // The runner captures this fixture, so it must not outlive it.
        zel::SetModalRunner(nullptr);
        zel::SetOpenSessionProperties(nullptr);
        ExplorerTest::TearDown();
    }
    // The dialog's session, and what the runner does with it: change the server and comment and
    // press OK, or Cancel.
    void runDialog(bool ok) {
        // Called in place of the modal loop, so the test goes on without a user. It stays
        // installed and serves each later opening; shown is raised first, so the first server
        // typed is $EDIT1, the next $EDIT2.
        zel::SetModalRunner([this, ok](QDialog& d) {
            ++shown;
            auto& dlg = dynamic_cast<zel::TfrmConfigure&>(d);
            seenCaption = dlg.windowTitle();
            seenParent = dlg.parentWidget();
            dlg.show();
            // The space before the server and the one after the comment are typed on purpose: the
            // rows and the registry are expected to hold both texts without them.
            dlg.findChild<QLineEdit*>("txtServerProc")->setText(" $EDIT" + QString::number(shown));
            dlg.findChild<QLineEdit*>("txtComments")->setText("Edited ");
            QTest::mouseClick(ok ? dlg.cmdOk : dlg.cmdCancel, Qt::LeftButton);
            return dlg.result();
        });
    }
    // A missing caption gives an empty list, so the comparison fails with a message instead of
    // using a null item.
    QStringList row(const char* caption) {
        zel::TZelListItem* item = list()->findCaption(QString::fromLatin1(caption));
        return item ? item->subItems : QStringList();
    }
    int shown = 0;
    QString seenCaption;
    QWidget* seenParent = nullptr;
};

}  // namespace

TEST_F(ExplorerPropertiesTest, OkFromTheExplorerUpdatesTheSessionsRow) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    ASSERT_TRUE(list()->findCaption("Prod"));
    runDialog(true);

    // Properties command.
    list()->setSelected(list()->findCaption("Prod"));
    explorer->mnuFileProperties->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seenCaption, "Prod Properties");
    EXPECT_EQ(seenParent, explorer.get());
    // The address and port were not edited and must stay as they were, while the server and
    // comment change.
    EXPECT_EQ(row("Prod"), (QStringList{"192.168.1.10", "3000", "$EDIT1", "Edited"}));

    // Double-click.
    const int index = list()->indexOf(list()->findCaption("Test"));
    list()->setSelected(list()->findCaption("Test"));
    // The rectangle is relative to the list's viewport, so the double-click is sent to that
    // widget, not to the view around it.
    const QRect r = itemRect(index);
    QTest::mouseDClick(list()->currentView()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(row("Test"), (QStringList{"192.168.1.11", "3001", "$EDIT2", "Edited"}));

    // Enter.
    list()->setSelected(list()->findCaption("Prod"));
    list()->currentView()->setFocus();
    QTest::keyClick(list()->currentView(), Qt::Key_Return);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(row("Prod"), (QStringList{"192.168.1.10", "3000", "$EDIT3", "Edited"}));
    // Reads the key itself, since a correct row alone would not prove that OK stored the value.
    auto key = zel::reg::RegKey::open(hive, sessionsPath("QMV", "3.1.0") + "\\Prod");
    EXPECT_EQ(key->value("Server")->text(), "$EDIT3");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExplorerPropertiesTest, CancelLeavesTheRowAndARegistryErrorShowsNoDialog) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    // The runner still types a new server and comment before Cancel, so an unchanged row shows
    // that they were dropped.
    runDialog(false);
    list()->setSelected(list()->findCaption("Prod"));
    explorer->mnuFileProperties->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(row("Prod"), (QStringList{"192.168.1.10", "3000", "$ZELP", "Production"}));

    // Stores User as a number, which is expected to make reading the session fail before a dialog
    // appears.
    zel::reg::RegKey::create(hive, sessionsPath("QMV", "3.1.0") + "\\Test").setDword("User", 5);
    list()->setSelected(list()->findCaption("Test"));
    explorer->mnuFileProperties->trigger();
    // The count is still the one from the cancelled dialog.
    EXPECT_EQ(shown, 1);  // no dialog
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "ZEL Session Manager");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
    EXPECT_EQ(ui.messages[0].text.back(), '.');
    ui.messages.clear();
}

TEST_F(ExplorerPropertiesTest, StartUpWithASessionOpensTheDialogAsTheMainWindow) {
    sampleData();
    // The product is given in lower case although its key is QMV: registry names compare without
    // case.
    auto session = zel::TSessionLocator::fromArguments({"qmv", "3.1.0", "Prod"});
    auto window = zel::openMainWindow(session, zel::RootNodeClass::None);
    // Gives null if the main window is of another class.
    auto* dlg = qobject_cast<zel::TfrmConfigure*>(window.get());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Prod Properties");
    EXPECT_EQ(dlg->findChild<QLineEdit*>("txtServerProc")->text(), "$ZELP");
    // Closing the dialog ends the program: its finished signal quits the event loop.
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    // The timer fires only once exec is running. A direct reject would come before the loop had
    // started and could not end it.
    QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
    QApplication::exec();
    EXPECT_TRUE(quit);

    zel::reg::RegKey::create(hive, sessionsPath("QMV", "3.1.0") + "\\Prod").setDword("Server", 1);
    // At start-up the error reaches the caller as an exception, where the explorer shows a message
    // box for a session it cannot read.
    EXPECT_THROW(zel::openMainWindow(session, zel::RootNodeClass::None), zel::reg::RegistryError);
}
