// The Properties dialog against a second connection to the same hive: another program changes or
// deletes the session while the dialog is open.
#include "ConfigureFixture.h"

namespace {

using zel::MsgButtons;
using zel::MsgIcon;
using zel::MsgResult;
using zel::reg::Hive;
using zel::reg::RegKey;
using zeltest::ConfigureTest;

// The tests compare each question whole with the text the dialog shows, so a change to its wording
// has to be repeated here.
const char* const kChanged =
    "This session was changed by another program since you opened it. Overwrite those changes?";
const char* const kReloadQuestion =
    "Read the stored settings of this session again? The changes made here will be lost.";
const char* const kDeleted =
    "This session was deleted by another program since you opened it. Create it again with these "
    "settings?";

class OutsideChanges : public ConfigureTest {
  protected:
    // The second connection opens on first use and then stays, so repeated calls within a test
    // write through the same one.
    std::shared_ptr<Hive> other() {
        if (!other_) other_ = Hive::open(dir.file("registry.db"));
        return other_;
    }
    // Only the comment is changed, so a test that needs a second foreign value writes Server
    // itself.
    void changeOutside() {
        RegKey::create(other(), sessionPath("QMV", "3.1.0", "Prod"))
            .setString("Comment_Remarks", "set by another program");
    }
    void deleteOutside() { other()->deleteTree(sessionPath("QMV", "3.1.0", "Prod")); }
    // The ASSERT guards the index below it. It leaves only this helper, not the calling test, and
    // the messages then stay uncleared. Otherwise they are cleared, so the next check counts from
    // zero.
    void expectQuestion(const char* text) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::question);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::yesNo);
        EXPECT_EQ(ui.messages[0].defaultButton, MsgResult::no) << "Enter must not overwrite";
        ui.messages.clear();
    }
    std::shared_ptr<Hive> other_;
};

// A write to some other key, through either connection, must not count as a change to the session:
// the comparison has to concern this session and not the hive as a whole.
TEST_F(OutsideChanges, AnUnchangedSessionIsWrittenWithoutAQuestion) {
    addSession();
    open();
    // Our own earlier writes through the program's connection are not another program's.
    RegKey::create(hive, "\\Software\\Unrelated").setString("x", "1");
    RegKey::create(other(), "\\Software\\Elsewhere").setString("y", "2");
    setText("txtComments", "mine");
    clickOk();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("Comment_Remarks"), "mine");
}

TEST_F(OutsideChanges, OkAsksBeforeReplacingOrRecreatingAndWritesOnlyOnYes) {
    struct Case {
        bool deleted;
        MsgResult answer;
        const char* question;
        // nullopt means that the session stays deleted, so there is no comment to read.
        std::optional<std::string> storedAfter;  // the comment after OK
        bool closes;
    };
    const Case cases[] = {
        {false, MsgResult::yes, kChanged, "mine", true},
        {false, MsgResult::no, kChanged, "set by another program", false},
        {true, MsgResult::yes, kDeleted, "mine", true},
        {true, MsgResult::no, kDeleted, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deleted ? "deleted, " : "changed, ") +
                     (c.answer == MsgResult::yes ? "Yes" : "No"));
        // Each case leaves something different behind, either "mine", the foreign comment or no
        // session at all, so the session is removed and added afresh.
        hive->deleteTree(sessionPath("QMV", "3.1.0", "Prod"));
        addSession();
        open();
        setText("txtComments", "mine");
        setText("txtServerProc", "$MINE");
        // The outside change has to come after open(), because what counts is the difference from
        // the state the dialog read when it opened.
        c.deleted ? deleteOutside() : changeOutside();
        // The answer is queued before the click, since the question is asked and answered within
        // clickOk().
        ui.answerMessages({c.answer});
        clickOk();
        expectQuestion(c.question);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(text("Comment_Remarks"), c.storedAfter);
        if (c.closes) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(text("Server"), "$MINE");
            // Recreated with the dialog's values over the new-session defaults.
            if (c.deleted) {
                EXPECT_EQ(text("PasswordMask"), "CVCVCN");
            }
            // The port was not edited here, so it must come through both ways of writing: over the
            // changed session and into the recreated one.
            EXPECT_EQ(text("TcpIp_Port"), "3000");
        } else {
            EXPECT_EQ(edit("txtComments")->text(), "mine") << "No keeps the dialog's edits";
        }
    }
}

TEST_F(OutsideChanges, ReloadReadsTheStoredValuesAgainAndOkThenWritesWithoutAsking) {
    addSession();
    open();
    setText("txtComments", "mine");
    changeOutside();
    // This second foreign value sits in a field that was not edited here, which shows that Reload
    // refreshes more than the edited control.
    RegKey::create(other(), sessionPath("QMV", "3.1.0", "Prod")).setString("Server", "$THEIRS");
    // No leaves the dialog open with the edit still in it, and that edit is why the Reload further
    // down asks its own question.
    ui.answerMessages({MsgResult::no});
    clickOk();
    expectQuestion(kChanged);
    ASSERT_TRUE(dialog->isVisible());

    ui.answerMessages({MsgResult::yes});  // drop the edit
    QTest::mouseClick(dialog->cmdReload, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kReloadQuestion);
    ui.messages.clear();
    EXPECT_EQ(edit("txtComments")->text(), "set by another program");
    EXPECT_EQ(edit("txtServerProc")->text(), "$THEIRS");
    // A fresh edit after the reload gives OK something to write, while the foreign comment must
    // survive because the dialog now holds it too.
    setText("txtGateAddress", "10.9.9.9");
    clickOk();
    EXPECT_TRUE(ui.messages.empty()) << "the reloaded state is what OK replaces";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("Host_IP_Addr"), "10.9.9.9");
    EXPECT_EQ(text("Comment_Remarks"), "set by another program");
}

TEST_F(OutsideChanges, AChangeLandingWhileTheQuestionIsOpenIsAskedAboutAgain) {
    addSession();
    open();
    setText("txtComments", "mine");
    changeOutside();
    // Another program commits while the user reads the question.
    bool landed = false;
    // The hook runs for every message. std::exchange returns the old flag, so only the first
    // question triggers the write; without that, the later questions would each land another one.
    ui.whileShown = [&](const zeltest::RecordedMessage&) {
        if (std::exchange(landed, true)) return;
        RegKey::create(other(), sessionPath("QMV", "3.1.0", "Prod")).setString("Server", "$LATER");
    };
    // Yes agrees to overwrite the first change only. By then "$LATER" has been stored, so a second
    // question follows and takes the No.
    ui.answerMessages({MsgResult::yes, MsgResult::no});
    clickOk();
    ASSERT_EQ(ui.messages.size(), 2u) << "the later change is asked about too";
    EXPECT_EQ(ui.messages[1].text, kChanged);
    ui.messages.clear();
    EXPECT_TRUE(dialog->isVisible());
    // Both foreign values are still stored, so the first Yes wrote nothing before the second
    // question was answered.
    EXPECT_EQ(text("Server"), "$LATER");
    EXPECT_EQ(text("Comment_Remarks"), "set by another program");

    // Asked again on the next OK, Yes: written.
    ui.answerMessages({MsgResult::yes});
    clickOk();
    ASSERT_EQ(ui.messages.size(), 1u);
    ui.messages.clear();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("Comment_Remarks"), "mine");
    // "$ZGW1" is the value the dialog read on opening. It replaces "$LATER" although the field was
    // never edited, so Yes writes the dialog's unedited values as well.
    EXPECT_EQ(text("Server"), "$ZGW1");
}

TEST_F(OutsideChanges, ReloadAsksBeforeDroppingEditsAndOnlyWhenThereAreSome) {
    addSession();
    open();
    changeOutside();
    QTest::mouseClick(dialog->cmdReload, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty()) << "nothing edited: nothing to lose";
    EXPECT_EQ(edit("txtComments")->text(), "set by another program");

    RegKey::create(other(), sessionPath("QMV", "3.1.0", "Prod")).setString("Server", "$THEIRS");
    setText("txtComments", "mine");
    // No has to come first: it keeps the edit that the second pass needs in order to be asked
    // again, whereas Yes drops it.
    for (MsgResult answer : {MsgResult::no, MsgResult::yes}) {
        ui.answerMessages({answer});
        QTest::mouseClick(dialog->cmdReload, Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, kReloadQuestion);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::question);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::yesNo);
        EXPECT_EQ(ui.messages[0].defaultButton, MsgResult::no);
        ui.messages.clear();
        const bool dropped = answer == MsgResult::yes;
        EXPECT_EQ(edit("txtComments")->text(), dropped ? "set by another program" : "mine");
        // "$THEIRS" was stored after the first reload, so the control shows it only once the
        // second reload has really been carried out.
        EXPECT_EQ(edit("txtServerProc")->text(), dropped ? "$THEIRS" : "$ZGW1");
    }
}

TEST_F(OutsideChanges, ReloadOfADeletedSessionSaysSoAndKeepsTheControls) {
    addSession();
    open();
    setText("txtComments", "mine");
    deleteOutside();
    QTest::mouseClick(dialog->cmdReload, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    // This is a notice and not a question, so no answer is queued, and only part of its wording is
    // checked.
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::information);
    EXPECT_NE(ui.messages[0].text.find("deleted by another program"), std::string::npos);
    ui.messages.clear();
    EXPECT_EQ(edit("txtComments")->text(), "mine");
    EXPECT_FALSE(hive->keyExists(sessionPath("QMV", "3.1.0", "Prod"))) << "Reload creates nothing";
}

TEST_F(OutsideChanges, ARefusedPasswordAfterYesDoesNotAskASecondTime) {
    addSession();
    open();
    changeOutside();
    clickBox("chkSavePwd");
    setText("txtUserPwd", "ninechars");
    // A single answer is queued, for the question about the outside change. The refusal of the
    // nine-character password is the second message.
    ui.answerMessages({MsgResult::yes});
    clickOk();
    ASSERT_EQ(ui.messages.size(), 2u);  // the question, then the refused password
    EXPECT_EQ(ui.messages[0].text, kChanged);
    ui.messages.clear();
    ASSERT_TRUE(dialog->isVisible());
    setText("txtUserPwd", "short");
    clickOk();
    // The Yes given before the refusal still covers the same outside change, so the accepted
    // five-character password is written without another question.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

}  // namespace
