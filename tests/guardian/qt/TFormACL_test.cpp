/*
 * Drives the ACL entry dialog with simulated clicks and keys and checks what comes back: the
 * result code, the entry and the messages shown. A typical test builds a dialog, calls setupEntry
 * to set the mode, object kind and any existing entry, works the controls, presses OK or Apply and
 * then reads getEntry. The fixture's scripted UI services collect message boxes in a list, so a
 * refused entry is seen there while the result stays at mrNone. The last test renders pictures for
 * a person instead of checking values.
 */
#include "guardian/qt/TFormACL.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "guardian/qt/TZELCombo.h"
#include "platform/qt/ImageLibrary.h"
#include "properties/qt/ModalRunner.h"
#include "support/ScriptedUiServices.h"

using zel::TFormACL;

namespace {

constexpr const char* kNoPermission = "Please select at least one permission.";
constexpr const char* kBadUserId = "Please enter a valid user ID.";

// "R W - - C O": each authority's letter when checked, "-" when not; lower case when disabled.
std::string boxes(const TFormACL& d) {
    std::string out;
    for (int i = 0; i < zel::kAuthorityCount; ++i) {
        const QCheckBox* b = d.authorityBox(i);
        char c = b->isChecked() ? zel::kAuthorityLetters[i] : '-';
        // The test for '-' has to come first: adding 32 to '-' (45) gives 77, so a disabled
        // unchecked box would otherwise read as 'M'.
        if (!b->isEnabled() && c != '-') c = char(c + ('a' - 'A'));
        // Gives a disabled unchecked box a mark of its own, so an authority that does not apply
        // can be told from one that is just not chosen.
        if (!b->isEnabled() && c == '-') c = '.';
        if (i) out += ' ';
        out += c;
    }
    return out;
}

void typeOwner(TFormACL& d, const QString& text) {
    // Keystrokes add to the text already in the box, so the owner that setupEntry filled in has to
    // go first.
    d.cboOwner()->setEditText(QString());
    QTest::keyClicks(d.cboOwner(), text);
}

// Indexes run from 0 (Read) to 5 (Owner). A click toggles, so a box that is already checked would
// be cleared, and a disabled box ignores the click.
void check(TFormACL& d, std::initializer_list<int> authorities) {
    for (int i : authorities) QTest::mouseClick(d.authorityBox(i), Qt::LeftButton);
}

class FormAclTest : public ::testing::Test {
  protected:
    // Keeps the order in which the messages were shown, so comparing the result also checks which
    // one came first.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }
    zeltest::ScriptedUiServices ui;
};

// Looks at the dialog as constructed, before setupEntry has run, so these are the defaults that
// the other tests start from.
TEST_F(FormAclTest, LayoutNamesAndFirstState) {
    TFormACL d;
    EXPECT_EQ(d.objectName(), "FormACL");
    EXPECT_GE(d.width(), 413);
    EXPECT_GE(d.height(), 186);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(d.findChild<QLabel*>("Label12")->text(), "User");
    EXPECT_TRUE(d.RBLocal()->isChecked());
    EXPECT_FALSE(d.RBRemote()->isChecked());
    EXPECT_TRUE(d.RBGrant()->isChecked());
    EXPECT_EQ(d.RBDeny()->text(), "Deny");
    EXPECT_EQ(d.GroupBox1()->title(), " Permissions ");
    EXPECT_EQ(d.cboOwner()->currentText(), "newgroup,newmember");
    QStringList items;
    for (int i = 0; i < d.cboOwner()->count(); ++i) items << d.cboOwner()->itemText(i);
    EXPECT_EQ(items, QStringList({"newgroup,newmember", "newgroup,255", "newgroup,*", "*,*",
                                  "255,255"}));
    EXPECT_TRUE(d.cboOwner()->isEditable());
    const QStringList captions{"Read", "Write", "Execute", "Purge", "Create", "Owner"};
    const char* names[] = {"CBR", "CBW", "CBE", "CBP", "CBC", "CBO"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.authorityBox(i)->objectName(), names[i]);
        EXPECT_EQ(d.authorityBox(i)->text(), captions[i]);
        EXPECT_EQ(d.authorityBox(i)->parentWidget(), d.GroupBox1());
    }
    EXPECT_EQ(d.CBALL()->text(), "ALL");
    EXPECT_EQ(boxes(d), "- - - - - -");
    EXPECT_TRUE(d.OKBtn()->isDefault());
    EXPECT_EQ(d.CancelBtn()->objectName(), "CancelBtn");
    EXPECT_EQ(d.Button1()->text(), "&Apply");
    EXPECT_EQ(TFormACL::kHelpContext, 172);
    // The first control in the tab order is the owner box.
    EXPECT_EQ(d.focusWidget(), d.cboOwner());
    // The two hidden boxes.
    EXPECT_EQ(d.ZELCombo1()->cType(), zel::cctUserId);
    EXPECT_EQ(d.ZELCombo1()->cOnameType(), zel::ONT_Local);
    EXPECT_EQ(d.ZELCombo1()->cOptions(), zel::TZELComboOptions({zel::ccoForceEdit}));
    EXPECT_EQ(d.ZELCombo1()->systemCombo(), d.ComboSystem());
    EXPECT_EQ(d.ZELCombo1()->currentText(), "*,*");
    EXPECT_FALSE(d.ZELCombo1()->browseButton());
    EXPECT_EQ(d.ComboSystem()->cType(), zel::cctNoEntry);
    EXPECT_EQ(d.ComboSystem()->cOptions(), zel::TZELComboOptions({zel::ccoForceEdit}));
    // Children of a window that is not shown report themselves as invisible, so the dialog has to
    // be on screen before the next two checks can prove that these boxes are hidden.
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_FALSE(d.ZELCombo1()->isVisible());
    EXPECT_FALSE(d.ComboSystem()->isVisible());
}

// Follows the six boxes through setupEntry, ALL on and ALL off. For kind 8 the first four boxes
// are cleared and disabled, leaving C and O; ALL checks and locks those two, and switching ALL off
// unchecks and frees them while the first four stay disabled.
TEST_F(FormAclTest, ObjectKindsTakeAwayTheAuthoritiesThatDoNotApply) {
    struct Case {
        int16_t kind;
        const char* shown;       // after setupEntry, with every box checked before
        const char* withAll;     // after checking ALL
        const char* withoutAll;  // after unchecking it again
    } cases[] = {
        {6, "R W . P C O", "r w . p c o", "- - . - - -"},
        {8, ". . . . C O", ". . . . c o", ". . . . - -"},
        {9, ". . E . . O", ". . e . . o", ". . - . . -"},
        {10, ". . E . . O", ". . e . . o", ". . - . . -"},
        {4, "R W . . . O", "r w . . . o", "- - . . . -"},
        {2, "R W E P C O", "r w e p c o", "- - - - - -"},
    };
    for (const Case& c : cases) {
        TFormACL d;
        // Checks every box before setupEntry, so the test shows that the checks on authorities
        // outside the kind are removed, while an empty permission text leaves the others as they
        // were.
        check(d, {0, 1, 2, 3, 4, 5});
        d.setupEntry(true, 1, "", c.kind, "", "", "");
        EXPECT_EQ(boxes(d), c.shown) << c.kind;
        d.CBALL()->click();
        EXPECT_EQ(boxes(d), c.withAll) << c.kind;
        d.CBALL()->click();
        EXPECT_EQ(boxes(d), c.withoutAll) << c.kind;
        // The dialog must agree with the shared rule for the kind, not just with the table above;
        // both sets are turned into letters so that they can be compared.
        const auto marks = d.notApplicable();
        EXPECT_EQ(zel::authorityLetters(marks),
                  zel::authorityLetters(zel::notApplicableAuthorities(c.kind)));
    }
}

// The mode follows from the arguments: empty permission, access and owner texts give an Add
// caption, with the template wording when the first argument is true, and filled ones give Modify.
TEST_F(FormAclTest, CaptionsOfTheThreeModes) {
    TFormACL add;
    add.setupEntry(false, 0, "\\SYS", 3, "", "", "");
    EXPECT_EQ(add.windowTitle(), "Add ACL Entry");
    EXPECT_EQ(add.cboOwner()->count(), 0);  // the hidden box offers no user ids here
    EXPECT_EQ(add.cboOwner()->currentText(), "");
    EXPECT_EQ(add.systemName(), "\\SYS");
    EXPECT_EQ(add.ZELCombo1()->systemName(), "\\SYS");
    EXPECT_TRUE(add.cboOwner()->isEnabled());

    TFormACL templ;
    templ.setupEntry(true, 1, "", 2, "", "", "");
    EXPECT_EQ(templ.windowTitle(), "Add Template ACL Entry");
    EXPECT_EQ(templ.cboOwner()->count(), 5);
    EXPECT_EQ(templ.value(), 1);
    EXPECT_TRUE(templ.templateMode());

    TFormACL modify;
    // Modifying locks whom the entry is for: the owner box, the look-up button and the Local and
    // Remote buttons are disabled, so an edit cannot turn the entry into one for somebody else.
    modify.setupEntry(true, 1, "", 2, "R,W", "Grant", "newgroup,255");
    EXPECT_EQ(modify.windowTitle(), "Modify ACL Entry");
    EXPECT_EQ(modify.cboOwner()->currentText(), "newgroup,255");
    EXPECT_FALSE(modify.cboOwner()->isEnabled());
    EXPECT_FALSE(modify.SpeedButton2()->isEnabled());
    EXPECT_FALSE(modify.RBLocal()->isEnabled());
    EXPECT_FALSE(modify.RBRemote()->isEnabled());
    EXPECT_TRUE(modify.RBLocal()->isChecked());
    EXPECT_TRUE(modify.RBGrant()->isChecked());
    EXPECT_EQ(boxes(modify), "R W - - - -");
    EXPECT_FALSE(modify.CBALL()->isChecked());
}

// Takes an entry apart and puts it together again. The leading "\*." selects Remote and is left
// out of the owner box, which shows 008,010; getEntry puts it back in front. The lower-case "c,o"
// is understood and comes back as "C,O".
TEST_F(FormAclTest, ModifyOfARemoteDenyEntry) {
    TFormACL d;
    d.setupEntry(true, 1, "", 2, "c,o", "Deny", "\\*.008,010");
    EXPECT_TRUE(d.RBRemote()->isChecked());
    EXPECT_TRUE(d.RBDeny()->isChecked());
    EXPECT_EQ(d.cboOwner()->currentText(), "008,010");
    EXPECT_FALSE(d.cboOwner()->isEnabled());
    EXPECT_EQ(boxes(d), "- - - - C O");
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    EXPECT_EQ(d.result(), TFormACL::mrOk);
    EXPECT_EQ(d.getEntry(), (zel::TAclEntry{"\\*.008,010", "Deny", "C,O"}));
    EXPECT_TRUE(ui.messages.empty());
}

// A permission text with all six letters is shown as ALL, which checks the single boxes and locks
// them. Switching ALL off clears them instead of going back to the separate letters.
TEST_F(FormAclTest, ModifyWithEveryAuthorityChecksAll) {
    TFormACL d;
    d.setupEntry(true, 1, "", 2, "R,W,E,P,C,O", "Grant", "newgroup,newmember");
    EXPECT_TRUE(d.CBALL()->isChecked());
    EXPECT_EQ(boxes(d), "r w e p c o");
    d.CBALL()->click();
    EXPECT_EQ(boxes(d), "- - - - - -");
}

// Kind 8 leaves C and O, so the other four letters of the given text are dropped, also from the
// entry read back. ALL stays off although the text named every authority.
TEST_F(FormAclTest, ModifyNeverChecksAnAuthorityThatDoesNotApply) {
    TFormACL d;
    d.setupEntry(false, 0, "", 8, "R,W,E,P,C,O", "Grant", "8,10");
    EXPECT_EQ(boxes(d), ". . . . C O");
    EXPECT_FALSE(d.CBALL()->isChecked());
    EXPECT_EQ(d.getEntry().permission, "C,O");
}

// Group and member numbers go up to 255 here, so 255,255 passes and 256,1 does not. After
// "newgroup" any of the member texts tried is taken, even xyz, but the comma part cannot be
// missing.
TEST_F(FormAclTest, TemplateModeUserIds) {
    struct Case {
        const char* owner;
        bool accepted;
    } cases[] = {
        {"newgroup,newmember", true}, {"newgroup,*", true}, {"newgroup,xyz", true},
        {"*,*", true},                {"255,255", true},    {"256,1", false},
        {"abc,1", false},             {"newgroup", false},  {"8,10", true},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh dialog, because an accepted OK leaves mrOk in the result.
        TFormACL d;
        d.setupEntry(true, 1, "", 2, "", "", "");
        typeOwner(d, c.owner);
        // With a permission chosen, the user ID is the one thing left that can be refused.
        check(d, {0});
        // The message list belongs to the fixture and outlives the dialog of one row; without this
        // the count of one below would include earlier rows.
        ui.messages.clear();
        QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
        EXPECT_EQ(d.result(), c.accepted ? TFormACL::mrOk : TFormACL::mrNone) << c.owner;
        if (c.accepted) {
            EXPECT_TRUE(ui.messages.empty()) << c.owner;
        } else {
            ASSERT_EQ(ui.messages.size(), 1u) << c.owner;
            EXPECT_EQ(ui.messages[0].text, kBadUserId);
            EXPECT_EQ(ui.messages[0].caption, "Error");
            EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
            EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
        }
    }
}

// Leaves the owner box untouched, which shows that the text offered first in template mode is
// accepted as it stands.
TEST_F(FormAclTest, TemplateEntryReadAndWrite) {
    TFormACL d;
    d.setupEntry(true, 1, "", 2, "", "", "");
    check(d, {0, 1});
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    EXPECT_EQ(d.result(), TFormACL::mrOk);
    EXPECT_EQ(d.getEntry(), (zel::TAclEntry{"newgroup,newmember", "Grant", "R,W"}));
}

// The typed " 8,10 " loses its blanks, is padded to three digits a part and gets the remote
// prefix, giving \*.008,010. Owner is clicked before Execute, yet the result is "E,O": the letters
// follow the order of the boxes, not of the clicks.
TEST_F(FormAclTest, RemoteEntryInNormalForm) {
    TFormACL d;
    d.setupEntry(false, 0, "", 3, "", "", "");
    typeOwner(d, " 8,10 ");
    QTest::mouseClick(d.RBRemote(), Qt::LeftButton);
    QTest::mouseClick(d.RBDeny(), Qt::LeftButton);
    check(d, {5, 2});
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    // The streamed messages[0] is evaluated only when the assertion fails, which is when the list
    // has at least one element.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(d.getEntry(), (zel::TAclEntry{"\\*.008,010", "Deny", "E,O"}));
}

// The two checks do not stop at the first failure: both messages come from one click, the
// permission first and the user ID second.
TEST_F(FormAclTest, OneOkShowsBothMessagesAndKeepsTheDialogOpen) {
    TFormACL d;
    d.setupEntry(true, 1, "", 2, "", "", "");
    d.show();
    typeOwner(d, "abc");
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    EXPECT_EQ(texts(), (std::vector<std::string>{kNoPermission, kBadUserId}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), TFormACL::mrNone);
    // Apply runs the same check.
    ui.messages.clear();
    QTest::mouseClick(d.Button1(), Qt::LeftButton);
    EXPECT_EQ(texts(), (std::vector<std::string>{kNoPermission, kBadUserId}));
    EXPECT_TRUE(d.isVisible());
    // Only the permission missing.
    ui.messages.clear();
    typeOwner(d, "1,2");
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    EXPECT_EQ(texts(), (std::vector<std::string>{kNoPermission}));
}

// Plays the caller's side of Apply: mrIgnore means take the entry and run the same dialog object
// again, and any other result ends the loop.
TEST_F(FormAclTest, ApplyShowsAgainWithTheSameStateUntilOkOrCancel) {
    struct RunnerGuard {
        // The runner is global and its lambda refers to locals of this test, so it has to be
        // removed on every way out, including an exception.
        ~RunnerGuard() { zel::SetModalRunner(nullptr); }
    } guard;
    TFormACL d;
    d.RBLocal()->setChecked(true);
    // Set by the host before setupEntry; the last line of the test checks that neither setupEntry
    // nor the repeated showings enable the button again.
    d.RBRemote()->setEnabled(false);
    d.setupEntry(true, 1, "", 2, "", "", "");
    // The user: Read, Apply; then also Write and another owner, Apply; then Cancel.
    std::vector<std::function<void()>> steps = {
        [&] {
            check(d, {0});
            QTest::mouseClick(d.Button1(), Qt::LeftButton);
        },
        [&] {
            EXPECT_TRUE(d.authorityBox(0)->isChecked());  // kept from the first showing
            check(d, {1});
            typeOwner(d, "newgroup,*");
            QTest::mouseClick(d.Button1(), Qt::LeftButton);
        },
        [&] { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    size_t step = 0;
    zel::SetModalRunner([&](QDialog& dialog) {
        // The previous showing left mrIgnore behind, which would be returned again if a step did
        // not close the dialog.
        dialog.setResult(TFormACL::mrNone);
        dialog.show();
        // Each showing uses up one step. A fourth showing makes at() throw, so a dialog that keeps
        // returning mrIgnore fails the test instead of looping forever.
        steps.at(step++)();
        return dialog.result();
    });
    std::vector<zel::TAclEntry> taken;
    int result;
    while ((result = zel::RunModal(d)) == TFormACL::mrIgnore) taken.push_back(d.getEntry());
    EXPECT_EQ(result, TFormACL::mrCancel);
    EXPECT_EQ(step, 3u);
    // The second entry has R as well as W although the second step clicked just Write, since the
    // check on Read survived the first Apply.
    EXPECT_EQ(taken, (std::vector<zel::TAclEntry>{{"newgroup,newmember", "Grant", "R"},
                                                  {"newgroup,*", "Grant", "R,W"}}));
    EXPECT_FALSE(d.RBRemote()->isEnabled());
}

// No permission is chosen here, so the empty message list shows that Cancel skips the checks made
// by OK and Apply.
TEST_F(FormAclTest, CancelButtonClosesWithCancel) {
    TFormACL d;
    d.show();
    QTest::mouseClick(d.CancelBtn(), Qt::LeftButton);
    EXPECT_EQ(d.result(), TFormACL::mrCancel);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FormAclTest, LookUpButtonSaysTheFeatureIsNotAvailable) {
    TFormACL d;
    d.show();
    QTest::mouseClick(d.SpeedButton2(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Feature Not Available");
    EXPECT_EQ(ui.messages[0].text, "Sorry, the user look up feature is not available.");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::information);
    EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
}

}  // namespace

namespace {

// The dialog with a title bar drawn by the style above it: offscreen there is no window manager
// to draw the caption, and the caption is what tells the three modes apart.
QImage withCaption(QWidget& w) {
    QStyleOptionTitleBar bar;
    bar.initFrom(&w);
    bar.text = w.windowTitle();
    bar.titleBarFlags = Qt::Dialog | Qt::WindowTitleHint;
    bar.titleBarState = Qt::WindowActive;
    // initFrom copies the widget's own state, which need not be active offscreen, so the flag is
    // set by hand to match titleBarState.
    bar.state |= QStyle::State_Active;
    bar.subControls = QStyle::SC_TitleBarLabel;
    // The style decides the height of the bar; the picture is made taller by the same amount, and
    // the dialog is drawn below it at y = h.
    const int h = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &w) + 4;
    bar.rect = QRect(0, 0, w.width(), h);
    QImage out(w.width(), h + w.height(), QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    w.style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &p, &w);
    p.drawPixmap(0, h, w.grab());
    return out;
}

// The ACL entry dialog in its three captions, for a person to look at. Runs only when
// ZEL_SCREENSHOT_DIR names a folder.
TEST_F(FormAclTest, Screenshots) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    // Loaded before any dialog is built, so that the bitmaps are there when the controls are
    // drawn.
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    auto shoot = [&](TFormACL& d, const QString& name) {
        d.show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(withCaption(d).save(out + "/" + name + ".png"));
    };
    {
        TFormACL d;
        d.RBLocal()->setChecked(true);
        d.RBRemote()->setEnabled(false);
        d.setupEntry(true, 1, "", 2, "", "", "");
        check(d, {0, 1});
        shoot(d, "acl_entry_add_template");
    }
    {
        TFormACL d;
        d.setupEntry(false, 0, "\\PROD", 6, "", "", "");
        typeOwner(d, "8,10");
        d.RBRemote()->setChecked(true);
        // Kind 6 takes away just box 2, so the boxes for Read and Purge still accept clicks.
        check(d, {0, 3});
        shoot(d, "acl_entry_add_process");
    }
    {
        TFormACL d;
        d.RBRemote()->setEnabled(false);
        // All six letters are given, so this picture shows ALL checked with the single boxes
        // locked, next to the fixed owner.
        d.setupEntry(true, 1, "", 2, "R,W,E,P,C,O", "Deny", "newgroup,255");
        shoot(d, "acl_entry_modify_template");
    }
    {
        TFormACL d;
        // C and O are what kind 8 leaves, and the prefix in the owner selects Remote.
        d.setupEntry(false, 0, "\\PROD", 8, "C,O", "Deny", "\\*.008,010");
        shoot(d, "acl_entry_modify_objecttype");
    }
}

}  // namespace
