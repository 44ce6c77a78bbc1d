// The Default Subvolume tab: the owner id, the ACL list edited through the ACL entry dialog, and
// what the client applications then read from the registry.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QToolButton>
#include <deque>

#include "ConfigureFixture.h"
#include "explorer/TStripListView.h"
#include "guardian/qt/TFormACL.h"
#include "support/ChildProcess.h"

using namespace zeltest;
using zel::MsgIcon;
using zel::MsgResult;

namespace {

// One showing of the ACL entry dialog: what the user types and ticks, and the button pressed.
struct AclStep {
    std::optional<QString> owner;   // the owner text typed (nullopt: left as it is)
    std::optional<bool> deny;       // Deny (true) or Grant (false) clicked
    QString authorities;            // letters whose boxes end up checked ("" leaves them)
    const char* button = "OKBtn";   // OKBtn, Button1 (Apply) or CancelBtn
};

// Plays the ACL entry dialog without a person: a test fills steps, clicks a button of the tab, and
// the runner works through the steps inside that click. Captions, ownerEnabled and remoteEnabled
// gain one entry per showing, so they also count how often the dialog came up. Fill steps before
// clicking, since an empty queue during a showing is a test failure.
class DefaultSubvolumeTest : public ConfigureTest {
  public:
    void SetUp() override {
        ConfigureTest::SetUp();
        zel::SetModalRunner([this](QDialog& d) { return runAclDialog(d); });
    }

    zel::reg::RegKey addBastione() { return addSession("BASTIONE", "2.0.0", "Security"); }
    // A BASTIONE session whose "DefaultACLs" key holds these values (name, data), in order.
    zel::reg::RegKey addBastione(std::initializer_list<std::pair<const char*, const char*>> acls) {
        // The values are written in the order of the list, and the tab is expected to show its
        // rows in that same order. The session key is returned so that a test can chain a
        // SubVolOwner value.
        auto key = addBastione();
        auto sub = key.createSubkey("DefaultACLs");
        for (const auto& [name, data] : acls) sub.setString(name, data);
        return key;
    }
    // Events are processed after the tab change so that pending show and layout work is done
    // before a test clicks or measures.
    void openBastione() {
        open("BASTIONE", "2.0.0", "Security");
        dialog->showTab(zel::TSessionTab::DefaultSubvolume);
        QCoreApplication::processEvents();
    }
    zel::TStripListView* list() { return field<zel::TStripListView>("lvAcl"); }
    QComboBox* owner() { return field<QComboBox>("cboOwner"); }
    // The rows as shown: "user|grant|permission".
    QStringList rows() {
        // Reads the texts of the widget and not the registry, so unsaved edits and the current
        // sort order show up here. An entry for 8,1 with Grant and R,W reads "8,1|Grant|R,W".
        QStringList out;
        for (int i = 0; i < list()->rowCount(); ++i) {
            const QTreeWidgetItem* r = list()->row(i);
            out << r->text(0) + "|" + r->text(1) + "|" + r->text(2);
        }
        return out;
    }
    void select(int row) {
        // The current item and the selection are separate states in Qt, so both are set;
        // clearSelection alone can leave a current item behind.
        list()->setCurrentItem(list()->row(row));
        list()->row(row)->setSelected(true);
    }
    // The click is handled before this returns, including a whole run of the modal dialog, so a
    // test can look at the rows right afterwards.
    void click(const char* button) { QTest::mouseClick(field<QPushButton>(button), Qt::LeftButton); }

    // The ACL entry dialog as the modal runner sees it: the scripted steps are played until one
    // closes the dialog (a refused OK keeps it open, as the real dialog does).
    int runAclDialog(QDialog& d) {
        EXPECT_TRUE(dynamic_cast<zel::TFormACL*>(&d));
        // Caption and enabled states are recorded before a step is played, so they describe the
        // dialog as it came up.
        captions << d.windowTitle();
        auto* box = d.findChild<QComboBox*>(QStringLiteral("cboOwner"));
        ownerEnabled << box->isEnabled();
        remoteEnabled << d.findChild<QRadioButton*>(QStringLiteral("RBRemote"))->isEnabled();
        d.show();
        // -1 is neither Accepted nor Rejected, so the loop below can tell that no button has
        // closed the dialog yet. A refused OK leaves it at -1 and the next step is played in the
        // same showing.
        d.setResult(-1);
        while (d.result() == -1) {
            if (steps.empty()) {
                // A dialog that waits for more input than was scripted fails the test and is
                // rejected here; otherwise the loop would never end.
                ADD_FAILURE() << "unscripted ACL entry dialog";
                d.hide();
                return QDialog::Rejected;
            }
            const AclStep step = steps.front();
            // Taken off the queue before it is played, so a refused OK goes on with the next step
            // and does not repeat this one.
            steps.pop_front();
            // setEditText works on a disabled box too, so a step can change the user ID even where
            // a user could not type one.
            if (step.owner) box->setEditText(*step.owner);
            if (step.deny)
                d.findChild<QRadioButton*>(*step.deny ? QStringLiteral("RBDeny")
                                                      : QStringLiteral("RBGrant"))
                    ->setChecked(true);
            if (!step.authorities.isEmpty()) {
                // With no letters the boxes keep their state from the step before: after "9,1" was
                // applied with E, a step for "9,2" without letters adds E again.
                auto* all = d.findChild<QCheckBox*>(QStringLiteral("CBALL"));
                // A real click is used because setChecked would not emit clicked, and the point
                // near the corner lands on the box itself. This comes before the single boxes,
                // which are set below only while they are enabled.
                if (all->isChecked()) QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(4, 4));
                // Each letter names one box, CBR to CBO, and letters missing from the step are
                // unticked. "RW" therefore ends with R and W ticked and the other four clear.
                for (QChar c : QStringLiteral("RWEPCO")) {
                    auto* cb = d.findChild<QCheckBox*>(QStringLiteral("CB") + c);
                    if (cb->isEnabled()) cb->setChecked(step.authorities.contains(c));
                }
            }
            // Pressed last, when owner, grant and boxes are in place. A button that closes the
            // dialog changes the result and so ends the loop.
            QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(step.button)),
                              Qt::LeftButton);
        }
        d.hide();
        return d.result();
    }

    std::deque<AclStep> steps;
    QStringList captions;
    QList<bool> ownerEnabled, remoteEnabled;
};

// The "DefaultACLs" section and "SubVolOwner" as `zelsession export --acls` prints them.
struct Exported {
    QStringList acls;  // "user|data" in the registry's order
    QString owner;
    // Stays -1 until the child has been waited for, so it cannot pass for a successful exit.
    int status = -1;
};

// Strips the outer quotes and undoes backslash escapes: the first and last character are skipped,
// and a backslash gives way to the character after it. Two backslashes become one. A lone
// backslash right before the closing quote is kept, because the bound stops it from swallowing
// that quote.
QString unquote(const std::string& s) {
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) ++i;
        out += s[i];
    }
    return QString::fromStdString(out);
}

Exported exportAcls(const std::string& registry) {
    ChildProcess::Options env;
    // Points the child at the test's own registry file, so the export reads what the dialog stored
    // through a separate process.
    env.environment = {"ZEL_REGISTRY=" + registry};
    ChildProcess p(ZEL_ZELSESSION,
                   {ZEL_ZELSESSION, "export", "--acls", "BASTIONE", "2.0.0", "Security"}, env);
    Exported e;
    bool inAcls = false;
    std::string line;
    while (p.readLine(line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            // Set anew at each section header, so values after the ACL section are no longer taken
            // for entries.
            inAcls = line.ends_with("\\DefaultACLs]");
            continue;
        }
        // Finds the closing quote of the name, the equals sign and the opening quote of the data
        // in one go. In "8,1"="Grant-R" the match is at 4, so the name is characters 0 to 4 and
        // the data starts at 6, both still quoted for unquote. Lines without this pattern are
        // skipped.
        const size_t eq = line.find("\"=\"");
        if (eq == std::string::npos) continue;
        const QString name = unquote(line.substr(0, eq + 1));
        const QString data = unquote(line.substr(eq + 2));
        // Inside the ACL section a name is a user ID, so SubVolOwner is looked for in the other
        // sections alone.
        if (inAcls)
            e.acls << name + "|" + data;
        else if (name == "SubVolOwner")
            e.owner = data;
    }
    e.status = p.wait();
    return e;
}

}  // namespace

TEST_F(DefaultSubvolumeTest, TheOwnerBoxOffersThePlaceholdersAndTheBrowseButtonExplains) {
    addBastione().setString("SubVolOwner", "8,1");
    open("BASTIONE", "2.0.0", "Security");
    // Taken before the page is first shown, as that is when its wrapped texts could make the
    // layout ask for more room.
    const QSize size = dialog->size();
    dialog->showTab(zel::TSessionTab::DefaultSubvolume);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentPage(), "tbsBastioneAcl");
    // The wrapped texts do not make the fixed-size dialog grow when the page shows.
    EXPECT_EQ(dialog->size(), size);
    EXPECT_TRUE(owner()->isEditable());
    ASSERT_EQ(owner()->count(), 2);
    EXPECT_EQ(owner()->itemText(0), "newgroup,newmember");
    EXPECT_EQ(owner()->itemText(1), "newgroup,255");
    EXPECT_EQ(owner()->currentText(), "8,1");
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(ui.messages[0].text,
              "Feature Not Available:\r\nSorry, the user look up feature is not available.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::information);
    EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
    EXPECT_EQ(owner()->currentText(), "8,1");
}

TEST_F(DefaultSubvolumeTest, TheOwnerIdIsCheckedOnOkAndStoredInLowerCase) {
    // Both halves end at 255: "255,255" is stored while "256,1" and "newgroup,256" are refused. An
    // empty owner is accepted, but "12" is not, having no second half.
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"", ""},
        {"  NewGroup,NewMember ", "newgroup,newmember"},
        {"NEWGROUP,255", "newgroup,255"},
        {"8,1", "8,1"},
        {"255,255", "255,255"},
        {"newgroup,256", nullptr},
        {"256,1", nullptr},
        {"abc", nullptr},
        {"12", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // None of the cases types "1,1", so finding it afterwards proves that a refused OK wrote
        // nothing, and finding something else proves that an accepted one did.
        addBastione().setString("SubVolOwner", "1,1");
        openBastione();
        // Leaves the tab, so that the refusal has to bring its page back to the front for the
        // check below to hold.
        dialog->showTab(zel::TSessionTab::General);
        owner()->setEditText(QString::fromLatin1(c.typed));
        ui.messages.clear();
        clickOk();
        if (c.stored) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(text("SubVolOwner", "BASTIONE", "2.0.0", "Security"), c.stored);
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "Error");
        EXPECT_EQ(ui.messages[0].text,
                  "The OWNER ID specified on the \"Default Subvolume\" tab, is invalid.  Please "
                  "enter a valid OWNER ID.");
        EXPECT_EQ(currentPage(), "tbsBastioneAcl");
        EXPECT_EQ(focused(), "cboOwner");
        EXPECT_TRUE(dialog->isVisible());
        // The box is left with the trimmed, lower-case text even when the value is refused.
        EXPECT_EQ(owner()->currentText(), QString::fromLatin1(c.typed).toLower().trimmed());
        EXPECT_EQ(text("SubVolOwner", "BASTIONE", "2.0.0", "Security"), "1,1");
    }
}

TEST_F(DefaultSubvolumeTest, TheOwnerCheckComesAfterTheAddressAndBeforeTheCollector) {
    // Both cases combine the bad owner "abc" with a second bad field. Since OK stops at the first
    // failure, the single message tells which check ran first: the server name wins over the
    // owner, and the owner wins over the collector.
    struct Case {
        const char* field;
        const char* value;
        const char* page;
        const char* message;
    } cases[] = {
        {"txtServerProc", "", "tbsTcpIp", "Please fill the Server Name field."},
        {"edtDefaultCollector", "bad name", "tbsBastioneAcl",
         "The OWNER ID specified on the \"Default Subvolume\" tab, is invalid.  Please enter a "
         "valid OWNER ID."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        addBastione();
        openBastione();
        owner()->setEditText("abc");
        setText(c.field, c.value);
        ui.messages.clear();
        clickOk();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(currentPage(), c.page);
    }
}

TEST_F(DefaultSubvolumeTest, NewEntriesAreAddedReplacedOrAppended) {
    addBastione();
    openBastione();
    EXPECT_TRUE(rows().isEmpty());
    // The runner takes its input from here during the next click; false means Grant.
    steps = {{"newgroup,newmember", false, "RW", "OKBtn"}};
    click("cmdNew");
    EXPECT_EQ(rows(), (QStringList{"newgroup,newmember|Grant|R,W"}));
    EXPECT_EQ(captions, (QStringList{"Add Template ACL Entry"}));
    EXPECT_EQ(remoteEnabled, (QList<bool>{false}));

    // The same user with Grant again only replaces the permission.
    steps = {{"newgroup,newmember", false, "RWE", "OKBtn"}};
    click("cmdNew");
    EXPECT_EQ(rows(), (QStringList{"newgroup,newmember|Grant|R,W,E"}));
    // User ids compare without case.
    steps = {{"newgroup,Ops", false, "R", "OKBtn"}};
    click("cmdNew");
    steps = {{"newgroup,OPS", false, "C", "OKBtn"}};
    click("cmdNew");
    // The second spelling found the first entry: the row keeps "newgroup,Ops" as first typed and
    // its permission goes from R to C.
    EXPECT_EQ(rows(), (QStringList{"newgroup,newmember|Grant|R,W,E", "newgroup,Ops|Grant|C"}));
    // Deleting a QTreeWidgetItem takes it out of its tree, which drops the row without the
    // question that cmdDel asks.
    delete list()->row(1);
    // With Deny it is a second entry.
    steps = {{"newgroup,newmember", true, "P", "OKBtn"}};
    click("cmdNew");
    // An entry is matched by user ID and grant together, so Deny does not overwrite the Grant row
    // of the same user.
    EXPECT_EQ(rows(), (QStringList{"newgroup,newmember|Grant|R,W,E", "newgroup,newmember|Deny|P"}));
    // Cancel changes nothing.
    steps = {{"8,1", false, "R", "CancelBtn"}};
    click("cmdNew");
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(steps.empty());
}

TEST_F(DefaultSubvolumeTest, ApplyAddsAndShowsTheDialogAgainAndCancelKeepsWhatWasApplied) {
    addBastione();
    openBastione();
    // The second step leaves the grant alone, so "8,2" takes over the Grant chosen for "8,1".
    steps = {{"8,1", false, "R", "Button1"},
             {"8,2", std::nullopt, "RW", "Button1"},
             {"8,3", std::nullopt, "", "CancelBtn"}};
    click("cmdNew");
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(rows(), (QStringList{"8,1|Grant|R", "8,2|Grant|R,W"}));
    // Apply ends a showing and the tab opens the next one, so two applies and a cancel make three
    // captions.
    EXPECT_EQ(captions.size(), 3);
    // Apply then OK: both entries.
    steps = {{"9,1", true, "E", "Button1"}, {"9,2", std::nullopt, "", "OKBtn"}};
    click("cmdNew");
    EXPECT_EQ(rows(), (QStringList{"8,1|Grant|R", "8,2|Grant|R,W", "9,1|Deny|E", "9,2|Deny|E"}));
    // A refused entry keeps the dialog open: the next showing is the same dialog.
    steps = {{"abc", false, "R", "OKBtn"}, {"7,7", std::nullopt, "", "OKBtn"}};
    click("cmdNew");
    EXPECT_EQ(rows().last(), "7,7|Grant|R");
}

TEST_F(DefaultSubvolumeTest, ModifyChangesTheSelectedEntry) {
    addBastione({{"8,1", "Grant-R,W"}, {"255,255", "Grant-R,W,E,P,C,O"}});
    openBastione();
    ASSERT_EQ(rows(), (QStringList{"8,1|Grant|R,W", "255,255|Grant|R,W,E,P,C,O"}));

    // Modify without a selection.
    list()->clearSelection();
    click("cmdChg");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].text, "Please select a User ID to edit.");
    EXPECT_TRUE(captions.isEmpty());

    select(0);
    // The owner is left as it is, matching the disabled box checked below; Deny and E replace
    // Grant and R,W in the same row.
    steps = {{std::nullopt, true, "E", "OKBtn"}};
    click("cmdChg");
    EXPECT_EQ(captions.last(), "Modify ACL Entry");
    EXPECT_EQ(ownerEnabled.last(), false);
    EXPECT_EQ(rows(), (QStringList{"8,1|Deny|E", "255,255|Grant|R,W,E,P,C,O"}));

    // A changed user id leaves the old entry with the new grant and permission and appends one.
    select(0);
    steps = {{"9,9", false, "P", "OKBtn"}};
    click("cmdChg");
    EXPECT_EQ(rows(), (QStringList{"8,1|Grant|P", "255,255|Grant|R,W,E,P,C,O", "9,9|Grant|P"}));

    // A double click on a row modifies it as well.
    steps = {{std::nullopt, std::nullopt, "RWEPCO", "OKBtn"}};
    // visualItemRect answers in viewport coordinates, so the mouse events must go to the viewport
    // and not to the list.
    const QRect r = list()->visualItemRect(list()->row(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    // One step was queued, so an empty queue means the dialog ran, and a second showing would have
    // failed as unscripted.
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(captions.last(), "Modify ACL Entry");
    EXPECT_EQ(rows()[1], "255,255|Grant|R,W,E,P,C,O");
}

TEST_F(DefaultSubvolumeTest, DeleteAsksAndRemovesOnlyThatEntry) {
    addBastione({{"8,1", "Grant-R"}, {"8,2", "Deny-W"}, {"8,3", "Grant-E"}});
    openBastione();
    list()->clearSelection();
    click("cmdDel");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please select an ACL entry to delete.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);

    select(1);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is handled.
    ui.answerMessages({MsgResult::no});
    click("cmdDel");
    EXPECT_EQ(rows().size(), 3);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "Confirm");
    EXPECT_EQ(ui.messages[1].text, "Are you sure you want to delete the ACL entry\r\nfor 8,2?");
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::question);
    EXPECT_EQ(ui.messages[1].buttons, zel::MsgButtons::yesNo);
    // Answering No kept the selection, so the second click asks about 8,2 again without a new
    // select.
    ui.answerMessages({MsgResult::yes});
    click("cmdDel");
    EXPECT_EQ(rows(), (QStringList{"8,1|Grant|R", "8,3|Grant|E"}));
}

TEST_F(DefaultSubvolumeTest, RowsCannotBeEditedInPlaceAndHeadersSort) {
    addBastione({{"OPS.*", "Deny-W"}, {"255,255", "Deny-E"}, {"8,1", "Grant-P"}});
    openBastione();
    // The rows start in registry order, which is unsorted in the first and third columns, so the
    // sorts below have something to change.
    ASSERT_EQ(rows(), (QStringList{"OPS.*|Deny|W", "255,255|Deny|E", "8,1|Grant|P"}));
    select(0);
    QTest::keyClick(list(), Qt::Key_F2);
    // F2 is the usual edit key of Qt item views; an in-place editor would appear as a QLineEdit
    // below the list.
    EXPECT_TRUE(list()->findChildren<QLineEdit*>().isEmpty());
    EXPECT_FALSE(list()->row(0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(rows().first(), "OPS.*|Deny|W");

    list()->sortByColumn(0);
    // The ids are ordered as text: "2" comes before "8", and digits come before letters. Arrow 0
    // marks this ascending order, and sorting the same column again turns it round with arrow 1.
    EXPECT_EQ(rows(), (QStringList{"255,255|Deny|E", "8,1|Grant|P", "OPS.*|Deny|W"}));
    EXPECT_EQ(list()->headerArrow(0), 0);
    list()->sortByColumn(0);
    EXPECT_EQ(rows(), (QStringList{"OPS.*|Deny|W", "8,1|Grant|P", "255,255|Deny|E"}));
    EXPECT_EQ(list()->headerArrow(0), 1);
    list()->sortByColumn(1);  // stable: equal grants keep their order
    // OPS.* stays ahead of 255,255 because the descending sort before had left them so; both are
    // Deny and keep that order, with Grant behind them.
    EXPECT_EQ(rows(), (QStringList{"OPS.*|Deny|W", "255,255|Deny|E", "8,1|Grant|P"}));
    list()->sortByColumn(2);
    EXPECT_EQ(rows(), (QStringList{"255,255|Deny|E", "8,1|Grant|P", "OPS.*|Deny|W"}));
    EXPECT_EQ(list()->headerArrow(2), 0);
    // -1 means no arrow: the mark moves to the column sorted last.
    EXPECT_EQ(list()->headerArrow(0), -1);
}

TEST_F(DefaultSubvolumeTest, AListTheSubkeyCannotHoldIsRefusedOnOk) {
    addBastione();
    openBastione();
    // The two entries differ in grant, so the list accepts both. In the subkey the user ID is the
    // value name, and one name cannot hold two values.
    steps = {{"8,1", false, "R", "Button1"}, {"8,1", true, "W", "OKBtn"}};
    click("cmdNew");
    ASSERT_EQ(rows(), (QStringList{"8,1|Grant|R", "8,1|Deny|W"}));
    // Compared after the refusal to show that nothing was written, not even the entries before the
    // duplicate.
    const auto before = snapshot("BASTIONE", "2.0.0", "Security");
    dialog->showTab(zel::TSessionTab::General);
    clickOk();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Duplicate ACL Entry:\r\nThe list holds more than one entry for the User ID 8,1.  "
              "Only one entry per User ID can be stored.  Please delete or change one of them.");
    EXPECT_EQ(currentPage(), "tbsBastioneAcl");
    EXPECT_EQ(focused(), "lvAcl");
    // The later of the two entries is selected, so the delete below works on "8,1|Deny|W" without
    // a select call.
    EXPECT_EQ(list()->selectedRow(), list()->row(1));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snapshot("BASTIONE", "2.0.0", "Security"), before);
    ui.answerMessages({MsgResult::yes});
    click("cmdDel");
    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DefaultSubvolumeTest, WhatTheListShowedIsWhatZelsessionExports) {
    addBastione({{"SECURITY.ADMIN", "Grant-R,W,E,P"},
                 {"255,255", "Grant-R,W,E,P,C,O"},
                 {"OPS.*", "Deny-P"}})
        .setString("SubVolOwner", "255,255");
    openBastione();
    owner()->setEditText(" NewGroup,255 ");
    // Row 2 is OPS.*, which must then be absent from the export.
    select(2);
    ui.answerMessages({MsgResult::yes});
    click("cmdDel");
    steps = {{"newgroup,newmember", false, "RWEPCO", "Button1"},
             {"newgroup,*", true, "P", "OKBtn"}};
    click("cmdNew");
    // After the delete and the two additions the order is SECURITY.ADMIN, 255,255 and the new
    // entries, so row 1 is 255,255 and loses P, C and O.
    select(1);
    steps = {{std::nullopt, std::nullopt, "RWE", "OKBtn"}};
    click("cmdChg");
    list()->sortByColumn(0);
    const QStringList shown = rows();
    // A sorted copy checks the contents independently of the order the list chose. QStringList
    // sorts by character code here, so capitals come before small letters.
    QStringList sorted = shown;
    sorted.sort();
    ASSERT_EQ(sorted, (QStringList{"255,255|Grant|R,W,E", "SECURITY.ADMIN|Grant|R,W,E,P",
                                   "newgroup,*|Deny|P", "newgroup,newmember|Grant|R,W,E,P,C,O"}));
    EXPECT_NE(shown.first(), "SECURITY.ADMIN|Grant|R,W,E,P");  // sorting changed the order
    clickOk();
    ASSERT_TRUE(ui.messages.size() == 1u);  // the delete question
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    const Exported e = exportAcls(dir.file("registry.db"));
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.owner, "newgroup,255");
    QStringList expected;
    // Turns a shown row into the exported form: "255,255|Grant|R,W,E" becomes
    // "255,255|Grant-R,W,E".
    for (const QString& row : shown) {
        const QStringList parts = row.split('|');
        expected << parts[0] + "|" + parts[1] + "-" + parts[2];
    }
    // Compared without sorting, so the stored order has to be the order on screen, including the
    // effect of the header sort.
    EXPECT_EQ(e.acls, expected);

    // An empty list leaves no subkey, and the export has no ACL section.
    openBastione();
    EXPECT_EQ(rows(), shown);
    // Row 0 is deleted until none is left; each delete asks once, so each pass queues one Yes.
    while (list()->rowCount() > 0) {
        select(0);
        ui.answerMessages({MsgResult::yes});
        click("cmdDel");
    }
    owner()->setEditText("");
    clickOk();
    EXPECT_FALSE(hive->keyExists(sessionPath("BASTIONE", "2.0.0", "Security") + "\\DefaultACLs"));
    const Exported empty = exportAcls(dir.file("registry.db"));
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.acls.isEmpty());
    // The field starts out empty, so this holds for a missing value as well as for one stored
    // empty.
    EXPECT_EQ(empty.owner, "");
}
