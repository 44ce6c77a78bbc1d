// What the user types reaches the registry as it is: numbers typed out of a field's range stay as
// typed until the field is left.
#include <QSpinBox>
#include <functional>

#include "ConfigureFixture.h"

using namespace zeltest;
using zel::TSessionTab;

namespace {

class TypedValues : public ConfigureTest {
  public:
    // A session whose e-mail is on (SMTP: the fixture's machine has no MAPI), so that every
    // numeric field takes input.
    zel::reg::RegKey addTypingSession(const char* product) {
        auto key = addSession(product, "1.0.0", "Prod");
        key.setString("EmailEnabled", "1");
        return key;
    }
    void openForTyping(const char* product, TSessionTab page) {
        open(product, "1.0.0", "Prod");
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        dialog->showTab(page);
    }
    std::optional<std::string> stored(const char* name, const char* product) {
        return text(name, product, "1.0.0", "Prod");
    }
    // Replaces the field's text by typing, as a user does after selecting it all.
    static void typeOver(QWidget* field, const char* typed) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
    }
};

}  // namespace

TEST_F(TypedValues, ANumberTypedOutOfRangeStaysUntilTheFieldIsLeftThenTakesTheNearestBound) {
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
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_FALSE(spin->hasFocus());
        EXPECT_EQ(spin->text(), c.shown);
        clickOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(stored(c.value, c.product), c.shown);
    }
}

TEST_F(TypedValues, TheEstimateFollowsTheTypedTextAndEveryValueTheFieldTakes) {
    addTypingSession("QMV");
    openForTyping("QMV", TSessionTab::MemoryPool);
    auto* spin = field<QSpinBox>("spnMemory");
    typeOver(spin, "2000000");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "5722 MB");
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_EQ(spin->text(), "1048575");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "3000 MB") << "the bound taken on leaving";
    typeOver(spin, "2500");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "7 MB");
    QTest::keyClick(spin, Qt::Key_PageUp);
    EXPECT_EQ(spin->text(), "2750");
    EXPECT_EQ(edit("txtMemAlloc")->text(), "8 MB") << "a step of the arrows";
}

TEST_F(TypedValues, OkAndPrintTakeANumberStillInItsFieldAsLeavingItWould) {
    struct Case {
        const char* how;
        std::function<void(TypedValues&)> press;
    } cases[] = {
        {"Enter", [](TypedValues& t) { QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Return); }},
        // An accessibility client presses the button without moving the focus.
        {"OK pressed in place", [](TypedValues& t) { t.dialog->cmdOk->click(); }},
        {"Print Window",
         [](TypedValues& t) {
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
        ASSERT_TRUE(port->hasFocus());
        c.press(*this);
        EXPECT_EQ(port->text(), "32767");
        EXPECT_NE(dialog->buildSummary().find("\t\tPort = 32767\r\n"), std::string::npos);
        const bool accepted = dialog->result() == QDialog::Accepted;
        EXPECT_EQ(stored("TcpIp_Port", "QMV"), accepted ? "32767" : "3000")
            << "printing stores nothing";
    }
}
