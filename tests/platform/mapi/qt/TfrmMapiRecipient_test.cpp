// The recipient window of the address book: one recipient by name and address, an implausible
// address refused with a message, Cancel picking nothing; installed, it answers MAPIAddress.
#include "platform/mapi/qt/TfrmMapiRecipient.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/mapi/XdgMailBackend.h"
#include "support/ScriptedUiServices.h"

using zel::TfrmMapiRecipient;

TEST(TfrmMapiRecipient, OkTakesOneRecipientAndRefusesAnImplausibleAddress) {
    zeltest::ScriptedUiServices ui;
    struct Case {
        const char* name;
        const char* address;
        bool accepted;
        // Null for refused rows, so it may be read only in the accepted branch.
        const char* resultName;
    } cases[] = {
        {"Jane Roe", " jane@example.com ", true, "Jane Roe"},
        {"", "jane@example.com", true, "jane@example.com"},
        {"Jane Roe", "Jane Roe", false, nullptr},
        {"Jane Roe", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Messages would pile up over the rows, and the checks below expect none or exactly one.
        ui.messages.clear();
        TfrmMapiRecipient w(QStringLiteral("Sender"));
        w.show();
        EXPECT_EQ(w.windowTitle(), "Sender");
        QTest::keyClicks(w.txtRecipientName, c.name);
        QTest::keyClicks(w.txtRecipientAddress, c.address);
        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        EXPECT_EQ(w.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(w.recipient().name, c.resultName);
            EXPECT_EQ(w.recipient().address, "jane@example.com");
        } else {
            // An ASSERT, because the next lines index messages[0].
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].caption, "Error");
            // rfind from position 0 can match only at the start, so 0 means the text begins this
            // way; what follows the opening quote is not checked.
            EXPECT_EQ(ui.messages[0].text.rfind("Recipient Address Error:\r\nThe e-mail address \"", 0),
                      0u);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.focusWidget(), w.txtRecipientAddress);
        }
    }
}

TEST(TfrmMapiRecipient, InstalledItAnswersTheAddressBookAndCancelPicksNothing) {
    bool ok = true;
    // The callback stands in for the user. It holds ok by reference, so one installation serves
    // both rounds below.
    zel::RecipientWindowScope installed([&ok](TfrmMapiRecipient& w) {
        w.show();
        QTest::keyClicks(w.txtRecipientName, "Jane Roe");
        QTest::keyClicks(w.txtRecipientAddress, "jane@example.com");
        // Both fields are filled before Cancel too, so an empty pick shows that typed text is
        // dropped.
        QTest::mouseClick(ok ? w.cmdOk : w.cmdCancel, Qt::LeftButton);
        return w.result();
    });
    zel::platform::XdgMailBackend backend;
    zel::mapi::MapiFunctionTable t;
    backend.lookup("MAPIAddress", t);
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "OK" : "Cancel");
        ok = answer;
        std::vector<zel::mapi::MapiRecipDesc> picked;
        EXPECT_EQ(t.address(0, 0, "", 1, "", {}, 11, 0, picked), ok ? 0u : 1u);
        ASSERT_EQ(picked.size(), ok ? 1u : 0u);
        if (ok) {
            EXPECT_EQ(picked[0].name, "Jane Roe");
            EXPECT_EQ(picked[0].address, "jane@example.com");
        }
    }
}
