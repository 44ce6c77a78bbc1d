// The Email tab: enabling and colours with both transports, the field layout of each transport,
// the address book ("...") and the MAPI name check of OK, driven through a recording Simple MAPI
// function table.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "ConfigureFixture.h"
#include "ErrorBoxes.h"
#include "platform/mapi/XdgMailBackend.h"
#include "platform/mapi/qt/TfrmMapiRecipient.h"
#include "properties/qt/FieldColours.h"

using namespace zeltest;
using namespace zel::mapi;
using zel::kFieldGrey;

namespace {

// A mail system with MAPI whose six functions record their calls (name and the arguments that
// matter) and answer as the test sets.
class RecordingMapiBackend : public MailClientsBackend {
  public:
    std::optional<std::string> profile;  // the default messaging profile, if any
    // In the three result fields 0 is success. With another value the function returns that code
    // and leaves its output argument untouched.
    MapiResult logonResult = 0;
    MapiResult addressResult = 0;
    // Handed out by MAPIAddress when it succeeds; left empty, it plays a success in which nobody
    // was picked.
    std::vector<MapiRecipDesc> addressPicks;
    MapiResult resolveResult = 0;
    MapiRecipDesc resolved;
    // One list in call order for all the recorded functions, so a test can compare the sequence,
    // such as the buffer being freed before the logoff.
    std::vector<std::string> calls;

    // Starts as a machine with MAPI; a test clears the flag to play one without.
    RecordingMapiBackend() { installed = true; }

    bool defaultMapiProfile(std::string& name) override {
        if (!profile) return false;
        name = *profile;
        return true;
    }
    void lookup(const std::string& name, MapiFunctionTable& t) override {
        // The base lookup runs first, and the entries below then replace its answer for the names
        // recorded here. The functions hold this, so the table must not be used after the backend
        // is gone.
        MailClientsBackend::lookup(name, t);
        if (name == "MAPILogon")
            t.logon = [this](MapiWindow, const std::string& p, const std::string&, uint32_t flags,
                             uint32_t, MapiSession& session) {
                calls.push_back("MAPILogon " + p + " flags " + std::to_string(flags));
                // 77 is an easily recognised handle: later records show whether the caller passed
                // on the session it got. After a failed logon the session keeps the caller's
                // value.
                if (logonResult == 0) session = 77;
                return logonResult;
            };
        if (name == "MAPILogoff")
            t.logoff = [this](MapiSession session, MapiWindow, uint32_t, uint32_t) {
                calls.push_back("MAPILogoff " + std::to_string(session));
                return MapiResult(0);
            };
        if (name == "MAPIFreeBuffer")
            t.freeBuffer = [this](void*) {
                calls.push_back("MAPIFreeBuffer");
                return MapiResult(0);
            };
        if (name == "MAPIAddress")
            t.address = [this](MapiSession session, MapiWindow, const std::string& caption,
                               uint32_t editFields, const std::string&,
                               const std::vector<MapiRecipDesc>& initial, uint32_t flags, uint32_t,
                               std::vector<MapiRecipDesc>& picked) {
                // Session and flags are recorded because they depend on the logon: 0 with 11 when
                // there is no session, 77 with 8 when there is one.
                calls.push_back("MAPIAddress " + std::to_string(session) + " flags " +
                                std::to_string(flags) + " fields " + std::to_string(editFields) +
                                " caption '" + caption + "' initial " +
                                std::to_string(initial.size()));
                if (addressResult == 0) picked = addressPicks;
                return addressResult;
            };
        if (name == "MAPIResolveName")
            t.resolveName = [this](MapiSession session, MapiWindow, const std::string& text,
                                   uint32_t flags, uint32_t, MapiRecipDesc& out) {
                // The text is put in quotes so that blanks left at either end would show up in a
                // comparison.
                calls.push_back("MAPIResolveName " + std::to_string(session) + " '" + text +
                                "' flags " + std::to_string(flags));
                if (resolveResult == 0) out = resolved;
                return resolveResult;
            };
    }
};

}  // namespace

// Puts the recording backend behind the dialog and stores a session with every Email value filled
// in, so that a changed, lost or wrongly kept value can be told apart from an empty one. Tests set
// the answers in mapi before they open the dialog, then compare calls, messages and fields.
class EmailTab : public ConfigureTest {
  public:
    void SetUp() override {
        ConfigureTest::SetUp();
        // Set after the base SetUp and before a test opens the dialog, so the dialog finds the
        // recording backend.
        zel::setMapiBackend(&mapi);
    }
    zel::reg::RegKey addEmailSession(const char* transport, bool enabled) {
        auto key = addSession();
        key.setString("EmailEnabled", enabled ? "1" : "0");
        key.setString("Transport", transport);
        key.setString("EmailName", "Ops Desk");
        key.setString("EmailAddrOrig", "ops@example.com");
        key.setString("EmailAddrReply", "reply@example.com");
        key.setString("SmtpAddr", "mail.example.com");
        key.setString("SmtpPort", "587");
        return key;
    }
    void openOnEmail() {
        open();
        dialog->showTab(zel::TSessionTab::Email);
        QCoreApplication::processEvents();
    }
    // Qt reports a child as disabled when its group is, so this gives the effective state and not
    // just the widget's own flag.
    bool enabled(const char* name) { return field<QWidget>(name)->isEnabled(); }
    // isVisible needs the parents to be visible too, so this is meaningful while the Email page is
    // in front.
    bool shown(const char* name) { return field<QWidget>(name)->isVisible(); }
    QColor colour(const char* name) { return zel::FieldColour(field<QWidget>(name)); }
    bool checked(const char* name) { return field<QAbstractButton>(name)->isChecked(); }
    // Maps to dialog coordinates, because the positions of widgets with different parents cannot
    // be compared directly.
    QRect geometryIn(const char* name) {
        QWidget* w = field<QWidget>(name);
        return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
    }

    RecordingMapiBackend mapi;
};

TEST_F(EmailTab, EnableOnAndOffWithEitherTransport) {
    const QColor window = zel::WindowColour();
    struct Case {
        const char* transport;
        bool mapiInstalled;
    } cases[] = {{"SMTP", true}, {"MAPI", true}, {"MAPI", false}};
    // The third case stores MAPI on a machine without it, where the tab has to fall back to SMTP.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transport) + (c.mapiInstalled ? " with MAPI" : " without MAPI"));
        newProgramRun();  // with or without MAPI: another machine
        mapi.installed = c.mapiInstalled;
        addEmailSession(c.transport, false);
        openOnEmail();
        // The transport expected on screen: the stored choice counts only when MAPI is installed.
        // The checks below derive from it, except rbMapi, which depends on the installation alone.
        const bool isMapi = c.mapiInstalled && std::string(c.transport) == "MAPI";
        EXPECT_EQ(checked("rbMapi"), isMapi);
        EXPECT_EQ(checked("rbSmtp"), !isMapi);
        // Off: the transport buttons and both groups disabled, every entry field grey.
        EXPECT_FALSE(checked("chkEmail"));
        for (const char* name : {"rbMapi", "rbSmtp", "fraServerInfo", "fraUserInfo"})
            EXPECT_FALSE(enabled(name)) << name;
        for (const char* name : {"txtSmtpAddress", "spnSmtpPort", "txtEmail", "txtName", "txtReply"})
            EXPECT_EQ(colour(name), kFieldGrey) << name;

        // Ticking the box enables the parts of the chosen transport; the stored value was off, so
        // this is the first change.
        clickBox("chkEmail");
        EXPECT_EQ(enabled("rbMapi"), c.mapiInstalled);
        EXPECT_TRUE(enabled("rbSmtp"));
        EXPECT_TRUE(enabled("fraUserInfo"));
        EXPECT_EQ(enabled("fraServerInfo"), !isMapi);
        EXPECT_EQ(enabled("tbSmtpTimeout"), !isMapi);
        // With MAPI the sender's address cannot be typed, although the group around it is enabled,
        // and its colour has to follow.
        EXPECT_EQ(enabled("txtEmail"), !isMapi);
        EXPECT_EQ(colour("txtName"), window);
        EXPECT_EQ(colour("txtReply"), window);
        EXPECT_EQ(colour("txtEmail"), isMapi ? kFieldGrey : window);
        EXPECT_EQ(colour("txtSmtpAddress"), isMapi ? kFieldGrey : window);
        EXPECT_EQ(colour("spnSmtpPort"), isMapi ? kFieldGrey : window);
        EXPECT_EQ(focused(), "txtName");

        // Unticking must bring back the state checked at the start, whichever transport is chosen.
        clickBox("chkEmail");
        for (const char* name : {"rbMapi", "rbSmtp", "fraServerInfo", "fraUserInfo"})
            EXPECT_FALSE(enabled(name)) << name;
        for (const char* name : {"txtSmtpAddress", "spnSmtpPort", "txtEmail", "txtName", "txtReply"})
            EXPECT_EQ(colour(name), kFieldGrey) << name;
        // Closes without storing, so the next case starts from the values it writes itself.
        clickCancel();
    }
}

TEST_F(EmailTab, TransportMapiWithEnableCheckedLeavesTheAddressDisabledAndHidesTheReply) {
    addEmailSession("MAPI", true);
    openOnEmail();
    EXPECT_TRUE(checked("chkEmail"));
    EXPECT_TRUE(checked("rbMapi"));
    EXPECT_TRUE(enabled("txtName"));
    EXPECT_FALSE(enabled("txtEmail"));
    EXPECT_EQ(colour("txtEmail"), kFieldGrey);
    EXPECT_FALSE(shown("txtReply"));
    EXPECT_FALSE(shown("lblReply"));
    EXPECT_TRUE(shown("cmdRecipientList"));
    // The name stops left of the "..." button; the address reaches the button's right edge.
    const QRect name = geometryIn("txtName"), button = geometryIn("cmdRecipientList"),
                address = geometryIn("txtEmail");
    // Strict comparison: the two must not overlap, while the address below uses the full width up
    // to the button's edge.
    EXPECT_LT(name.right(), button.left());
    EXPECT_EQ(address.left(), name.left());
    EXPECT_EQ(address.right(), button.right());

    // SMTP: the reply returns beside the address, the button goes and the name takes its place.
    clickBox("rbSmtp");
    EXPECT_TRUE(shown("txtReply"));
    EXPECT_TRUE(shown("lblReply"));
    EXPECT_FALSE(shown("cmdRecipientList"));
    EXPECT_TRUE(enabled("txtEmail"));
    EXPECT_TRUE(enabled("fraServerInfo"));
    // Lets the layout settle after fields were shown and hidden; the positions read next could
    // otherwise be the old ones.
    QCoreApplication::processEvents();
    // The button is hidden by now, so this uses the edge measured while it was still shown.
    EXPECT_EQ(geometryIn("txtName").right(), button.right());
    EXPECT_LT(geometryIn("txtEmail").right(), geometryIn("lblReply").left());
    clickOk();
    EXPECT_EQ(text("Transport"), "SMTP");
    // The reply address was hidden when the dialog opened with MAPI, yet its stored value survives
    // the change to SMTP.
    EXPECT_EQ(text("EmailAddrReply"), "reply@example.com");
}

TEST_F(EmailTab, OkStoresTheTabsValuesWithTheTimeoutAsMilliseconds) {
    // One slider step is 10 seconds: 50000 ms give position 5 and "50 sec.", and position 1 is
    // stored as 10000.
    addEmailSession("SMTP", true).setString("SmtpTimeout", "50000");
    openOnEmail();
    EXPECT_EQ(field<QSlider>("tbSmtpTimeout")->value(), 5);
    EXPECT_EQ(field<QLabel>("lblSmtpTimeout")->text(), "50 sec.");
    field<QSlider>("tbSmtpTimeout")->setValue(1);
    EXPECT_EQ(field<QLabel>("lblSmtpTimeout")->text(), "10 sec.");
    // The blanks at both ends must be gone from the stored value.
    setText("txtSmtpAddress", " smtp.example.org ");
    field<QSpinBox>("spnSmtpPort")->setValue(2525);
    setText("txtName", "Night Shift");
    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("EmailEnabled"), "1");
    EXPECT_EQ(text("Transport"), "SMTP");
    EXPECT_EQ(text("SmtpAddr"), "smtp.example.org");
    EXPECT_EQ(text("SmtpPort"), "2525");
    EXPECT_EQ(text("SmtpTimeout"), "10000");
    EXPECT_EQ(text("EmailName"), "Night Shift");
    EXPECT_TRUE(mapi.calls.empty());  // SMTP: no MAPI call
}

TEST_F(EmailTab, TheAddressBookSetsNameAndAddressAndReleasesInOrder) {
    // Each case lists the exact calls. A profile leads to a logon first; its session is used for
    // the address book and given back at the end. The buffer is freed when recipients came back,
    // even if two are refused, and not when none did. After a failed logon the book runs with
    // session 0 and no logoff follows. Just one recipient changes the fields.
    struct Case {
        const char* name;
        std::optional<std::string> profile;
        MapiResult logon;
        MapiResult address;
        std::vector<MapiRecipDesc> picks;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
        QString nameAfter, addressAfter;
    } cases[] = {
        {"one recipient, no profile", std::nullopt, 0, 0, {{0, 1, "Jane Roe", "jane@example.com"}},
         {"MAPIAddress 0 flags 11 fields 1 caption '' initial 0", "MAPIFreeBuffer"}, {},
         "Jane Roe", "jane@example.com"},
        {"one recipient on the default profile", "Outlook", 0, 0,
         {{0, 1, "Jane Roe", "jane@example.com"}},
         {"MAPILogon Outlook flags 2", "MAPIAddress 77 flags 8 fields 1 caption '' initial 0",
          "MAPIFreeBuffer", "MAPILogoff 77"},
         {}, "Jane Roe", "jane@example.com"},
        {"two recipients refused", "Outlook", 0, 0,
         {{0, 1, "Jane Roe", "jane@example.com"}, {0, 1, "John Doe", "john@example.com"}},
         {"MAPILogon Outlook flags 2", "MAPIAddress 77 flags 8 fields 1 caption '' initial 0",
          "MAPIFreeBuffer", "MAPILogoff 77"},
         {"Error Specifying Email Recipient:\r\nOnly one recipient may be specified, although "
          "you may specify a distribution list to be the recipient if more than one destination "
          "email address is required."},
         "Ops Desk", "ops@example.com"},
        {"none picked", std::nullopt, 0, 0, {},
         {"MAPIAddress 0 flags 11 fields 1 caption '' initial 0"},
         {"Error Specifying Email Recipient:\r\nOnly one recipient may be specified, although "
          "you may specify a distribution list to be the recipient if more than one destination "
          "email address is required."},
         "Ops Desk", "ops@example.com"},
        {"cancelled", std::nullopt, 0, 1, {}, {"MAPIAddress 0 flags 11 fields 1 caption '' initial 0"},
         {}, "Ops Desk", "ops@example.com"},
        {"address book failure", std::nullopt, 0, 2, {},
         {"MAPIAddress 0 flags 11 fields 1 caption '' initial 0"}, {"MAPI Error 2: Mapi error"},
         "Ops Desk", "ops@example.com"},
        {"logon failure: reported, the book opens anyway", "Outlook", 3, 0,
         {{0, 1, "Jane Roe", "jane@example.com"}},
         {"MAPILogon Outlook flags 2", "MAPIAddress 0 flags 11 fields 1 caption '' initial 0",
          "MAPIFreeBuffer"},
         {"MAPI Error 3: Logon failure or Logon aborted"}, "Jane Roe", "jane@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are set before the dialog opens, so nothing from the case before is left in
        // the backend.
        mapi.profile = c.profile;
        mapi.logonResult = c.logon;
        mapi.addressResult = c.address;
        mapi.addressPicks = c.picks;
        addEmailSession("MAPI", true);
        openOnEmail();
        // Drops what opening the dialog may have recorded, so that the comparison covers the
        // button alone.
        mapi.calls.clear();
        ui.messages.clear();
        QTest::mouseClick(field<QPushButton>("cmdRecipientList"), Qt::LeftButton);
        EXPECT_EQ(mapi.calls, c.calls);
        // A cancelled book (result 1) expects no message, while result 2 expects an error box;
        // both leave the fields alone.
        EXPECT_EQ(errorBoxTexts(ui), c.messages);
        EXPECT_EQ(edit("txtName")->text(), c.nameAfter);
        EXPECT_EQ(edit("txtEmail")->text(), c.addressAfter);
        // The picked name is only in the fields so far; cancelling keeps it out of the session.
        clickCancel();
    }
}

TEST_F(EmailTab, OkResolvesTheMapiNameAndAnAmbiguousNameStillRunsTheCollectorCheck) {
    // An unknown name (14) is accepted as typed, while an ambiguous one (21) blocks OK. In the
    // last case the collector check still runs after that failure: both messages appear, and the
    // later one decides which page is in front.
    struct Case {
        const char* name;
        MapiResult result;
        const char* collector;
        std::vector<std::string> messages;
        const char* page;
        bool stored;
        QString nameAfter, addressAfter;
    } cases[] = {
        {"resolved", 0, "$S", {}, nullptr, true, "Jane Roe", "jane@example.com"},
        {"unknown: unchanged", 14, "$S", {}, nullptr, true, "Ops Desk", "ops@example.com"},
        {"ambiguous", 21, "$S",
         {"Error Specifying Email Recipient:\r\nThe recipient specified has not been or could not "
          "be resolved to a unique address list entry."},
         "tbsEmail", false, "Ops Desk", "ops@example.com"},
        {"ambiguous, then a bad collector", 21, "not valid",
         {"Error Specifying Email Recipient:\r\nThe recipient specified has not been or could not "
          "be resolved to a unique address list entry.",
          "Invalid default collector name."},
         "tbsSpooler", false, "Ops Desk", "ops@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapi.resolveResult = c.result;
        mapi.resolved = {0, 1, "Jane Roe", "jane@example.com"};
        // The check runs whether or not e-mail is enabled; the name is focused when it can be.
        addEmailSession("MAPI", !c.stored);
        // Taken after the session was written and before the dialog opens, so it can prove that a
        // refused OK stored nothing.
        const auto before = snapshot();
        open();
        setText("edtDefaultCollector", c.collector);
        // The extra blanks test the trimming: MAPI is asked for "Ops Desk", and the field shows
        // the trimmed name even when the name is not resolved.
        setText("txtName", "  Ops Desk ");
        mapi.calls.clear();
        ui.messages.clear();
        clickOk();
        // Stops the test before calls[0] is read from an empty list.
        ASSERT_FALSE(mapi.calls.empty());
        EXPECT_EQ(mapi.calls[0], "MAPIResolveName 0 'Ops Desk' flags 0");  // trimmed first
        std::vector<std::string> messages;
        // Keeps the order in which the messages appeared, which for the last case is recipient
        // first, collector second.
        for (const auto& m : ui.messages) messages.push_back(m.text);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(edit("txtName")->text(), c.nameAfter);
        EXPECT_EQ(edit("txtEmail")->text(), c.addressAfter);
        if (c.stored) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            // The resolved name and address are stored, not the typed text: "Ops Desk" becomes
            // "Jane Roe" in the first case.
            EXPECT_EQ(text("EmailName"), c.nameAfter.toStdString());
            EXPECT_EQ(text("EmailAddrOrig"), c.addressAfter.toStdString());
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(currentPage(), c.page);
            EXPECT_EQ(snapshot(), before);
            // In the case with the bad collector another page is in front, so the name field
            // cannot be expected to have the focus.
            if (std::string(c.page) == "tbsEmail") {
                EXPECT_EQ(focused(), "txtName");
            }
        }
    }
}

TEST_F(EmailTab, WithoutMapiNoMapiCallIsMadeAndTheButtonStaysHidden) {
    mapi.installed = false;
    // The stored MAPI choice meets a machine without MAPI, and the tab shows SMTP instead.
    addEmailSession("MAPI", true);
    openOnEmail();
    EXPECT_TRUE(checked("rbSmtp"));
    EXPECT_FALSE(enabled("rbMapi"));
    EXPECT_FALSE(shown("cmdRecipientList"));
    EXPECT_FALSE(field<QComboBox>("cboEmailProviders")->isEnabled());
    clickOk();
    EXPECT_TRUE(mapi.calls.empty());
    // OK stores the transport shown, so the MAPI choice in the session is replaced by SMTP.
    EXPECT_EQ(text("Transport"), "SMTP");
}

TEST_F(EmailTab, OnlyTheMonitoringProductsShowTheTabAndOthersKeepTheirValues) {
    addEmailSession("SMTP", true);
    auto bell = addSession("BELLWARD", "1.0.0", "Prod");
    bell.setString("EmailName", "Kept");
    open("BELLWARD", "1.0.0", "Prod");
    EXPECT_FALSE(dialog->isTabVisible(zel::TSessionTab::Email));
    // The field exists even though its tab is hidden, so it can be changed from here; OK must not
    // store it for this product.
    setText("txtName", "Changed");
    clickOk();
    EXPECT_EQ(text("EmailName", "BELLWARD", "1.0.0", "Prod"), "Kept");
    // The same dialog class for the default session shows the tab again, so hiding it for one
    // product does not stick.
    open();
    EXPECT_TRUE(dialog->isTabVisible(zel::TSessionTab::Email));
}

// The Linux mail system's own address book behind the same buttons: the recipient window of the
// "..." button and the name check of OK, so neither is a dead end without a MAPI library.
class LinuxAddressBookBackend : public MailClientsBackend {
  public:
    LinuxAddressBookBackend() { installed = true; }
    void lookup(const std::string& name, MapiFunctionTable& t) override {
        // Goes straight to the Linux functions without the base lookup, while the inherited
        // installed flag makes the tab offer MAPI.
        xdg.lookup(name, t);
    }
    zel::platform::XdgMailBackend xdg;
};

TEST_F(ConfigureTest, TheLinuxAddressBookFillsTheSenderAndResolvesTypedNames) {
    LinuxAddressBookBackend book;
    zel::setMapiBackend(&book);
    // The handler below refers to this variable, so changing it later changes what the next window
    // is given.
    std::string typedAddress = "jane@example.com";
    int windows = 0;
    // Plays the user in the recipient window: types name and address, presses OK and returns the
    // window's result. It runs inside the click that opens the window.
    zel::RecipientWindowScope window([&](zel::TfrmMapiRecipient& w) {
        ++windows;
        w.show();
        QTest::keyClicks(w.txtRecipientName, "Jane Roe");
        QTest::keyClicks(w.txtRecipientAddress, typedAddress.c_str());
        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        // Still visible after OK means that the address was refused; without this Cancel the
        // window would stay open.
        if (w.isVisible()) QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        return w.result();
    });
    auto key = addSession();
    key.setString("EmailEnabled", "1");
    key.setString("Transport", "MAPI");
    open();
    dialog->showTab(zel::TSessionTab::Email);
    QTest::mouseClick(field<QPushButton>("cmdRecipientList"), Qt::LeftButton);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(edit("txtName")->text(), "Jane Roe");
    EXPECT_EQ(edit("txtEmail")->text(), "jane@example.com");
    // An address the window refuses: the window says so, the user cancels, nothing changes.
    typedAddress = "not an address";
    QTest::mouseClick(field<QPushButton>("cmdRecipientList"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind from position 0 checks that the text begins with this heading, leaving the rest of the
    // message open.
    EXPECT_EQ(ui.messages[0].text.rfind("Recipient Address Error:", 0), 0u);
    EXPECT_EQ(edit("txtEmail")->text(), "jane@example.com");

    // OK resolves a name typed with its address; a bare name is left as typed.
    setText("txtName", "Ops Desk <ops@example.com>");
    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("EmailName"), "Ops Desk");
    EXPECT_EQ(text("EmailAddrOrig"), "ops@example.com");
    open();
    setText("txtName", "Night Shift");
    clickOk();
    EXPECT_EQ(text("EmailName"), "Night Shift");
    // A bare name brings no address, so the one stored by the OK before stays.
    EXPECT_EQ(text("EmailAddrOrig"), "ops@example.com");
    // book is a local variable, so the fixture's mail backend is put back before book goes out of
    // scope.
    zel::setMapiBackend(&mail);
}

// The Email tab with MAPI chosen and the recipient window, as PNG files for a person to look at.
// Runs only when ZEL_SCREENSHOT_DIR names a folder.
TEST_F(EmailTab, Screenshots) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    // Creates the folder with its missing parents, as saving a picture would not.
    QDir().mkpath(out);
    mapi.clients = {"Thunderbird", "Evolution"};
    mapi.defaultClient = "Thunderbird";
    addEmailSession("MAPI", true);
    openOnEmail();
    dialog->grab().save(out + "/properties_QMV_tbsEmail_MAPI.png");
    // The session was stored as enabled, so this click switches e-mail off for the second picture.
    clickBox("chkEmail");
    dialog->grab().save(out + "/properties_QMV_tbsEmail_disabled.png");
    // Shown directly and not through the "..." button, so no modal loop stands in the way of
    // taking the picture.
    zel::TfrmMapiRecipient recipient;
    recipient.txtRecipientName->setText("Jane Roe");
    recipient.txtRecipientAddress->setText("jane@example.com");
    recipient.show();
    // Gives the window a chance to lay itself out before it is grabbed.
    QCoreApplication::processEvents();
    recipient.grab().save(out + "/recipient_window.png");
}
