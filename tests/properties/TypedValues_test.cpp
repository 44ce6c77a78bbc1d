// What the user types and what was stored reach the registry as they are: numbers typed out of a
// field's range stay as typed until the field is left, stored texts longer than a field's typing
// limit are shown whole and written back unchanged, and every text shows from its start.
#include <QSpinBox>
#include <functional>
#include <sstream>

#include "ConfigureFixture.h"
#include "cli/Commands.h"

using namespace zeltest;
using zel::TSessionTab;

namespace {

// Adds to the configuration fixture the steps shared by the tests below: add a session, open its
// dialog on a page, type into a field, and read back what the registry holds. The order matters,
// because the session must be in the registry before the dialog is opened on it.
class TypedValues : public ConfigureTest {
  public:
    // A session whose e-mail is on (SMTP: the fixture's machine has no MAPI), so that every
    // numeric field takes input.
    zel::reg::RegKey addTypingSession(const char* product) {
        // The key is handed back so that a test can store further values before it opens the
        // dialog.
        auto key = addSession(product, "1.0.0", "Prod");
        key.setString("EmailEnabled", "1");
        return key;
    }
    void openForTyping(const char* product, TSessionTab page) {
        open(product, "1.0.0", "Prod");
        dialog->activateWindow();
        // Key and focus checks depend on an active window; without it hasFocus() would be false
        // whatever the dialog did. A failure here ends this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        dialog->showTab(page);
    }
    // The result is optional, so a value that is absent does not compare equal to an empty text.
    std::optional<std::string> stored(const char* name, const char* product) {
        return text(name, product, "1.0.0", "Prod");
    }
    // Replaces the field's text by typing, as a user does after selecting it all.
    static void typeOver(QWidget* field, const char* typed) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Deleting is a step of its own, rather than letting the first character replace the
        // selection, so that typing "" really leaves the field empty.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
    }
};

QString repeated(char c, int n) {
    return QString(n, QLatin1Char(c));
}

}  // namespace

TEST_F(TypedValues, ANumberTypedOutOfRangeStaysUntilTheFieldIsLeftThenTakesTheNearestBound) {
    // Two separate limits are at work. The character limit acts during typing: "654321" stops at
    // "65432". The range acts on leaving: 65432 then becomes 32767. For the SMTP port "99999" is
    // already cut to "9999" while typing, and that number is in range. An emptied port field turns
    // into "0".
    struct Case {
        const char* product;
        TSessionTab page;
        const char* field;
        const char* typed;
        const char* whileTyping;  // the field's text before it is left
        const char* shown;        // after it is left
        const char* value;        // the registry value
    } cases[] = {
        {"QMV", TSessionTab::TcpIp, "spnGatePort", "40000", "40000", "32767", "TcpIp_Port"},
        {"QMV", TSessionTab::TcpIp, "spnGatePort", "4321", "4321", "4321", "TcpIp_Port"},
        {"QMV", TSessionTab::TcpIp, "spnGatePort", "", "", "0", "TcpIp_Port"},
        // At most five characters, as the field's width says.
        {"QMV", TSessionTab::TcpIp, "spnGatePort", "654321", "65432", "32767", "TcpIp_Port"},
        {"QMV", TSessionTab::MemoryPool, "spnMemory", "2000000", "2000000", "1048575",
         "QmvMemoryPool"},
        {"QMV", TSessionTab::MemoryPool, "spnMemory", "100", "100", "2500", "QmvMemoryPool"},
        {"QMV", TSessionTab::MemoryPool, "spnMemory", "123456", "123456", "123456",
         "QmvMemoryPool"},
        {"QMV", TSessionTab::Email, "spnSmtpPort", "2525", "2525", "2525", "SmtpPort"},
        {"QMV", TSessionTab::Email, "spnSmtpPort", "99999", "9999", "9999", "SmtpPort"},
        {"BASTIONE", TSessionTab::TcpIp, "spnAutoLogoff", "3", "3", "5", "AutoLogoff"},
        {"BASTIONE", TSessionTab::TcpIp, "spnAutoLogoff", "45", "45", "45", "AutoLogoff"},
        {"BASTIONE", TSessionTab::TcpIp, "spnAutoLogoff", "12345", "1234", "1234", "AutoLogoff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " typed " + c.typed);
        addTypingSession(c.product);
        openForTyping(c.product, c.page);
        auto* spin = field<QSpinBox>(c.field);
        ASSERT_TRUE(spin->isEnabled());
        typeOver(spin, c.typed);
        EXPECT_EQ(spin->text(), c.whileTyping);
        // Tab moves the focus on, which is the moment the field settles on a number in its range.
        // The text is therefore compared once before this line and once after it.
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_FALSE(spin->hasFocus());
        EXPECT_EQ(spin->text(), c.shown);
        clickOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The registry must hold the settled number, not the text as first typed.
        EXPECT_EQ(stored(c.value, c.product), c.shown);
    }
}

TEST_F(TypedValues, TheEstimateFollowsTheTypedTextAndEveryValueTheFieldTakes) {
    addTypingSession("QMV");
    openForTyping("QMV", TSessionTab::MemoryPool);
    auto* spin = field<QSpinBox>("spnMemory");
    // 2000000 is above the field's upper bound. Checking the estimate before Tab shows that it
    // follows the raw text and does not wait for the number to be settled.
    typeOver(spin, "2000000");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "5722 MB");
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_EQ(spin->text(), "1048575");
    // The four figures fit the number times 3000 divided by 1048576, rounded to the nearest whole:
    // 2000000 gives 5722, 1048575 gives 3000, 2500 gives 7 (from 7.15) and 2750 gives 8 (from
    // 7.87).
    EXPECT_EQ(edit("txtMemAlloc")->text(), "3000 MB") << "the bound taken on leaving";
    typeOver(spin, "2500");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "7 MB");
    // Page Up moves a spin box by ten single steps. The field's step is 25, so 2500 becomes 2750.
    QTest::keyClick(spin, Qt::Key_PageUp);
    EXPECT_EQ(spin->text(), "2750");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "8 MB") << "a step of the arrows";
}

TEST_F(TypedValues, OkAndPrintTakeANumberStillInItsFieldAsLeavingItWould) {
    // Each row finishes the input without first leaving the field. The function takes the fixture
    // as a parameter because the lambdas capture nothing.
    struct Case {
        const char* how;
        std::function<void(TypedValues&)> press;
    } cases[] = {
        {"Enter", [](TypedValues& t) { QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Return); }},
        // An accessibility client presses the button without moving the focus.
        {"OK pressed in place", [](TypedValues& t) { t.dialog->cmdOk->click(); }},
        {"Print Window",
         [](TypedValues& t) {
             // The answer is queued before the shortcut is sent, since keyClick() delivers the
             // keys at once and printing would ask for it during that call.
             t.ui.answerPrints({std::nullopt});
             QTest::keyClick(t.dialog.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        addTypingSession("QMV");
        openForTyping("QMV", TSessionTab::TcpIp);
        auto* port = field<QSpinBox>("spnGatePort");
        typeOver(port, "40000");
        // Guards the point of the test: had the focus already moved, the number would have been
        // settled by that and not by the action in the row.
        ASSERT_TRUE(port->hasFocus());
        c.press(*this);
        EXPECT_EQ(port->text(), "32767");
        EXPECT_NE(dialog->buildSummary().find("\t\tPort = 32767\r\n"), std::string::npos);
        // Enter and OK accept the dialog, while printing does not. One expression can therefore
        // cover all three rows: 32767 is stored when accepted, otherwise the session's earlier
        // 3000 stays. The print row comes after two rows that stored 32767, so it relies on the
        // session being set up afresh each time round.
        const bool accepted = dialog->result() == QDialog::Accepted;
        EXPECT_EQ(stored("TcpIp_Port", "QMV"), accepted ? "32767" : "3000")
            << "printing stores nothing";
    }
}

TEST_F(TypedValues, AStoredTextIsShownWholeFromItsStartAndOkWritesItBackUnchanged) {
    const std::string longText(40, 'S');
    const std::string host = "gateway-" + std::string(60, 'h') + ".example.com";
    // Most of these texts are longer than their field lets a user type: a User of 40 characters
    // against a limit of 32, or a mask of ten letters against eight. Nothing is typed in this
    // test, so any difference after OK comes from loading or saving.
    struct Case {
        const char* product;
        const char* value;
        const char* field;
        std::string text;
    } cases[] = {
        {"QMV", "User", "txtSessUserId", std::string(40, 'U')},
        {"QMV", "Server", "txtServerProc", "$" + std::string(39, 'Z')},
        {"PORTALIS", "PasswordMask", "txtPwdMask", "CVCVCNAAAA"},
        {"QMV", "PasswordMask", "txtPwdMask", "CVCVCNAAAA"},  // mask field hidden for QMV
        {"QMV", "Comment_Remarks", "txtComments", std::string(128, 'c')},
        {"QMV", "Host_IP_Addr", "txtGateAddress", host},
        {"QMV", "EmailName", "txtName", "Notification of " + longText},
        {"QMV", "EmailAddrOrig", "txtEmail", longText + "@example.com"},
        {"QMV", "EmailAddrReply", "txtReply", "reply." + longText + "@example.com"},
        {"QMV", "SmtpAddr", "txtSmtpAddress", "smtp." + longText + ".example.com"},
        {"BELLWARD", "Snd CI Play", "cboConInfo", "/usr/share/sounds/" + longText + "/horn.wav"},
        {"BASTIONE", "AlwaysOpenThisPolicy", "edtLoadPolicy", "POLICY." + longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.value);
        auto key = addTypingSession(c.product);
        // All values are written before open(), so that the dialog finds them when it loads the
        // session.
        key.setString(c.value, c.text);
        key.setString("PolicyOpenMode", "1");
        key.setString("Snd CI", "1");
        open(c.product, "1.0.0", "Prod");
        EXPECT_EQ(edit(c.field)->text().toStdString(), c.text);
        // Every text of the dialog shows its beginning, not its end.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
            // A spin box contains a line edit of its own, which findChildren() also returns. The
            // rule about the cursor is for the text fields, so those inner edits are passed over.
            if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
            // A cursor at 0 keeps a long text scrolled to its beginning.
            EXPECT_EQ(e->cursorPosition(), 0) << e->objectName().toStdString();
        }
        clickOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(stored(c.value, c.product), c.text);
    }
}

TEST_F(TypedValues, TypingStopsAtTheFieldsLimitAndALongerStoredTextCannotGrow) {
    // The first half of the loop tests typing into a field, and the second half tests a field that
    // was loaded with more than its limit. Rows marked false stop after the first half.
    struct Case {
        const char* value;
        const char* field;
        int limit;
        bool canBeStoredLonger;  // the comment is cut when read; the password's form holds 8
    } cases[] = {
        {"User", "txtSessUserId", 32, true},     {"Server", "txtServerProc", 32, true},
        {"PasswordMask", "txtPwdMask", 8, true}, {"Comment_Remarks", "txtComments", 128, false},
        {"Password", "txtUserPwd", 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto key = addTypingSession("PORTALIS");
        key.setString("PasswordStored", "1");
        openForTyping("PORTALIS", TSessionTab::General);
        // The server field is on another page than the rest, and a field on a hidden page cannot
        // take the focus.
        if (std::string(c.field) == "txtServerProc") dialog->showTab(TSessionTab::TcpIp);
        QLineEdit* e = edit(c.field);
        // Five characters more than the limit are sent, and the surplus must be dropped.
        typeOver(e, repeated('x', c.limit + 5).toLatin1().constData());
        EXPECT_EQ(e->text(), repeated('x', c.limit)) << "typing stops at the limit";
        if (!c.canBeStoredLonger) continue;

        // This local hides the fixture's stored() helper, which is why the check at the end calls
        // text() directly.
        const QString stored = repeated('s', c.limit + 8);
        key.setString(c.value, stored.toStdString());
        openForTyping("PORTALIS", TSessionTab::General);
        if (std::string(c.field) == "txtServerProc") dialog->showTab(TSessionTab::TcpIp);
        e = edit(c.field);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        // At eight characters over the limit, a key that would lengthen the text must have no
        // effect.
        QTest::keyClick(e, Qt::Key_X);
        EXPECT_EQ(e->text(), stored) << "a longer stored text takes no more characters";
        QTest::keyClick(e, Qt::Key_Home);
        // Selects just the first character, so the next key replaces it and the length stays as it
        // is. That is allowed even over the limit.
        QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(e, Qt::Key_Y);
        EXPECT_EQ(e->text(), "y" + stored.mid(1)) << "a character can be replaced";
        QTest::keyClick(e, Qt::Key_End);
        // With a limit of 32 the text has 40 characters, and ten deletions leave 30. Two of the
        // five z's then fit, and the other three are refused.
        for (int i = 0; i < 10; ++i) QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text().size(), c.limit - 2);
        QTest::keyClicks(e, "zzzzz");
        // For a limit of 32 this is 1 + 29 + 2 = 32 characters: the replaced first one, what is
        // left of the stored text, and the two z's that fitted.
        EXPECT_EQ(e->text(), "y" + stored.mid(1, c.limit - 3) + "zz")
            << "once within the limit, the limit holds";
        // Takes one character off, so that undo has a change to bring back; the size must return
        // to exactly the limit.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text().size(), c.limit) << "undo works again";
        clickOk();
        EXPECT_EQ(text(c.value, "PORTALIS", "1.0.0", "Prod"), e->text().toStdString());
    }
}

TEST_F(TypedValues, TheDialogAndTheCommandLineSummaryShowTheSameLongTexts) {
    const QByteArray previous = qgetenv("ZEL_REGISTRY");
    // Points the command line at the fixture's own registry file, so that both summaries are made
    // from the same session. The earlier setting is put back at the end of the test.
    setenv("ZEL_REGISTRY", dir.file("registry.db").c_str(), 1);
    auto key = addSession("PORTALIS", "1.0.0", "Prod");
    const std::string user(40, 'U'), server = "$" + std::string(39, 'Z');
    key.setString("User", user);
    key.setString("Server", server);
    key.setString("PasswordMask", "CVCVCNAAAA");
    open("PORTALIS", "1.0.0", "Prod");
    // Taken while the dialog is open and before the command runs. The two outputs are then
    // compared as whole strings, so a difference in line ends or order would show too.
    const std::string printed = dialog->buildSummary();
    std::ostringstream out, err;
    ASSERT_EQ(zel::cli::zelsessionMain({"summary", "PORTALIS", "1.0.0", "Prod"}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), printed);
    EXPECT_NE(printed.find("\t\tUser Id = " + user + "\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\t\tServer = " + server + "\r\n"), std::string::npos);
    EXPECT_NE(printed.find("\t\tMask = CVCVCNAAAA\r\n"), std::string::npos);
    qputenv("ZEL_REGISTRY", previous);
}

TEST_F(TypedValues, ThePasswordShowsAsStars) {
    auto key = addSession();
    key.setString("PasswordStored", "1");
    // The registry holds the scrambled form. Reading "secret" from the field shows that the dialog
    // unscrambled it.
    key.setString("Password", scrambled("secret"));
    open();
    QLineEdit* pwd = edit("txtUserPwd");
    EXPECT_EQ(pwd->text(), "secret");
    // displayText() is what appears on screen, with one star for each of the six characters, while
    // text() keeps the real password for saving.
    EXPECT_EQ(pwd->displayText(), "******");
}

TEST_F(TypedValues, AStoredNumberOutsideTheFieldsRangeIsKeptUntilTheUserChangesIt) {
    // The exception holds for one number only. With 40000 stored, 40000 is accepted in the port
    // field, but 40001 is pulled down to 32767 like any other number out of range.
    struct Case {
        TSessionTab page;
        const char* field;
        const char* value;
        const char* storedText;  // as the field shows it and OK writes it back
        const char* typed;       // another number outside the range
        const char* typedShown;  // that number once the field is left
        Qt::Key arrow;
        const char* afterArrow;  // an arrow starts from the nearest bound
    } cases[] = {
        {TSessionTab::TcpIp, "spnGatePort", "TcpIp_Port", "40000", "40001", "32767", Qt::Key_Down,
         "32766"},
        {TSessionTab::Email, "spnSmtpPort", "SmtpPort", "12345", "12346", "9999", Qt::Key_Down,
         "9998"},
        {TSessionTab::MemoryPool, "spnMemory", "QmvMemoryPool", "2000000", "3000000", "1048575",
         Qt::Key_Down, "1048550"},
        {TSessionTab::MemoryPool, "spnMemory", "QmvMemoryPool", "100", "200", "2500", Qt::Key_Up,
         "2525"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " stored as " + c.storedText);
        auto store = [&] {
            auto key = addTypingSession("QMV");
            // The port is kept as a DWORD and the other two fields as text, so each must be
            // written in its own type.
            if (std::string(c.value) == "TcpIp_Port")
                key.setDword(c.value, static_cast<uint32_t>(std::stoul(c.storedText)));
            else
                key.setString(c.value, c.storedText);
        };
        store();
        openForTyping("QMV", c.page);
        auto* spin = field<QSpinBox>(c.field);
        EXPECT_EQ(spin->text(), c.storedText);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_EQ(spin->text(), c.storedText) << "leaving an untouched field keeps it";
        clickOk();
        EXPECT_EQ(stored(c.value, "QMV"), c.storedText) << "OK writes back what was stored";

        // Opened again without store(): the OK above wrote the same number back, so the field
        // starts from it once more.
        openForTyping("QMV", c.page);
        spin = field<QSpinBox>(c.field);
        typeOver(spin, c.typed);
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_EQ(spin->text(), c.typedShown);
        typeOver(spin, c.storedText);
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_EQ(spin->text(), c.storedText) << "the stored number may be typed again";
        spin->setFocus();
        // From 40000 the arrow does not go to 39999. It starts at the bound 32767 and steps to
        // 32766; the memory field steps by 25, so 2000000 goes to 1048550 and 100 goes up to 2525.
        QTest::keyClick(spin, c.arrow);
        EXPECT_EQ(spin->text(), c.afterArrow);
        clickOk();
        EXPECT_EQ(stored(c.value, "QMV"), c.afterArrow);
    }
}
