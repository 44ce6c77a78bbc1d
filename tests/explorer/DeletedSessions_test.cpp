// The Deleted Sessions window, opened from the Edit menu and from a version's context menu and
// driven with the keys a user presses: the sessions come back under their names, or under a new
// one asked for when the name is taken now, several at once as one step that Ctrl+Z takes back.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "ExplorerFixture.h"
#include "explorer/TfrmDeletedSessions.h"
#include "store/MakerRootKey.h"
#include "transfer/RegistryBackup.h"

using namespace zeltest;
namespace reg = zel::reg;

namespace {

class DeletedSessionsTest : public ExplorerTest {
  protected:
    QWidget* view() { return list()->currentView(); }
    void press(QWidget* window, QWidget* target, QKeyCombination key) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        target->setFocus();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        pump();
    }
    void deleteSession(const char* name) {
        selectSession(name);
        ui.answerMessages({zel::MsgResult::yes});
        press(explorer.get(), view(), Qt::Key_Delete);
    }
    zel::TfrmDeletedSessions* window() { return explorer->deletedSessionsWindow(); }
    QStringList rows(int column = zel::TfrmDeletedSessions::colName) {
        QStringList out;
        QTreeWidget* lv = window()->lvDeleted();
        for (int i = 0; i < lv->topLevelItemCount(); ++i) out << lv->topLevelItem(i)->text(column);
        return out;
    }
};

}  // namespace

TEST_F(DeletedSessionsTest, SessionsComeBackUnderTheirNameOrANewOneAsOneStep) {
    sampleData();
    addSession("QMV", "3.1.0", "Spare", "10.0.0.9", 2009, "$SPARE");
    open(zel::TZelNodeVer::Class());
    deleteSession("Spare");
    deleteSession("Test");
    // Another program makes a session called Test meanwhile.
    auto other = reg::Hive::open(dir.file("registry.db"));
    reg::RegKey::create(other, sessionPath("QMV", "3.1.0", "Test")).setString("Server", "$OTHER");
    const std::string deleted = qmvBackup();

    explorer->mnuEditDeletedSessions->trigger();
    ASSERT_TRUE(window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(window()->cboVersion()->currentText(), "QMV 3.1.0");
    EXPECT_EQ(rows(), (QStringList{"Test", "Spare"}));  // newest first
    EXPECT_EQ(rows(zel::TfrmDeletedSessions::colBy),
              (QStringList{"Delete 1 session", "Delete 1 session"}));
    EXPECT_EQ(rows(zel::TfrmDeletedSessions::colAddress),
              (QStringList{"192.168.1.11", "10.0.0.9"}));
    EXPECT_EQ(rows(zel::TfrmDeletedSessions::colPort), (QStringList{"3001", "2009"}));
    EXPECT_EQ(rows(zel::TfrmDeletedSessions::colServer), (QStringList{"$ZELT", "$SPARE"}));
    EXPECT_FALSE(window()->cmdRestore()->isEnabled());

    // Cancelling the question for the taken name restores nothing.
    QTreeWidget* lv = window()->lvDeleted();
    press(window(), lv, Qt::CTRL | Qt::Key_A);
    EXPECT_TRUE(window()->cmdRestore()->isEnabled());
    ui.answerTexts({std::nullopt});
    press(window(), lv, Qt::Key_Return);  // Restore is the window's default button
    ASSERT_EQ(ui.textRequests.size(), 1u);
    EXPECT_EQ(ui.textRequests[0].text, "Test");
    EXPECT_EQ(ui.textRequests[0].maxLength, 30);
    EXPECT_EQ(qmvBackup(), deleted);

    // A name that is taken too is refused as a rename refuses it, then the next one is taken.
    ui.answerTexts({"test", "Test again"});
    press(window(), lv, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window()->cmdRestore());
    press(window(), window()->cmdRestore(), Qt::Key_Space);
    ASSERT_EQ(ui.messages.size(), 3u);  // the two delete questions, then this one
    EXPECT_EQ(ui.messages[2].text,
              "Session Naming Error:\r\nSession name is not unique. Please ensure that all "
              "session names are unique.");
    EXPECT_TRUE(reg::RegKey::open(hive, sessionPath("QMV", "3.1.0", "Spare")));
    auto again = reg::RegKey::open(hive, sessionPath("QMV", "3.1.0", "Test again"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("Server")->text(), "$ZELT");
    EXPECT_EQ(reg::RegKey::open(hive, sessionPath("QMV", "3.1.0", "Test"))->value("Server")->text(),
              "$OTHER");
    EXPECT_EQ(window()->lblCount()->text(), "2 deleted sessions; restored: Test again, Spare");
    // The explorer shows them at once, the first one selected; Undo names the step.
    EXPECT_TRUE(listCaptions().contains("Test again"));
    EXPECT_EQ(list()->selected() ? list()->selected()->caption : QString(), "Test again");
    EXPECT_EQ(explorer->mnuEditUndo->text(), "&Undo Restore 2 sessions");

    press(explorer.get(), view(), Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(qmvBackup(), deleted);
    ui.messages.clear();

    // Escape closes the window.
    press(window(), lv, Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(DeletedSessionsTest, AVersionsContextMenuOpensItOnThatVersion) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    root()->setExpanded(true);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    ASSERT_TRUE(qmv);
    qmv->setExpanded(true);
    // On a product the item is not offered.
    QRect r = tree()->visualItemRect(qmv);
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, r.center());
    QTest::mouseRelease(tree()->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(shownMenu, QStringList{"Refresh"});

    QTreeWidgetItem* old = child(qmv, "Version 2.0.0");
    ASSERT_TRUE(old);
    select(old);
    deleteSession("Old");
    r = tree()->visualItemRect(old);
    triggerInMenu = "&Deleted Sessions...";
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, r.center());
    QTest::mouseRelease(tree()->viewport(), Qt::RightButton, {}, r.center());
    triggerInMenu.clear();
    EXPECT_EQ(shownMenu, (QStringList{"Refresh", "&Deleted Sessions..."}));
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->cboVersion()->currentText(), "QMV 2.0.0");
    EXPECT_EQ(rows(), QStringList{"Old"});
    EXPECT_EQ(window()->windowTitle(), "Deleted Sessions - QMV 2.0.0");

    // Another version from the box: its own (none here).
    const int vistra = window()->cboVersion()->findText("VISTRA 4.0.1");
    ASSERT_GE(vistra, 0);
    window()->cboVersion()->setCurrentIndex(vistra);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(window()->lblCount()->text(), "No deleted sessions");
}
