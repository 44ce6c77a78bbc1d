// The General, TCP / IP and Spooler tabs: captions, limits, hints, the time zone, the mail
// providers, the password mask button and the spooler's hidden groups.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "ConfigureFixture.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/timezones/TimeZoneInformation.h"
#include "properties/qt/TfrmZelPwdMaskDef.h"

using namespace zeltest;

namespace {

// Joins tool tip and status tip with a bar, so that one string in a table checks both and a swap
// of the two shows up.
QString hintOf(QWidget* w) {
    return w->toolTip() + "|" + w->statusTip();
}

// A zone with an invented name and an odd offset, so that it matches no entry of the list. Bias is
// the number of minutes to add to local time to reach UTC, so -123 means 2 hours 3 minutes ahead
// of it.
zel::TTimeZoneInformation marsZone() {
    zel::TTimeZoneInformation z;
    z.Bias = -123;
    z.setStandardName("Mars Standard Time");
    z.setDaylightName("Mars Daylight Time");
    return z;
}

}  // namespace

// The tables name each control by its object name, and the name is streamed into the failure
// message, so a wrong text can be traced to its row.
TEST_F(ConfigureTest, ControlsCarryTheirCaptionsLimitsAndHints) {
    addSession();
    open();
    struct Hint {
        const char* control;
        const char* hint;
    } hints[] = {
        {"txtAppName", "Application Name|Name of application product"},
        {"txtAppVersion", "Application Version|Version of application product"},
        {"txtSessUserId", "Logon Name|Guardian logon name (user or alias)"},
        {"chkSavePwd", "Save User Id and Password|Save user id and password for this session"},
        {"txtUserPwd", "Logon Password|Valid password for the user id entered"},
        {"txtComments", "Comments|Comments regarding session"},
        {"txtServerProc",
         "Gateway Logical Server Name|Logical server name as defined in the ZEL Gateway "
         "configuration file (GWCONF)"},
        {"txtGateAddress",
         "NSK System TCP/IP Address|NSK TCP/IP address where the ZEL Gateway server process is "
         "running"},
        {"spnGatePort",
         "NSK TCP/IP Port|NSK TCP/IP port where the ZEL Gateway server process is listening on "
         "(per GWCONF)"},
        {"tbGateTimeout",
         "Session Timeout Value|Period of time that must elapse before assuming the "
         "communication link has failed"},
    };
    for (const Hint& h : hints) EXPECT_EQ(hintOf(field(h.control)), h.hint) << h.control;

    // These are the lengths a user can type, in characters.
    struct Limit {
        const char* control;
        int maxLength;
    } limits[] = {{"txtSessUserId", 32}, {"txtUserPwd", 64}, {"txtPwdMask", 8},
                  {"txtComments", 128},  {"txtServerProc", 32}};
    for (const Limit& l : limits) EXPECT_EQ(edit(l.control)->maxLength(), l.maxLength) << l.control;
    // The session summary limits a stored port to this same range, so the two must change
    // together.
    EXPECT_EQ(field<QSpinBox>("spnGatePort")->minimum(), 0);
    EXPECT_EQ(field<QSpinBox>("spnGatePort")->maximum(), 32767);
    EXPECT_EQ(field<QSpinBox>("spnAutoLogoff")->maximum(), 9999);

    // The blanks at both ends belong to the captions and are compared too.
    struct Caption {
        const char* control;
        const char* text;
    } captions[] = {
        {"grpApplication", " Application "},  {"grpLogon", " User Logon Information "},
        {"grpComments", " Comments "},        {"grpQuit", " Quit Application "},
        {"grpTimeZone", " Time Zone "},       {"fraGateway", " ZEL Tandem Gateway "},
        {"grpEmail", " Internet Email "},     {"grpSendTo", " Email Spooler Jobs Attachments As "},
        {"grpDfltCollector", " Default "},    {"grpVisibility", " Spooler Job Visibility "},
    };
    for (const Caption& c : captions)
        EXPECT_EQ(field<QGroupBox>(c.control)->title(), c.text) << c.control;
    EXPECT_EQ(field<QCheckBox>("chkSavePwd")->text(), "Store Password");
    // Right-to-left layout puts the check box after its text.
    EXPECT_EQ(field<QCheckBox>("chkSavePwd")->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(field<QCheckBox>("cbConfirmOnExit")->text(), "Confirmation On Exit");
    EXPECT_EQ(field<QCheckBox>("chkEnableAutoOff")->text(), "Automatic logoff after");
    EXPECT_EQ(field<QLabel>("lblAutoLogoff")->text(), "minutes of inactivity");
    EXPECT_EQ(field<QRadioButton>("rbIPv4")->text(), "IPv4");
    EXPECT_EQ(field<QRadioButton>("rbIPv6")->text(), "IPv6");
    EXPECT_EQ(field<QLabel>("lblEmailText")->text(),
              "You can specify which email program Windows automatically uses.");
    // The logon password is grey and disabled like the two application fields, although it is an
    // entry field.
    for (const char* grey : {"txtAppName", "txtAppVersion", "txtUserPwd"}) {
        EXPECT_EQ(field(grey)->palette().color(QPalette::Base), QColor(229, 229, 229)) << grey;
        EXPECT_FALSE(field(grey)->isEnabled()) << grey;
    }
    // Read-only keeps the name from being edited, and without a focus policy the field is also
    // passed over by Tab and by mouse clicks.
    EXPECT_TRUE(edit("txtAppName")->isReadOnly());
    EXPECT_EQ(field("txtAppName")->focusPolicy(), Qt::NoFocus);
}

// The result depends on the computer that runs the test, so the expected index and bytes are
// worked out first from the same zone functions, for a zone that is listed and for one that is
// not.
TEST_F(ConfigureTest, TheTimeZoneBoxShowsTheMachinesZoneAndCannotChange) {
    const auto& zones = zel::SystemTimeZones();
    ASSERT_FALSE(zones.empty());
    const zel::TTimeZoneInformation machine = zel::SystemTimeZoneInformation();
    // The search compares standard names without regard to case and stops at the first match; -1
    // remains if there is none.
    int listed = -1;  // the list's entry of the machine's zone, if it has one
    for (size_t i = 0; i < zones.size() && listed < 0; ++i)
        if (QString::fromStdString(zones[i].info.standardName())
                .compare(QString::fromStdString(machine.standardName()), Qt::CaseInsensitive) == 0)
            listed = static_cast<int>(i);
    addSession();
    open();
    auto* box = field<QComboBox>("cboTimeZone");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->maxVisibleItems(), 15);
    // The box keeps the order of the zone list, so an index in one is an index in the other. The
    // extra entry, if any, comes after them and moves nothing.
    for (size_t i = 0; i < zones.size(); ++i)
        EXPECT_EQ(box->itemText(static_cast<int>(i)).toStdString(), zones[i].displayName);
    std::vector<uint8_t> expected;
    if (listed >= 0) {
        EXPECT_EQ(box->count(), static_cast<int>(zones.size()));
        EXPECT_EQ(box->currentIndex(), listed);
        // For a listed zone the stored bytes are those of the list entry, not those the machine
        // reports; only an unlisted zone is stored from the machine's own data.
        expected = zones[static_cast<size_t>(listed)].info.toBytes();
    } else {
        // This machine's zone has no entry (a zone database without it): it is shown last.
        EXPECT_EQ(box->count(), static_cast<int>(zones.size()) + 1);
        EXPECT_EQ(box->currentIndex(), box->count() - 1);
        expected = machine.toBytes();
    }
    clickOk();
    auto tzi = sessionKey().value("TZI");
    ASSERT_TRUE(tzi);
    EXPECT_EQ(tzi->data, expected);
}

TEST_F(ConfigureTest, AMachineZoneMissingFromTheListIsShownAndStoredAsItIs) {
    // The provider must be replaced before the dialog opens, because the box is checked as it
    // stands right after opening.
    zel::SetSystemTimeZoneProvider([] { return marsZone(); });
    // A destructor does this because a failing ASSERT returns from the test at once. A plain call
    // at the end would then be skipped and the invented zone could reach later tests.
    struct Restore {
        ~Restore() { zel::LoadSystemTimeZones(); }
    } restore;
    addSession();
    open();
    auto* box = field<QComboBox>("cboTimeZone");
    EXPECT_EQ(box->count(), static_cast<int>(zel::SystemTimeZones().size()) + 1);
    EXPECT_EQ(box->currentIndex(), box->count() - 1);
    EXPECT_TRUE(box->currentText().contains("Mars Standard Time"));
    // The sign turns round for display: a bias of -123 minutes reads as +02:03.
    EXPECT_TRUE(box->currentText().startsWith("(UTC+02:03)"));
    clickOk();
    auto tzi = sessionKey().value("TZI");
    ASSERT_TRUE(tzi);
    EXPECT_EQ(tzi->data, marsZone().toBytes());
    // The offset is written in minutes with the opposite sign of the bias, so -123 is stored as
    // "123".
    EXPECT_EQ(text("GMTOffset"), "123");
    EXPECT_EQ(text("TimeBase"), "LCT");
}

TEST_F(ConfigureTest, TheProviderBoxListsTheMailClientsAndOkChangesTheDefault) {
    // Each row gives the state of the mail system first, then what the box must show for it.
    struct Case {
        const char* name;
        bool installed;
        std::vector<std::string> clients;
        std::string defaultClient;
        QStringList items;
        QString selected;
        bool enabled;
    } cases[] = {
        {"sorted, default selected ignoring case", true, {"Thunderbird", "Evolution", "Claws"},
         "evolution", {"Claws", "Evolution", "Thunderbird"}, "Evolution", true},
        {"default not listed: the first", true, {"Thunderbird", "Evolution"}, "Mutt",
         {"Evolution", "Thunderbird"}, "Evolution", true},
        {"no clients: the default alone", true, {}, "Mutt", {"Mutt"}, "Mutt", true},
        {"no MAPI: empty and disabled", false, {"Thunderbird"}, "Thunderbird", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row is another machine: the program starts again.
        newProgramRun();
        mail.installed = c.installed;
        mail.clients = c.clients;
        mail.defaultClient = c.defaultClient;
        // The recorded changes would otherwise carry over from the previous row and spoil the
        // check for an untouched default.
        mail.changes.clear();
        addSession();
        open();
        auto* box = field<QComboBox>("cboEmailProviders");
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->currentText(), c.selected);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        // In the first row the box shows "Evolution" while the default is "evolution". Selection
        // ignores case but this comparison does not, so OK writes the list's spelling. In the last
        // row the box is empty and nothing is written, although a default exists.
        clickOk();
        EXPECT_TRUE(ui.messages.empty());
        // OK writes the box's text only when it differs from the default read at opening.
        if (c.selected.isEmpty() || c.selected.toStdString() == c.defaultClient)
            EXPECT_TRUE(mail.changes.empty());
        else
            EXPECT_EQ(mail.changes, std::vector<std::string>{c.selected.toStdString()});
    }
}

TEST_F(ConfigureTest, ARefusedProviderChangeIsReportedAndTheDialogClosesAccepted) {
    mail.installed = true;
    mail.clients = {"Evolution", "Thunderbird"};
    mail.defaultClient = "Evolution";
    // Makes the mail system reject the new default, which stands for a user without the rights to
    // change it.
    mail.refuseChange = true;
    addSession();
    open();
    // The second entry is Thunderbird. It has to differ from the default, since otherwise OK would
    // not try a change and there would be nothing to refuse.
    field<QComboBox>("cboEmailProviders")->setCurrentIndex(1);
    // A second edit on another tab shows that the session's own values are saved even when the
    // provider change fails.
    setText("txtServerProc", "$NEW");
    clickOk();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].text,
              "E-Mail Provider Error:\r\nUnable to set E-Mail Provider registry key. Make sure "
              "you have Administrator rights.");
    // The failure is reported but does not keep the dialog open or turn the result into a
    // rejection.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text("Server"), "$NEW");  // steps 1 to 5 stay written
}

TEST_F(ConfigureTest, TheMaskButtonEditsTheMaskThroughTheMaskDialog) {
    addSession("BASTIONE", "2.0.0", "Prod").setString("PasswordMask", "cvN");
    open("BASTIONE", "2.0.0", "Prod");
    QString seen;
    bool accept = true;
    // This runner takes the place of the modal loop and plays the user inside the mask dialog. It
    // captures by reference, so changing accept later alters what the next run does.
    zel::SetModalRunner([&](QDialog& d) {
        // The cast to a reference throws if another kind of dialog is opened, so a wrong dialog
        // cannot pass unnoticed.
        auto& mask = dynamic_cast<zel::TfrmZelPwdMaskDef&>(d);
        seen = mask.composedMask();
        mask.list(4)->setCurrentIndex(mask.list(4)->findText("Special"));
        // Setting the index from code does not make a combo box emit activated, which Qt reserves
        // for a choice by the user, so the signal is sent by hand.
        emit mask.list(4)->activated(mask.list(4)->currentIndex());
        if (accept)
            mask.cmdOkClick();
        else
            mask.reject();
        return mask.result();
    });
    auto* button = dialog->findChild<QAction*>("txtPwdMaskButton");
    ASSERT_TRUE(button);
    button->trigger();
    EXPECT_EQ(seen, "cvN");
    // Choosing Special in list 4 adds an S to the three characters already there, and accepting
    // copies the mask into the edit field.
    EXPECT_EQ(edit("txtPwdMask")->text(), "cvNS");
    accept = false;
    button->trigger();
    EXPECT_EQ(edit("txtPwdMask")->text(), "cvNS");
    // The mask dialog changes just the field; the registry is checked after the Properties dialog
    // itself is accepted.
    clickOk();
    EXPECT_EQ(text("PasswordMask", "BASTIONE", "2.0.0"), "cvNS");
}

TEST_F(ConfigureTest, SpoolerValuesAndItsHiddenGroupsPassThrough) {
    // Each row gives the stored text, the button it selects and the text written back. The match
    // is case-sensitive: ".txt" is not ".TXT" and falls to text with page breaks, written as
    // ".DOC", while a missing value counts as plain text.
    struct Case {
        const char* attachment;
        const char* button;
        const char* written;
    } cases[] = {{".TXT", "rbTextOnly", ".TXT"},
                 {".HTM", "rbWebPage", ".HTM"},
                 {".txt", "rbTextPages", ".DOC"},
                 {nullptr, "rbTextOnly", ".TXT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment ? c.attachment : "missing");
        auto key = addSession();
        if (c.attachment)
            key.setString("JobAttachment", c.attachment);
        else
            key.deleteValue("JobAttachment");
        key.setString("ShowGroup", "yes");  // not a number: false
        key.setString("ShowAll", "1");
        // Any number but zero counts as true, and saving normalises it, so 7 comes back as 1.
        key.setString("GridLines_RS", "7");
        key.setString("OutputOnHold", "1");
        // With the value missing, the field shows $S, and OK then writes that default to the
        // registry.
        key.deleteValue("Collector");
        open();
        // Widgets on a page that is not current are never visible. The Spooler tab must be in
        // front for the checks below to prove that the groups themselves are hidden.
        dialog->showTab(zel::TSessionTab::Spooler);
        EXPECT_TRUE(field<QRadioButton>(c.button)->isChecked());
        EXPECT_FALSE(field("grpVisibility")->isVisible());
        EXPECT_FALSE(field("chkShowGridLines")->isVisible());
        EXPECT_EQ(edit("edtDefaultCollector")->text(), "$S");
        EXPECT_TRUE(field<QCheckBox>("cbOutputOnHold")->isChecked());
        clickOk();
        EXPECT_EQ(text("JobAttachment"), c.written);
        // The settings behind the hidden controls are still read and written back: "yes" is no
        // number and becomes 0, while 1 stays 1.
        EXPECT_EQ(text("ShowGroup"), "0");
        EXPECT_EQ(text("ShowAll"), "1");
        EXPECT_EQ(text("GridLines_RS"), "1");
        EXPECT_EQ(text("Collector"), "$S");
    }
}
