// The frame: creation, opening, the product's tabs, OK with its checks in order, Cancel, help.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "ConfigureFixture.h"
#include "properties/ProductTabs.h"
#include "properties/qt/TConfigTab.h"

using namespace zeltest;
using zel::MsgIcon;
using zel::TfrmConfigure;

// Uses a frame of its own that never opens a session, so what is checked is the state from the
// constructor alone.
TEST_F(ConfigureTest, CreationBuildsTheSheetsInOrderAllHiddenOnAFixedSizeDialog) {
    TfrmConfigure d;
    EXPECT_EQ(d.windowTitle(), "Properties");
    EXPECT_EQ(d.helpContext(), 513);
    EXPECT_FALSE(d.isResizable());
    EXPECT_GE(d.width(), 540);
    EXPECT_GE(d.height(), 354);
    // Every sheet is built, and none is in the page control before a product chooses.
    EXPECT_EQ(d.pgcConfig->count(), 0);
    QStringList sheets, captions;
    for (const zel::TTabSheetInfo& sheet : zel::TabSheets()) {
        zel::TConfigTab* page = d.tab(sheet.tab);
        ASSERT_TRUE(page) << sheet.name;
        EXPECT_FALSE(d.isTabVisible(sheet.tab));
        sheets << page->objectName();
        // The caption is passed with its length, so it need not end in a null character.
        captions << QString::fromUtf8(sheet.caption.data(), qsizetype(sheet.caption.size()));
    }
    // The sheets in the page control's order.
    EXPECT_EQ(sheets, (QStringList{"tbsGeneral", "tbsTcpIp", "tbsEmail", "tbsQmvMemory",
                                   "tbsSpooler", "tbsSchemes", "tbsBastioneOpt",
                                   "tbsBastioneBroadcast", "tbsBastioneAcl"}));
    EXPECT_EQ(captions, (QStringList{"General", "TCP / IP", "Email", "Memory Pool", "Spooler",
                                     "Sound Scheme", "Options", "Broadcast",
                                     "Default Subvolume"}));
    EXPECT_EQ(d.cmdOk->text(), "OK");
    EXPECT_TRUE(d.cmdOk->isDefault());
    EXPECT_EQ(d.cmdOk->toolTip() + "|" + d.cmdOk->statusTip(),
              "Save & Exit|Save the current session settings and exit");
    EXPECT_EQ(d.cmdCancel->toolTip() + "|" + d.cmdCancel->statusTip(),
              "Close & Exit|Exit without saving changes to the current session");
    // The same filter reaches the open dialog when the Sound Scheme tab asks for a file.
    EXPECT_EQ(d.dlgOpen.filter, "Sounds (*.wav)|*.wav");
}

// Every product gets a session of its own and is opened in turn through the same fixture, so tabs
// left over from the product before would show up as a mismatch. "Bastione" repeats "BASTIONE" to
// prove that the product is looked up without regard to case, and "UNLISTED" stands for a product
// with no entry.
TEST_F(ConfigureTest, OpeningShowsTheProductsTabsAndOptionalControls) {
    struct Case {
        const char* product;
        QStringList tabs;
        bool mask;
        bool autoOff;
    } cases[] = {
        {"QMV", {"General", "TCP / IP", "Email", "Memory Pool", "Spooler"}, false, false},
        {"SETUPDESK", {"General", "TCP / IP", "Email", "Memory Pool", "Spooler"}, false, false},
        {"BELLWARD", {"General", "TCP / IP", "Memory Pool", "Spooler", "Sound Scheme"}, false,
         false},
        {"SCRIVEL", {"General", "TCP / IP"}, false, false},
        {"PORTALIS", {"General", "TCP / IP"}, true, false},
        {"KTL", {"General", "TCP / IP", "Spooler"}, true, false},
        {"REELSCAN", {"General", "TCP / IP", "Spooler"}, false, false},
        {"BASTIONE",
         {"General", "TCP / IP", "Spooler", "Options", "Broadcast", "Default Subvolume"},
         true,
         true},
        {"VISTRA", {"General", "TCP / IP", "Spooler", "Broadcast"}, true, true},
        {"Bastione",
         {"General", "TCP / IP", "Spooler", "Options", "Broadcast", "Default Subvolume"},
         true,
         true},
        {"UNLISTED", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        addSession(c.product, "1.0.0", "Prod");
        open(c.product, "1.0.0", "Prod");
        EXPECT_EQ(shownTabs(), c.tabs);
        EXPECT_EQ(dialog->windowTitle(), "Prod Properties");
        // The mask is checked with isVisible, which is true only if all its parents show as well;
        // that works because the General page is in front after opening.
        EXPECT_EQ(field<QWidget>("txtPwdMask")->isVisible(), c.mask);
        EXPECT_EQ(field<QWidget>("lblMask")->isVisible(), c.mask);
        // The TCP / IP page is not in front, so isVisible would be false for every product.
        // isVisibleTo asks whether the panel would show if its page did.
        EXPECT_EQ(field<QWidget>("pnlAutoOff")->isVisibleTo(field<QWidget>("tbsTcpIp")),
                  c.autoOff);
        // A product without tabs has no current page to compare.
        if (!c.tabs.isEmpty()) {
            EXPECT_EQ(currentPage(), "tbsGeneral");
        }
        // Compared without case, so the check holds for "Bastione" whichever spelling of the
        // product the field shows.
        EXPECT_EQ(edit("txtAppName")->text().toUpper(), QString::fromLatin1(c.product).toUpper());
        EXPECT_EQ(edit("txtAppVersion")->text(), "1.0.0");
    }
}

TEST_F(ConfigureTest, ALocatorWithoutSessionStopsSilently) {
    TfrmConfigure d;
    // Two arguments give a product and a version but no session name. Opening then returns false
    // before it creates even the version's key.
    EXPECT_FALSE(d.openSession(zel::TSessionLocator::fromArguments({"QMV", "3.1.0"})));
    EXPECT_FALSE(hive->keyExists(sessionsPath("QMV", "3.1.0")));
    EXPECT_TRUE(ui.messages.empty());
}

// Each case spoils one or more fields of a fresh, valid session through its edit function and
// names the page, the field and the message that must follow. The functions capture nothing and
// get the fixture as an argument, so the table can be built before any dialog is open.
TEST_F(ConfigureTest, OkChecksInOrderShowThePageFocusTheFieldAndKeepTheDialogOpen) {
    struct Case {
        const char* name;
        std::function<void(ConfigureTest&)> edit;
        const char* page;
        const char* focus;
        const char* caption;
        const char* message;
    } cases[] = {
        {"server of blanks", [](ConfigureTest& t) { t.setText("txtServerProc", "   "); },
         "tbsTcpIp", "txtServerProc", "Error", "Please fill the Server Name field."},
        {"server checked before address and collector",
         [](ConfigureTest& t) {
             // All three fields are bad at once; only the first check in the order, the server,
             // may speak.
             t.setText("txtServerProc", "");
             t.setText("txtGateAddress", "");
             t.setText("edtDefaultCollector", "bad name");
         },
         "tbsTcpIp", "txtServerProc", "Error", "Please fill the Server Name field."},
        {"address empty", [](ConfigureTest& t) { t.setText("txtGateAddress", " "); },
         "tbsTcpIp", "txtGateAddress", "Error", "Please fill the Host Address field."},
        {"IPv4 address, IPv6 family",
         [](ConfigureTest& t) {
             // The family is set by hand here, while the opposite case leaves it alone: the
             // session starts out as IPv4.
             t.setText("txtGateAddress", "10.1.2.3");
             t.field<QRadioButton>("rbIPv6")->setChecked(true);
         },
         "tbsTcpIp", "txtGateAddress", "Error", "IPv6 family selected but IPv4 address entered."},
        {"IPv6 address, IPv4 family", [](ConfigureTest& t) { t.setText("txtGateAddress", "fe80::1"); },
         "tbsTcpIp", "txtGateAddress", "Error", "IPv4 family selected but IPv6 address entered."},
        {"collector invalid", [](ConfigureTest& t) { t.setText("edtDefaultCollector", "$TOOLONGNAME"); },
         "tbsSpooler", "edtDefaultCollector", "ZEL Session Manager",
         "Invalid default collector name."},
        {"collector without dollar", [](ConfigureTest& t) { t.setText("edtDefaultCollector", " S "); },
         "tbsSpooler", "edtDefaultCollector", "ZEL Session Manager",
         "Invalid default collector name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addSession();
        // Taken after the session is added and before the dialog opens, so it also catches a write
        // made by opening.
        const auto before = snapshot();
        open();
        ui.messages.clear();
        c.edit(*this);
        clickOk();
        // Exactly one message: the checks stop at the first failure and do not collect the rest.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, c.caption);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
        EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
        EXPECT_EQ(currentPage(), c.page);
        EXPECT_EQ(focused(), c.focus);
        EXPECT_TRUE(dialog->isVisible());
        // Rejected is also the result of a dialog that was never finished, so this proves only
        // that OK did not accept. That the dialog stays open is the check on the line above.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(snapshot(), before);
    }
}

// A host name is neither an IPv4 nor an IPv6 address, so the family check has nothing to compare
// and both choices pass.
TEST_F(ConfigureTest, AHostNamePassesWithEitherFamilyAndOkStoresTrimmedValues) {
    for (const char* family : {"rbIPv4", "rbIPv6"}) {
        SCOPED_TRACE(family);
        addSession();
        open();
        setText("txtGateAddress", "  nskhost ");
        field<QRadioButton>(family)->setChecked(true);
        setText("txtServerProc", " $ZGW2  ");
        setText("txtComments", "  New comment ");
        setText("edtDefaultCollector", "  $S2 ");
        clickOk();
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(text("Host_IP_Addr"), "nskhost");
        EXPECT_EQ(text("Server"), "$ZGW2");
        EXPECT_EQ(text("Comment_Remarks"), "New comment");
        EXPECT_EQ(text("Collector"), "$S2");
        // The family is made a std::string so that the text is compared and not the pointers.
        EXPECT_EQ(text("IPv6Mode"), std::string(family) == "rbIPv6" ? "1" : "0");
        // The row handed to the session list has to carry the trimmed values as they were stored,
        // not the raw text of the fields. The port was not edited and comes from the session
        // itself.
        const auto row = dialog->listRow();
        EXPECT_EQ(row.address, "nskhost");
        EXPECT_EQ(row.port, "3000");
        EXPECT_EQ(row.server, "$ZGW2");
        EXPECT_EQ(row.comment, "New comment");
    }
}

TEST_F(ConfigureTest, ACollectorIsCheckedOnlyWhereTheSpoolerTabShows) {
    // SCRIVEL hides the Spooler tab: a bad stored collector must not block OK on a page the user
    // cannot see, and it stays as it was.
    addSession("SCRIVEL", "2.0.0", "Prod").setString("Collector", "not a process");
    open("SCRIVEL", "2.0.0", "Prod");
    clickOk();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The field on the hidden page is neither checked nor changed, so the text that would fail on
    // a visible page comes back unaltered.
    EXPECT_EQ(text("Collector", "SCRIVEL", "2.0.0"), "not a process");
    // An empty collector passes and is stored empty where the tab shows.
    addSession("KTL", "1.0.0", "Prod");
    open("KTL", "1.0.0", "Prod");
    // Blanks are trimmed before the check, so they count as empty. Empty is allowed here, unlike
    // for the server name and the address.
    setText("edtDefaultCollector", "   ");
    clickOk();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(text("Collector", "KTL", "1.0.0"), "");
}

TEST_F(ConfigureTest, AProductMissingFromTheTableOpensWithNoTabAndOkStillStores) {
    addSession("UNLISTED", "1.0.0", "Prod");
    open("UNLISTED", "1.0.0", "Prod");
    EXPECT_TRUE(shownTabs().isEmpty());
    clickOk();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The fields on pages that never show are still loaded and stored. The time-out becomes 990000
    // because it goes through the track bar, whose top position of 99 stands for 990 seconds.
    EXPECT_EQ(text("Server", "UNLISTED", "1.0.0"), "$ZGW1");
    EXPECT_EQ(text("Timeout", "UNLISTED", "1.0.0"), "990000");
}

TEST_F(ConfigureTest, CancelWritesNothingButKeepsANewlyCreatedSessionKey) {
    addSession();
    const auto before = snapshot();
    open();
    setText("txtServerProc", "$OTHER");
    clickCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);

    // If the key were already there, the second half would not test a newly created session.
    ASSERT_FALSE(hive->keyExists(sessionPath("QMV", "3.1.0", "Fresh")));
    open("QMV", "3.1.0", "Fresh");
    // Opening has already written the defaults by now. Cancel has to leave exactly this state: the
    // key is not removed, and the edit below does not get in.
    const auto created = snapshot("QMV", "3.1.0", "Fresh");
    EXPECT_FALSE(created.empty());
    setText("txtServerProc", "$OTHER");
    dialog->reject();  // the window's close button / Esc
    EXPECT_EQ(snapshot("QMV", "3.1.0", "Fresh"), created);
    EXPECT_EQ(text("Host_IP_Addr", "QMV", "3.1.0", "Fresh"), "0.0.0.0");
    EXPECT_EQ(text("PasswordMask", "QMV", "3.1.0", "Fresh"), "CVCVCN");
}

TEST_F(ConfigureTest, AValueOfTheWrongTypeEndsOpeningWithTheRegistryError) {
    // A number is stored where the dialog expects text. The error must leave openSession as an
    // exception for the caller to handle, with no message box on the way.
    addSession().setDword("Comment_Remarks", 7);
    TfrmConfigure d;
    EXPECT_THROW(d.openSession(zel::TSessionLocator::fromArguments({"QMV", "3.1.0", "Prod"})),
                 zel::reg::RegistryError);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ConfigureTest, AFailureWhileStoringIsReportedAsItIsAndLeavesTheSessionAsItWas) {
    addSession();
    const auto before = snapshot();
    open();
    setText("txtServerProc", "$NEW");
    setText("txtComments", "changed");
    {
        // Another program holds the hive's write lock past the busy timeout.
        auto other = zel::reg::Hive::open(dir.file("registry.db"));
        // A second handle on the same registry file takes the lock. Both objects go at the end of
        // the block, the transaction before the hive it refers to, and only then can the dialog
        // write again.
        zel::reg::Hive::Transaction lock(*other);
        zel::reg::RegKey::create(other, "\\Software\\Lock").setString("x", "y");
        // This click waits until the busy timeout runs out, so the test takes at least that long.
        clickOk();
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "ZEL Session Manager");
    // A storage failure must not be put down to the e-mail provider; the text has to be that of
    // the real error.
    EXPECT_EQ(ui.messages[0].text.find("E-Mail Provider"), std::string::npos);
    EXPECT_EQ(ui.messages[0].text.back(), '.');
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
    EXPECT_TRUE(dialog->isVisible());
    // Two fields were changed, and neither may have been stored: the writing is all or nothing.
    EXPECT_EQ(snapshot(), before);
    // Once the lock is gone the same OK stores.
    ui.messages.clear();
    // The dialog stayed open with the edits still in its fields, so nothing has to be typed again.
    clickOk();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(text("Server"), "$NEW");
}

TEST_F(ConfigureTest, APasswordTheStoredFormCannotHoldIsRefusedOnTheGeneralTab) {
    addSession();
    const auto before = snapshot();
    open();
    clickBox("chkSavePwd");
    // Nine characters fit the field, which takes up to 64, so the refusal can come only when OK
    // puts the password into its stored form.
    setText("txtUserPwd", "ninechars");
    // Moves away from the General page, so that finding it in front after OK proves the switch
    // back.
    dialog->showTab(zel::TSessionTab::TcpIp);
    clickOk();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_FALSE(ui.messages[0].text.empty());
    EXPECT_EQ(currentPage(), "tbsGeneral");
    EXPECT_EQ(focused(), "txtUserPwd");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ConfigureTest, StorePasswordOnAndOff) {
    auto key = addSession();
    key.setString("PasswordStored", "1");
    // The registry holds the password in scrambled form, so the test has to scramble it before
    // storing and unscramble what it reads back.
    key.setString("Password", scrambled("secret"));
    open();
    auto* pwd = edit("txtUserPwd");
    auto* box = field<QCheckBox>("chkSavePwd");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(pwd->text(), "secret");
    EXPECT_TRUE(pwd->isEnabled());
    EXPECT_EQ(pwd->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pwd->maxLength(), 64);

    clickBox("chkSavePwd");  // off: emptied at once, grey, no tab stop
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(pwd->text(), "");
    EXPECT_FALSE(pwd->isEnabled());
    EXPECT_EQ(pwd->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pwd->palette().color(QPalette::Base), QColor(229, 229, 229));
    clickBox("chkSavePwd");  // on again: still empty, enabled, window colour, focused
    EXPECT_EQ(pwd->text(), "");
    EXPECT_TRUE(pwd->isEnabled());
    EXPECT_EQ(pwd->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(focused(), "txtUserPwd");
    setText("txtUserPwd", "  pw12 ");  // blanks around are not stored
    clickOk();
    EXPECT_EQ(text("PasswordStored"), "1");
    EXPECT_EQ(unscrambled(*text("Password")), "pw12");

    // Off and OK: the scrambled empty password replaces the stored one.
    open();
    // The OK above stored "1", so the box opens checked and this click switches it off.
    clickBox("chkSavePwd");
    clickOk();
    EXPECT_EQ(text("PasswordStored"), "0");
    // The value is still there and holds a scrambled empty text; it is not deleted.
    EXPECT_EQ(unscrambled(*text("Password")), "");

    // PasswordStored "0" with a stored password: the field shows empty.
    key.setString("Password", scrambled("old"));
    open();
    EXPECT_EQ(edit("txtUserPwd")->text(), "");
    EXPECT_FALSE(edit("txtUserPwd")->isEnabled());
}

// The stored text is corrected on loading, and OK writes the corrected value without any edit. A
// "3" lies below the lower bound of 5 and is raised to it, "0" means off, and a null pointer in
// the table stands for a missing value.
TEST_F(ConfigureTest, AutomaticLogOff) {
    struct Case {
        const char* stored;
        bool checked;
        int minutes;
        bool enabled;
        const char* written;
    } cases[] = {
        {"3", true, 5, true, "5"},
        {"0", false, 0, false, "0"},
        {"15", true, 15, true, "15"},
        {nullptr, true, 30, true, "30"},  // missing: the default of 30 minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // All cases use the same session, so each one sets or deletes the value afresh.
        auto key = addSession("BASTIONE", "2.0.0", "Prod");
        if (c.stored)
            key.setString("AutoLogoff", c.stored);
        else
            key.deleteValue("AutoLogoff");
        open("BASTIONE", "2.0.0", "Prod");
        EXPECT_EQ(field<QCheckBox>("chkEnableAutoOff")->isChecked(), c.checked);
        EXPECT_EQ(field<QSpinBox>("spnAutoLogoff")->value(), c.minutes);
        EXPECT_EQ(field<QSpinBox>("spnAutoLogoff")->isEnabled(), c.enabled);
        clickOk();
        EXPECT_EQ(text("AutoLogoff", "BASTIONE", "2.0.0"), c.written);
    }
    open("BASTIONE", "2.0.0", "Prod");  // stored 30
    auto* minutes = field<QSpinBox>("spnAutoLogoff");
    clickBox("chkEnableAutoOff");
    EXPECT_EQ(minutes->value(), 0);
    // The lower bound has to drop to 0 together with the value; with a bound of 5 the spin box
    // would not accept the 0.
    EXPECT_EQ(minutes->minimum(), 0);
    EXPECT_FALSE(minutes->isEnabled());
    clickBox("chkEnableAutoOff");
    // Switching on again gives the lower bound of 5, not the 30 minutes from before: the old value
    // is lost when the box goes off.
    EXPECT_EQ(minutes->value(), 5);
    EXPECT_EQ(minutes->minimum(), 5);
    minutes->setValue(2);  // below the lower bound while on
    EXPECT_EQ(minutes->value(), 5);
    // The upper bound is 9999, so 12000 is cut to that.
    minutes->setValue(12000);
    EXPECT_EQ(minutes->value(), 9999);
    clickBox("chkEnableAutoOff");
    clickOk();
    EXPECT_EQ(text("AutoLogoff", "BASTIONE", "2.0.0"), "0");
}

// The bar counts in steps of 10 seconds and the registry in milliseconds, so the position is the
// stored value divided by 10000, rounded down and kept within 6 to 99. 185000 gives 18, 5000 gives
// 0 and is raised to 6, and 1800000 gives 180 and is cut to 99. A stored -1 in the table marks a
// missing value, which opens at 99.
TEST_F(ConfigureTest, GatewayTimeOutTrackBarAndLabel) {
    struct Case {
        int64_t stored;
        int position;
        const char* label;
    } cases[] = {{1800000, 99, "990 sec."}, {5000, 6, "60 sec."},  {15000, 6, "60 sec."},
                 {180000, 18, "180 sec."},  {185000, 18, "180 sec."}, {-1, 99, "990 sec."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto key = addSession();
        if (c.stored < 0)
            key.deleteValue("Timeout");
        else
            key.setDword("Timeout", static_cast<uint32_t>(c.stored));
        open();
        auto* bar = field<QSlider>("tbGateTimeout");
        EXPECT_EQ(bar->value(), c.position);
        EXPECT_EQ(field<QLabel>("lblGateTimeout")->text(), c.label);
    }
    auto* bar = field<QSlider>("tbGateTimeout");
    EXPECT_EQ(bar->minimum(), 6);
    EXPECT_EQ(bar->maximum(), 99);
    EXPECT_EQ(bar->tickInterval(), 10);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(field<QLabel>("lblGateTimeout")->text(), "60 sec.");
    // Position 6 is written back as 6 times 10000, so 60000.
    clickOk();
    EXPECT_EQ(text("Timeout"), "60000");
    open();
    field<QSlider>("tbGateTimeout")->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(field<QLabel>("lblGateTimeout")->text(), "990 sec.");
    clickOk();
    EXPECT_EQ(text("Timeout"), "990000");
}

TEST_F(ConfigureTest, HelpContextFollowsThePageAndBastioneHelpReplacesIt) {
    addSession();
    open();
    // Without a help file beside the program, each page has its own number: 513 for General, 588
    // for TCP / IP, 589 for Spooler.
    EXPECT_EQ(dialog->pgcHelpContext(), 513);
    dialog->showTab(zel::TSessionTab::TcpIp);
    EXPECT_EQ(dialog->pgcHelpContext(), 588);
    dialog->showTab(zel::TSessionTab::Spooler);
    EXPECT_EQ(dialog->pgcHelpContext(), 589);
    EXPECT_TRUE(dialog->helpFile().isEmpty());

    // The program's path is global to the process. It is put back right after opening, so later
    // tests do not run with the temporary directory.
    const std::string saved = zel::ProgramFile();
    std::filesystem::create_directories(dir.file("prog"));
    // The file stays empty; that it exists beside the program is enough.
    QFile(QString::fromStdString(dir.file("prog/Bastione.hlp"))).open(QIODevice::WriteOnly);
    zel::SetProgramFile(dir.file("prog/zelConfig"));
    dialog->hide();
    open();
    zel::SetProgramFile(saved);
    EXPECT_EQ(dialog->helpFile(), "Bastione.hlp");
    EXPECT_EQ(dialog->helpContext(), 118);
    // With this help file the number no longer follows the page: General and TCP / IP both give
    // 118.
    EXPECT_EQ(dialog->pgcHelpContext(), 118);
    dialog->showTab(zel::TSessionTab::TcpIp);
    EXPECT_EQ(dialog->pgcHelpContext(), 118);
}

TEST(ConfigureOwnerId, ValidAndInvalidOwnerIds) {
    // Blanks count as no owner and pass. Otherwise there are two parts around a comma, each either
    // its keyword in any case or a number up to 255, and the two kinds may be mixed.
    for (const char* ok : {"", "   ", "NewGroup,NewMember", "newgroup,newmember", "newgroup,255",
                           "8,1", "255,255"})
        EXPECT_TRUE(zel::TfrmConfigure::isValidOwnerId(QString::fromLatin1(ok))) << ok;
    // 256 is one too many on either side of the comma, "abc" and "12" have no comma, and
    // "newgroupx" shows that the keyword must match as a whole and not just at its start.
    for (const char* bad : {"newgroup,256", "256,1", "abc", "12", "newgroupx,1"})
        EXPECT_FALSE(zel::TfrmConfigure::isValidOwnerId(QString::fromLatin1(bad))) << bad;
}
