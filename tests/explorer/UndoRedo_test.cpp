// Undo and redo in the explorer, driven with the keys a user presses: each change made through the
// explorer or the Properties dialog goes back to the product's backup as it was before it, and
// comes again with redo; an undo over someone else's later change asks first.
#include <QLineEdit>

#include "ExplorerFixture.h"
#include "forms/SessionPropertiesHook.h"
#include "properties/qt/ModalRunner.h"
#include "properties/qt/TfrmConfigure.h"
#include "store/MakerRootKey.h"
#include "transfer/RegistryBackup.h"

using namespace zeltest;
namespace reg = zel::reg;

namespace {

class UndoRedoTest : public ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        useProgramSettings();
        zel::SetOpenSessionProperties(&zel::OpenPropertiesDialog);
        // The Properties dialog: a new server name, then Enter.
        zel::SetModalRunner([](QDialog& d) {
            auto& dlg = dynamic_cast<zel::TfrmConfigure&>(d);
            dlg.show();
            auto* server = dlg.findChild<QLineEdit*>("txtServerProc");
            server->setFocus();
            server->setText("$EDIT");
            QTest::keyClick(server, Qt::Key_Return);
            return dlg.result();
        });
    }
    void TearDown() override {
        zel::SetModalRunner(nullptr);
        zel::SetOpenSessionProperties(nullptr);
        ExplorerTest::TearDown();
    }

    QWidget* view() { return list()->currentView(); }
    // A key on the list, with the window active as after the user's click into it (the
    // offscreen platform does not give the activation back when a dialog closes).
    void press(QKeyCombination key) {
        explorer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
        view()->setFocus();
        QTest::keyClick(view(), key.key(), key.keyboardModifiers());
        pump();
    }
    // The backups compared byte for byte; a difference is reported by its first offset only.
    static ::testing::AssertionResult sameBytes(const std::string& a, const std::string& b) {
        if (a == b) return ::testing::AssertionSuccess();
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        return ::testing::AssertionFailure() << "backups differ from byte " << at;
    }
    QString selectedCaption() {
        return list()->selected() ? list()->selected()->caption : QString();
    }
};

}  // namespace

TEST_F(UndoRedoTest, EachChangeGoesBackWithCtrlZAndComesAgainWithRedo) {
    sampleData();
    open(zel::TZelNodeVer::Class());

    const struct Case {
        const char* what;
        const char* session;  // selected before the change
        std::function<void()> change;
        const char* selectedAfterUndo;  // none: the entry's sessions are gone
        QKeyCombination redoKey;
    } cases[] = {
        {"Properties of Prod", "Prod", [&] { press(Qt::Key_Return); }, "Prod",
         Qt::CTRL | Qt::Key_Y},
        {"Set Test As Default", "Test",
         [&] {
             triggerInMenu = "Set As De&fault";
             rightClickList(itemRect(list()->indexOf(list()->selected())).center());
             triggerInMenu.clear();
         },
         "Test", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {"Delete 1 session", "Prod",
         [&] {
             ui.answerMessages({zel::MsgResult::yes});
             press(Qt::Key_Delete);
         },
         "Prod", Qt::CTRL | Qt::Key_Y},
        // The default session: its name in the version's CurrentSession follows.
        {"Rename Test to Boss", "Test",
         [&] {
             press(Qt::Key_F2);
             auto* edit = qobject_cast<QLineEdit*>(list()->editor());
             ASSERT_TRUE(edit);
             edit->selectAll();
             QTest::keyClicks(edit, "Boss");
             QTest::keyClick(edit, Qt::Key_Return);
             pump();
         },
         "Test", Qt::CTRL | Qt::Key_Y},
        {"Paste 1 session", "Boss",
         [&] {
             press(Qt::CTRL | Qt::Key_C);
             press(Qt::CTRL | Qt::Key_V);
             ASSERT_TRUE(list()->isEditing());
             QTest::keyClick(list()->editor(), Qt::Key_Escape);
             pump();
         },
         nullptr, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {"New session", "Boss",
         [&] {
             explorer->tbbNew->trigger();
             ASSERT_TRUE(list()->isEditing());
             QTest::keyClick(list()->editor(), Qt::Key_Escape);
             pump();
         },
         nullptr, Qt::CTRL | Qt::Key_Y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectSession(c.session);
        const std::string before = qmvBackup();
        c.change();
        ui.messages.clear();  // the command's own questions
        const std::string after = qmvBackup();
        ASSERT_FALSE(sameBytes(after, before));
        EXPECT_EQ(explorer->mnuEditUndo->text(), QStringLiteral("&Undo ") + c.what);
        EXPECT_TRUE(explorer->mnuEditUndo->isEnabled());

        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_TRUE(sameBytes(qmvBackup(), before));
        if (c.selectedAfterUndo) {
            EXPECT_EQ(selectedCaption(), c.selectedAfterUndo);
        }
        EXPECT_EQ(explorer->mnuEditRedo->text(), QStringLiteral("&Redo ") + c.what);

        press(c.redoKey);
        EXPECT_TRUE(sameBytes(qmvBackup(), after));
        // Undoing a redo takes the action back again: it says so.
        EXPECT_EQ(explorer->mnuEditUndo->text(), QStringLiteral("&Undo ") + c.what);
        EXPECT_TRUE(ui.messages.empty());  // nobody else changed anything: no question
    }
    // The list shows what the hive holds.
    EXPECT_EQ(listCaptions(), (QStringList{"Boss", "New Session #1", "New Session #2"}));
}

TEST_F(UndoRedoTest, UndoOverAnotherProgramsChangeAsksAndNoChangesNothing) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    EXPECT_EQ(explorer->mnuEditUndo->text(), "&Undo");
    EXPECT_FALSE(explorer->mnuEditUndo->isEnabled());

    selectSession("Test");
    ui.answerMessages({zel::MsgResult::yes});
    press(Qt::Key_Delete);
    // Another program puts a session of that name back, without history.
    auto other = reg::Hive::open(dir.file("registry.db"));
    reg::RegKey::create(other, sessionPath("QMV", "3.1.0", "Test")).setString("Server", "$OTHER");
    const std::string outside = qmvBackup();

    ui.answerMessages({zel::MsgResult::no});
    press(Qt::CTRL | Qt::Key_Z);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "Undo Confirmation:\r\nThese sessions were changed since: QMV 3.1.0 Test. Undo "
              "anyway?");
    EXPECT_EQ(ui.messages[1].icon, zel::MsgIcon::question);
    EXPECT_EQ(ui.messages[1].defaultButton, zel::MsgResult::no);
    EXPECT_TRUE(sameBytes(qmvBackup(), outside));
    EXPECT_EQ(explorer->mnuEditUndo->text(), "&Undo Delete 1 session");
    ui.messages.clear();
}
