// The Options and Broadcast tabs of the security clients, edited through the dialog and stored in
// a real hive.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "ConfigureFixture.h"
#include "properties/qt/FieldColours.h"

using namespace zeltest;

namespace {

// Drives the Options and Broadcast pages as a user would: a test writes registry values under a
// session, opens the dialog, clicks boxes and radio buttons, presses OK and compares what was
// stored. Loading and storing are not mirror images, since codes are put in a fixed order, modes
// and commands are normalised and unknown ones fall back to a default. Several tests reopen the
// dialog on the same session, so what one round stores is the starting point of the next.
constexpr const char* kFeatureBoxes[] = {"chkSfgMgmt", "chkPolicyMgmt", "chkLogsight", "chkRQX",
                                         "chkBellward"};

class OptionsTest : public ConfigureTest {
  public:
    // A BASTIONE session that passes the OK checks.
    zel::reg::RegKey addBastione(const std::string& session = "Security") {
        return addSession("BASTIONE", "2.0.0", session);
    }
    void openBastione(const char* session = "Security") { open("BASTIONE", "2.0.0", session); }
    // The session is fixed to "Security", so a test for another product must create its session
    // under that name for this to find it.
    std::optional<std::string> stored(const std::string& name, const std::string& product = "BASTIONE",
                                      const std::string& version = "2.0.0") {
        return text(name, product, version, "Security");
    }
    QCheckBox* box(const char* name) { return field<QCheckBox>(name); }
    // "checked/enabled" of the six feature boxes, "All" first: "10" is checked and disabled.
    std::string features() {
        // Gives the state of all boxes as one string, so that a single comparison also catches a
        // box that changed when it should not have. "01" is unchecked but enabled; the blank after
        // the last pair is dropped.
        std::string out;
        for (const char* name : {"chkAll", "chkSfgMgmt", "chkPolicyMgmt", "chkLogsight", "chkRQX",
                                 "chkBellward"}) {
            out += box(name)->isChecked() ? '1' : '0';
            out += box(name)->isEnabled() ? '1' : '0';
            out += ' ';
        }
        out.pop_back();
        return out;
    }
    // Call it after the dialog is open. Events are run so that the page change has taken effect
    // before boxes are clicked.
    void showOptions() {
        dialog->showTab(zel::TSessionTab::Options);
        QCoreApplication::processEvents();
    }
};

}  // namespace

// The steps build on each other: each expected string is the previous one changed by a single
// click, so a step cannot be moved or removed alone.
TEST_F(OptionsTest, AllAndPolicyManagementRuleTheFeatureBoxes) {
    addBastione();
    openBastione();
    showOptions();
    // A missing MenuOptions is every feature: "All" checked, the five checked and disabled.
    EXPECT_EQ(features(), "11 10 10 10 10 10");
    clickBox("chkAll");
    // Enabled again and still checked, except Safeguard Management while Policy Management is on.
    EXPECT_EQ(features(), "01 10 11 11 11 11");
    clickBox("chkPolicyMgmt");
    // Turning Policy Management off releases Safeguard Management but leaves it checked, which is
    // why the next click can uncheck it.
    EXPECT_EQ(features(), "01 11 01 11 11 11");
    clickBox("chkSfgMgmt");
    EXPECT_EQ(features(), "01 01 01 11 11 11");
    // Policy management brings Safeguard management with it.
    clickBox("chkPolicyMgmt");
    EXPECT_EQ(features(), "01 10 11 11 11 11");
    clickBox("chkAll");
    EXPECT_EQ(features(), "11 10 10 10 10 10");
}

// MenuOptions is searched for two-letter codes in upper case, at any position, and written back in
// the fixed order SM, PM, LS, RQ, BW. An empty value means no feature, while a missing one means
// all five. PM implies SM, so a lone "PM" loads with both boxes checked and is stored as "SMPM".
TEST_F(OptionsTest, FeatureCodesLoadAndStoreAsTheBoxesShowThem) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nullopt: no value
        const char* boxes;                  // features() after loading
        std::vector<const char*> clicks;    // boxes clicked before OK
        std::string expected;               // MenuOptions after OK
    } cases[] = {
        {"PM alone", "PM", "01 10 11 01 01 01", {}, "SMPM"},
        {"all five in another order", "BWRQLSPMSM", "11 10 10 10 10 10", {}, "SMPMLSRQBW"},
        {"empty", "", "01 01 01 01 01 01", {}, ""},
        {"missing", std::nullopt, "11 10 10 10 10 10", {}, "SMPMLSRQBW"},
        {"codes anywhere in the text", "xxLSyyBW", "01 01 01 11 01 11", {}, "LSBW"},
        {"lower case is no code", "pmsm", "01 01 01 01 01 01", {}, ""},
        {"four of five", "SMPMLSRQ", "01 10 11 11 11 01", {}, "SMPMLSRQ"},
        {"PM clicked on empty", "", "01 01 01 01 01 01", {"chkPolicyMgmt"}, "SMPM"},
        {"RQ then BW clicked", "", "01 01 01 01 01 01", {"chkBellward", "chkRQX"}, "RQBW"},
        {"All unchecked keeps all five", std::nullopt, "11 10 10 10 10 10", {"chkAll"},
         "SMPMLSRQBW"},
        {"All unchecked, Bellward off", std::nullopt, "11 10 10 10 10 10",
         {"chkAll", "chkBellward"}, "SMPMLSRQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto key = addBastione();
        // The session key is the same in each case, so the value left by the previous OK has to
        // go; otherwise the "missing" cases would load that one.
        key.deleteValue("MenuOptions");
        if (c.stored) key.setString("MenuOptions", *c.stored);
        openBastione();
        showOptions();
        EXPECT_EQ(features(), c.boxes);
        // Clicks follow the order of the list: the case with two features clicks Bellward before
        // RQX and still expects "RQBW", so the stored order does not depend on the clicks.
        // Unchecking "All" only enables the boxes and takes no feature away.
        for (const char* name : c.clicks) clickBox(name);
        clickOk();
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(stored("MenuOptions"), c.expected);
    }
}

TEST_F(OptionsTest, ConfirmationAndDeletionBoxesStoreTheirOwnValues) {
    struct Case {
        const char* box;
        const char* value;
        const char* off;  // stored when the box is unchecked
    } cases[] = {
        {"chkAdd", "CONFIRM_ADD", "0"},         {"chkAlter", "CONFIRM_ALTER", "0"},
        {"chkDelete", "CONFIRM_DELETE", "0"},   {"chkNextFile", "CONFIRM_NEXTFILE", "0"},
        {"chkRelease", "CONFIRM_RELEASE", "0"}, {"chkFreeze", "CONFIRM_FREEZE", "0"},
        {"chkThaw", "CONFIRM_THAW", "0"},       {"chkRestore", "CONFIRM_RESTORE", "0"},
        {"chkList", "CONFIRM_CONTINUE", "0"},   {"chkSubmit", "CONFIRM_SUBMIT", "0"},
    };
    addBastione();
    openBastione();
    showOptions();
    for (const Case& c : cases) EXPECT_TRUE(box(c.box)->isChecked()) << c.box;  // default on
    EXPECT_FALSE(box("chkDisUserDel")->isChecked());
    EXPECT_FALSE(box("chkDelFromSfg")->isChecked());
    EXPECT_TRUE(box("cbSafeguardLookupFilter")->isChecked());
    // Each box unchecked alone stores only its own value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        openBastione();
        showOptions();
        clickBox(c.box);
        clickOk();
        EXPECT_EQ(stored(c.value), c.off);
        // A missing value passes as well as "1"; only a "0" would show that the click reached
        // another box's value. Comparing the name pointers is enough, since both loops walk the
        // same table.
        for (const Case& other : cases)
            if (other.value != c.value) {
                EXPECT_NE(stored(other.value), "0") << other.value;
            }
        openBastione();
        showOptions();
        clickBox(c.box);
        clickOk();
        EXPECT_EQ(stored(c.value), "1");
    }
    // These two names belong to no box on the page, so no value may appear under them after all
    // the rounds.
    EXPECT_EQ(stored("CONFIRM_BROADCAST"), std::nullopt);
    EXPECT_EQ(stored("CONFIRM_ADD/ALTER"), std::nullopt);

    openBastione();
    showOptions();
    clickBox("chkDisUserDel");
    clickBox("chkDisObjectDel");
    clickBox("chkDelFromSfg");
    clickBox("cbSafeguardLookupFilter");
    clickOk();
    // The boxes do not share one notation: the two deletion switches store "TRUE", while the other
    // two store "1" or "0". The lookup filter starts checked, so its click turns it off.
    EXPECT_EQ(stored("DisableUserDeletes"), "TRUE");
    EXPECT_EQ(stored("DisableObjectDeletes"), "TRUE");
    EXPECT_EQ(stored("CompleteDelete"), "1");
    EXPECT_EQ(stored("SafeguardLookupEntry"), "0");
    openBastione();
    showOptions();
    EXPECT_TRUE(box("chkDisUserDel")->isChecked());
    EXPECT_TRUE(box("chkDisObjectDel")->isChecked());
    EXPECT_TRUE(box("chkDelFromSfg")->isChecked());
    EXPECT_FALSE(box("cbSafeguardLookupFilter")->isChecked());
}

// PolicyOpenMode is "1" for a named policy, "2" for the last one and "3" for none. The name field
// is enabled, with the window colour, in mode 1 alone and grey otherwise; the test follows that
// through clicks and through reopening.
TEST_F(OptionsTest, TheOpenPolicyButtonsEnableThePolicyField) {
    auto key = addBastione();
    key.setString("PolicyOpenMode", "1");
    key.setString("AlwaysOpenThisPolicy", "$SYSTEM.SAFE.POLICY");
    openBastione();
    showOptions();
    QLineEdit* policy = edit("edtLoadPolicy");
    EXPECT_TRUE(field<QRadioButton>("rbAlwaysOpenThisPolicy")->isChecked());
    EXPECT_TRUE(policy->isEnabled());
    EXPECT_EQ(zel::FieldColour(policy), zel::WindowColour());
    EXPECT_EQ(policy->text(), "$SYSTEM.SAFE.POLICY");

    clickBox("rbNeverOpenPolicy");
    EXPECT_FALSE(policy->isEnabled());
    EXPECT_EQ(zel::FieldColour(policy), zel::kFieldGrey);
    clickBox("rbAlwaysOpenThisPolicy");
    EXPECT_TRUE(policy->isEnabled());
    EXPECT_EQ(zel::FieldColour(policy), zel::WindowColour());
    // Choosing the button also moves the focus to the field, ready for a name to be typed.
    EXPECT_EQ(focused(), "edtLoadPolicy");
    policy->setText("  $DATA.SAFE.NEW  ");
    clickOk();
    EXPECT_EQ(stored("PolicyOpenMode"), "1");
    // Blanks around the name are trimmed before it is stored.
    EXPECT_EQ(stored("AlwaysOpenThisPolicy"), "$DATA.SAFE.NEW");

    // Another mode keeps the stored policy name; it shows again only in mode 1.
    openBastione();
    showOptions();
    clickBox("rbOpenLastPolicy");
    // setText() works on a disabled field too, so this puts a text there that OK must not write
    // over the stored name in mode 2.
    edit("edtLoadPolicy")->setText("ignored");
    clickOk();
    EXPECT_EQ(stored("PolicyOpenMode"), "2");
    EXPECT_EQ(stored("AlwaysOpenThisPolicy"), "$DATA.SAFE.NEW");
    openBastione();
    showOptions();
    EXPECT_TRUE(field<QRadioButton>("rbOpenLastPolicy")->isChecked());
    EXPECT_EQ(edit("edtLoadPolicy")->text(), "");
    EXPECT_FALSE(edit("edtLoadPolicy")->isEnabled());
    EXPECT_EQ(zel::FieldColour(edit("edtLoadPolicy")), zel::kFieldGrey);

    // Any number but 1 and 2 is "never".
    key.setString("PolicyOpenMode", "7");
    // The Options page is not shown this time: its buttons are loaded on opening, and OK still
    // rewrites the 7 as "3".
    openBastione();
    EXPECT_TRUE(field<QRadioButton>("rbNeverOpenPolicy")->isChecked());
    clickOk();
    EXPECT_EQ(stored("PolicyOpenMode"), "3");
}

// Both values are trimmed and compared without regard to case, then stored in their standard form:
// " alter " becomes "ALTER" and "repl" becomes "REPL". The command "REPLACE" selects both and is
// stored as "BOTH"; an unknown ACL value falls back to "ADD".
TEST_F(OptionsTest, BroadcastValuesLoadAndStore) {
    struct Case {
        const char* multiCommand;
        const char* multiAcl;
        const char* radio;
        const char* aclRadio;
        const char* storedCommand;
        const char* storedAcl;
    } cases[] = {
        {"ADD", "ADD", "rbAdd", "rbAclAdd", "ADD", "ADD"},
        {" alter ", "repl", "rbAlter", "rbAclReplace", "ALTER", "REPL"},
        {"REPLACE", "other", "rbBoth", "rbAclAdd", "BOTH", "ADD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiCommand);
        auto key = addBastione();
        key.setString("Multi_Command", c.multiCommand);
        key.setString("Multi_ACL", c.multiAcl);
        openBastione();
        EXPECT_TRUE(field<QRadioButton>(c.radio)->isChecked());
        EXPECT_TRUE(field<QRadioButton>(c.aclRadio)->isChecked());
        clickOk();
        EXPECT_EQ(stored("Multi_Command"), c.storedCommand);
        EXPECT_EQ(stored("Multi_ACL"), c.storedAcl);
    }
    // The last case left "BOTH" and "ADD" stored, so choosing Alter and Replace below changes both
    // values. The prompt boxes start as one on and one off, and a click on each stores "0" and
    // "1".
    openBastione();
    EXPECT_TRUE(field<QCheckBox>("chkPromptOptions")->isChecked());
    EXPECT_FALSE(field<QCheckBox>("chkPromptBroadcast")->isChecked());
    dialog->showTab(zel::TSessionTab::Broadcast);
    clickBox("rbAlter");
    clickBox("rbAclReplace");
    clickBox("chkPromptOptions");
    clickBox("chkPromptBroadcast");
    clickOk();
    EXPECT_EQ(stored("Multi_Command"), "ALTER");
    EXPECT_EQ(stored("Multi_ACL"), "REPL");
    EXPECT_EQ(stored("CONFIRM_MULTI"), "0");
    EXPECT_EQ(stored("Broadcast_Select"), "1");
}

TEST_F(OptionsTest, EnteringTheBroadcastPageFocusesTheCheckedObjectChoice) {
    addBastione().setString("Multi_Command", "ALTER");
    openBastione();
    EXPECT_EQ(currentPage(), "tbsGeneral");
    dialog->showTab(zel::TSessionTab::Broadcast);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentPage(), "tbsBastioneBroadcast");
    EXPECT_EQ(focused(), "rbAlter");
    clickBox("rbBoth");
    // Moves the focus off the object choice before leaving, so that finding it on rbBoth
    // afterwards is the work of entering the page and not a leftover.
    field<QCheckBox>("chkPromptOptions")->setFocus();
    dialog->showTab(zel::TSessionTab::General);
    dialog->showTab(zel::TSessionTab::Broadcast);
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), "rbBoth");
}

TEST_F(OptionsTest, VistraShowsBroadcastWithoutTheAclGroupAndKeepsMultiAcl) {
    auto key = addSession("VISTRA", "4.2.0", "Security");
    key.setString("Multi_ACL", "REPL");
    // "PM" tells a skipped page from a stored one: had the Options page been stored, the value
    // would have come back as "SMPM".
    key.setString("MenuOptions", "PM");
    open("VISTRA", "4.2.0", "Security");
    EXPECT_EQ(shownTabs(), (QStringList{"General", "TCP / IP", "Spooler", "Broadcast"}));
    dialog->showTab(zel::TSessionTab::Broadcast);
    QCoreApplication::processEvents();
    auto* objects = field<QGroupBox>("grpMultiObjProc");
    auto* broadcast = field<QGroupBox>("grpBroadcast");
    EXPECT_FALSE(field<QGroupBox>("grpMultiAclProc")->isVisible());
    EXPECT_TRUE(broadcast->isVisible());
    // With the ACL group hidden, the Broadcast group takes the place below the object group, with
    // the same left edge and width. Events were run beforehand so that the positions read here are
    // settled.
    EXPECT_EQ(broadcast->geometry().left(), objects->geometry().left());
    EXPECT_EQ(broadcast->width(), objects->width());
    EXPECT_GT(broadcast->geometry().top(), objects->geometry().bottom());
    clickBox("chkPromptBroadcast");
    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stored("Multi_ACL", "VISTRA", "4.2.0"), "REPL");
    EXPECT_EQ(stored("Broadcast_Select", "VISTRA", "4.2.0"), "1");
    // The Options tab is not VISTRA's: its values stay as they were.
    EXPECT_EQ(stored("MenuOptions", "VISTRA", "4.2.0"), "PM");
    EXPECT_EQ(stored("CONFIRM_ADD", "VISTRA", "4.2.0"), std::nullopt);

    // BASTIONE shows the ACL group, with the Broadcast group beside it.
    addBastione();
    openBastione();
    dialog->showTab(zel::TSessionTab::Broadcast);
    QCoreApplication::processEvents();
    auto* acl = field<QGroupBox>("grpMultiAclProc");
    // The group is looked up again because the dialog has been opened anew for BASTIONE since the
    // first lookup.
    broadcast = field<QGroupBox>("grpBroadcast");
    EXPECT_TRUE(acl->isVisible());
    EXPECT_GT(broadcast->geometry().left(), acl->geometry().right());
    EXPECT_EQ(broadcast->geometry().top(), acl->geometry().top());
}
