/*
 * Exercises the combo box that checks its text against a type, offers a menu for that type and can
 * browse for a value. Setting the type decides the menu, the limits, the browse icon and the rule
 * used by validate. With ccoForceEdit that rule also runs when the focus leaves, and a bad text
 * brings up a message and pulls the focus back. Browsing goes through the host's handlers: a
 * log-on question first, then the request, after which the box cuts the answer down to the part
 * its type needs. The focus tests need a shown, active window, while the menu and limit tests work
 * without one.
 */
#include "guardian/qt/TZELCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/qt/ImageLibrary.h"
#include "store/StringUtils.h"
#include "support/ScriptedUiServices.h"

using namespace zel;

namespace {

constexpr const char* kNotLoggedOn = "Browsing only allowed while logged on.";

// Reads the menu without opening it. Captions come back as the menu holds them, so an item "A&B"
// appears as "A&&B".
QStringList menuCaptions(const TZELCombo& box) {
    QStringList out;
    for (QAction* a : box.popupMenu()->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
}

// Matches the stored caption exactly, doubled "&" included, and gives null when there is no such
// entry.
QAction* menuAction(const TZELCombo& box, const QString& caption) {
    for (QAction* a : box.popupMenu()->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

// Reads the drop-down list, which is separate from the text in the edit field: one can be emptied
// while the other stays.
QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// A window as a host builds one: the box, another field, an OK and a "CancelBtn" button.
class ComboWindow : public QDialog {
  public:
    ComboWindow() {
        auto* row = new QHBoxLayout(this);
        box = new TZELCombo(this);
        box->setObjectName("cboTest");
        other = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        cancel = new QPushButton("Cancel", this);
        // Of the two buttons just this one gets a name. The tests expect the box to skip its check
        // when the focus goes here, but to make it when the focus goes to OK.
        cancel->setObjectName("CancelBtn");
        row->addWidget(box);
        row->addSpacing(30);  // room for the browse button
        row->addWidget(other);
        row->addWidget(ok);
        row->addWidget(cancel);
    }
    TZELCombo* box;
    QLineEdit* other;
    QPushButton* ok;
    QPushButton* cancel;
};

class ZELComboTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The browse-button test compares icons with bitmaps from this library. A failed load ends
        // the test here, before its body runs.
        ASSERT_TRUE(ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll")));
        // US English puts the month first, as the date test needs: there 12/24/2026 is a date and
        // 13/45/2026 is not.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // A widget has the focus only inside the active window, so the order matters: show, activate,
    // wait, and then focus the box.
    void showWindow() {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.box->setFocus();
        ASSERT_TRUE(w.box->hasFocus());
    }
    // Replaces the text. Keystrokes alone would add to what an earlier step left, turning "YES"
    // and "y" into one longer text.
    void type(const QString& text) {
        w.box->setEditText(QString());
        QTest::keyClicks(w.box, text);
    }

    // Declared before the window, so it is built first and destroyed last; a message raised while
    // the window is being taken down still finds it.
    zeltest::ScriptedUiServices ui;
    ComboWindow w;
};

// A box made in code starts with zero limits and no options. fromDesigner then applies a second
// set of defaults, an upper limit of 32767 and ccoForceEdit, so the two ways of making a box
// behave differently.
TEST_F(ZELComboTest, NewBoxAndDesignerDefaults) {
    TZELCombo box;
    EXPECT_EQ(box.cType(), cctNoEntry);
    EXPECT_EQ(box.cOnameType(), ONT_NetworkSpecific);
    EXPECT_EQ(box.cULimit(), 0);
    EXPECT_EQ(box.cLLimit(), 0);
    EXPECT_EQ(box.cOptions(), TZELComboOptions());
    EXPECT_FALSE(box.showButton());
    EXPECT_TRUE(box.isEditable());
    box.fromDesigner();
    EXPECT_EQ(box.cULimit(), 32767);
    EXPECT_EQ(box.cOptions(), TZELComboOptions({ccoForceEdit}));
}

// For cctEnum the host's list is the source of the menu, so the items have to be added before the
// type is set and Clear must leave them alone.
TEST_F(ZELComboTest, EnumKeepsItsListAsMenuAndClearEmptiesOnlyTheText) {
    TZELCombo& box = *w.box;
    box.addItems({"LOW (less checking)", "HIGH"});
    box.setCType(cctEnum);
    EXPECT_EQ(items(box), QStringList({"LOW (less checking)", "HIGH"}));
    EXPECT_EQ(menuCaptions(box), QStringList({"LOW (less checking)", "HIGH", "-", "Clear"}));
    int changes = 0;
    QObject::connect(&box, &TZELCombo::Change, [&] { ++changes; });
    menuAction(box, "LOW (less checking)")->trigger();
    // The text is cut at the opening parenthesis and keeps the blank before it, so "LOW (less
    // checking)" becomes "LOW " with four characters.
    EXPECT_EQ(box.currentText(), "LOW ");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(box.validate(false));  // the remark is left out on both sides
    menuAction(box, "Clear")->trigger();
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(items(box).size(), 2);
    // One change for the chosen item and one for Clear: emptying the text is reported to the host
    // like any other choice.
    EXPECT_EQ(changes, 2);
    // Any other type empties the list.
    box.setCType(cctYorN);
    EXPECT_TRUE(items(box).isEmpty());
}

TEST_F(ZELComboTest, YesNoMenuChoosesAndClearEmpties) {
    TZELCombo& box = *w.box;
    box.setCType(cctYorN);
    EXPECT_EQ(menuCaptions(box), QStringList({"Y", "N", "-", "Clear"}));
    menuAction(box, "N")->trigger();
    EXPECT_EQ(box.currentText(), "N");
    // Unlike with cctEnum, Clear here empties the list too; the added item is there to show it.
    box.addItem("kept?");
    menuAction(box, "Clear")->trigger();
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(box.count(), 0);
    // Case does not matter, and an empty text counts as valid.
    for (const char* ok : {"y", "Y", "N", ""}) {
        box.setEditText(ok);
        EXPECT_TRUE(box.validate(false)) << ok;
    }
    box.setEditText("YES");
    EXPECT_FALSE(box.validate(true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Expecting Y or N.  Found YES");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
    // "Clear" is a command, never a value.
    box.setEditText("Clear");
    EXPECT_FALSE(box.validate(false));
}

// Clear is left out for cctAudit, and also for a box that cannot be edited, where cctYorN shrinks
// to its two values.
TEST_F(ZELComboTest, MenusWithoutClearAndOfAPickList) {
    TZELCombo& box = *w.box;
    box.setCType(cctAudit);
    EXPECT_EQ(menuCaptions(box), QStringList({"ALL", "LOCAL", "REMOTE", "NONE"}));
    box.setEditable(false);
    box.setCType(cctYorN);
    EXPECT_EQ(menuCaptions(box), QStringList({"Y", "N"}));
    // cctRO: the host decides whether "*" is a value.
    box.setEditable(true);
    box.setCType(cctRO);
    EXPECT_EQ(menuCaptions(box), QStringList({"N", "Y", "*", "-", "Clear"}));
    EXPECT_FALSE(menuAction(box, "*")->isEnabled());
    box.OnZEL = [](bool& zel) { zel = true; };
    // The type is set again so that the menu is built with the handler in place; "*" is then
    // enabled and moves from the third place to the first.
    box.setCType(cctRO);
    EXPECT_EQ(menuCaptions(box), QStringList({"*", "N", "Y", "-", "Clear"}));
    EXPECT_TRUE(menuAction(box, "*")->isEnabled());
    // An "&" in an item is shown, never a hot key.
    box.addItem("A&B");
    box.setCType(cctEnum);
    // Qt reads a single "&" in a menu caption as the mark of a shortcut letter. Doubling it shows
    // one "&", and choosing the item has to undo the doubling.
    EXPECT_EQ(menuCaptions(box).first(), "A&&B");
    menuAction(box, "A&&B")->trigger();
    EXPECT_EQ(box.currentText(), "A&B");
}

// Setting a type overwrites limits set earlier: 99 and 5 become 15 and -1 for cctCpu. A host that
// wants its own limits has to set them after the type, as the cctString part does.
TEST_F(ZELComboTest, TypesSetTheirLimits) {
    TZELCombo& box = *w.box;
    box.setCULimit(99);
    box.setCLLimit(5);
    box.setCType(cctCpu);
    EXPECT_EQ(box.cULimit(), 15);
    EXPECT_EQ(box.cLLimit(), -1);
    box.setCType(cctPri);
    EXPECT_EQ(box.cULimit(), 255);
    // One value on each side of the rule for cctPri: 0 is refused, and 255, the upper limit
    // itself, is accepted.
    box.setEditText("0");
    EXPECT_FALSE(box.validate(false));
    box.setEditText("255");
    EXPECT_TRUE(box.validate(false));
    box.setCType(cctString);
    box.setCLLimit(2);
    box.setCULimit(4);
    // Five characters against an upper limit of 4. For cctString the limits count the length of
    // the text, not its value.
    box.setEditText("abcde");
    EXPECT_FALSE(box.validate(true));
    EXPECT_EQ(ui.messages.back().text, "Expecting Text - From 2 to 4 long.  Found abcde");
}

TEST_F(ZELComboTest, RightClickOpensTheOwnMenuAtThePointer) {
    showWindow();
    w.box->setCType(cctYorN);
    const QPoint at(12, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.box->mapToGlobal(at));
    // Sent to the inner line edit because that is the widget under the pointer on a real right
    // click, and the one with a standard menu of its own to suppress.
    QApplication::sendEvent(w.box->lineEdit(), &event);
    QMenu* menu = w.box->popupMenu();
    EXPECT_TRUE(menu->isVisible());
    // Y, N, the separator and Clear.
    EXPECT_EQ(menuCaptions(*w.box).size(), 4);
    menu->hide();
    // Nothing else popped up: the editor's own menu is not shown.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ZELComboTest, LeavingWithAnInvalidTextKeepsTheFocus) {
    w.box->setCType(cctYorN);
    w.box->setCOptions({ccoForceEdit});
    int exits = 0;
    // Counts the exit event, which must wait until the focus has really gone: refused attempts
    // leave it at 0 and the valid "y" brings it to 1.
    w.box->OnExit = [&] { ++exits; };
    showWindow();
    type("YES");
    QTest::mouseClick(w.other, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Expecting Y or N.  Found YES");
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.box->currentText(), "YES");  // the text is kept
    EXPECT_EQ(exits, 0);
    // Tab away: the same.
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(w.box->hasFocus());
    // A valid text lets the focus go and raises the exit event.
    type("y");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(exits, 1);
}

// Qt hands the focus to a button on the mouse press, before the click is complete. The box takes
// the focus back at that point, so clicked is not raised and an OK handler does not run with a bad
// value.
TEST_F(ZELComboTest, AClickOnOkCannotGetPastAnInvalidBox) {
    w.box->setCType(cctYorN);
    w.box->setCOptions({ccoForceEdit});
    int clicks = 0;
    QObject::connect(w.ok, &QPushButton::clicked, [&] { ++clicks; });
    showWindow();
    type("YES");
    QTest::mouseClick(w.ok, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(clicks, 0);
    type("N");
    QTest::mouseClick(w.ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A user must be able to give up with a bad text in the box. When the focus goes to Cancel there
// is no message, and no exit event either, unlike an ordinary valid exit.
TEST_F(ZELComboTest, NoCheckWhenCancelTakesTheFocus) {
    w.box->setCType(cctYorN);
    w.box->setCOptions({ccoForceEdit});
    int exits = 0;
    w.box->OnExit = [&] { ++exits; };
    showWindow();
    type("maybe");
    QTest::mouseClick(w.cancel, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(w.cancel->hasFocus());
    EXPECT_EQ(exits, 0);
}

// Same type and same kind of bad text as above, but the check on leaving has to be asked for
// through ccoForceEdit.
TEST_F(ZELComboTest, WithoutForceEditTheFocusLeavesAnyText) {
    w.box->setCType(cctYorN);
    showWindow();
    type("maybe");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(w.other->hasFocus());
}

TEST_F(ZELComboTest, UserIdAndDateBoxes) {
    w.box->setCType(cctUserId);
    w.box->setCOptions({ccoForceEdit});
    w.box->setCOnameType(ONT_Local);
    showWindow();
    // No OnValidID: any text.
    type("anything");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty());
    // With the host's check.
    std::vector<std::pair<std::string, int>> asked;
    // The handler answers 0 for a valid name and another value for an invalid one. It is called
    // with the typed text and a type number, checked below as 5 for a box with ONT_Local.
    w.box->OnValidID = [&](const std::string& name, tUserType type) {
        asked.emplace_back(name, type);
        return IsValidUserId(name) ? 0 : 1;
    };
    // The click before moved the focus away, and without the focus there would be no leaving to
    // check.
    w.box->setFocus();
    type("300,1");
    QTest::mouseClick(w.other, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Expecting a User Id, Must be local.  Found 300,1");
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(asked.back(), (std::pair<std::string, int>{"300,1", 5}));
    type("8,10");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1u);

    // Changing the type keeps ccoForceEdit, so the date below is checked on leaving without
    // setting the options again.
    w.box->setCType(cctDate);
    w.box->setFocus();
    type("12/24/2026");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(w.other->hasFocus());
    w.box->setFocus();
    type("13/45/2026");
    QTest::mouseClick(w.other, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Expecting a valid date.  Found 13/45/2026");
    EXPECT_TRUE(w.box->hasFocus());
    // The word none is accepted by a date box as well as a date, so the message count stays at 2.
    type("none");
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ZELComboTest, BrowseButtonFollowsTheBox) {
    w.box->setCType(cctUserId);
    w.box->setShowButton(true);
    showWindow();
    QToolButton* button = w.box->browseButton();
    ASSERT_TRUE(button);
    // The button is a sibling of the box, not its child. Both geometries are therefore in window
    // coordinates, but Qt does not pass the box's moves, enabling or hiding on to it, so the box
    // has to do that itself.
    EXPECT_EQ(button->parentWidget(), &w);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), "Browse");
    // right() is the last pixel inside the box, so one more is the first free pixel: a box at x 10
    // and 100 wide has right() 109, and the button starts at 110. It is a square with the height
    // of the box.
    EXPECT_EQ(button->geometry(), QRect(w.box->geometry().right() + 1, w.box->y(),
                                        w.box->height(), w.box->height()));
    // Icons cannot be compared directly, so both are rendered at 16 by 16 and compared as images.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
              QIcon(ImageLibrary::instance().bitmap("IDB_16_BROWSE_USER")).pixmap(16, 16).toImage());
    w.box->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    w.box->setEnabled(true);
    w.box->hide();
    EXPECT_FALSE(button->isVisible());
    w.box->show();
    EXPECT_TRUE(button->isVisible());
    w.box->setCType(cctVolume);
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
              QIcon(ImageLibrary::instance().bitmap("IDB_16_BROWSE_NSKFILE")).pixmap(16, 16).toImage());
    // This type hides the button but keeps it; setShowButton(false) below removes it, and
    // browseButton then gives null.
    w.box->setCType(cctNone);
    EXPECT_FALSE(button->isVisible());
    w.box->setShowButton(false);
    EXPECT_FALSE(w.box->browseButton());
}

// No OnLoggedOn handler is assigned, and the box takes that as not logged on.
TEST_F(ZELComboTest, BrowsingIsRefusedWhileNotLoggedOn) {
    w.box->setCType(cctUserId);
    w.box->setShowButton(true);
    int browses = 0, pre = 0, post = 0;
    w.box->OnBrowse = [&](QComboBox&, tBrowseType, bool, int, const QString&, tONameType,
                          const QString&) { ++browses; };
    w.box->OnPreDC = [&](QObject*) { ++pre; };
    w.box->OnPostDC = [&](QObject*) { ++post; };
    showWindow();
    QTest::mouseClick(w.box->browseButton(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNotLoggedOn);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
    EXPECT_EQ(browses, 0);
    // OnPreDC is raised ahead of the log-on question, so it comes even for a refused request,
    // while OnPostDC follows only when browsing went on. A host cannot count on the two coming in
    // pairs.
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(post, 0);
    EXPECT_TRUE(w.box->hasFocus());  // the button takes no focus
    // A double click browses too.
    QTest::mouseDClick(w.box->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 2u);
    // ... and the browse commands of a menu.
    w.box->setCType(cctUserAndId);
    for (const char* command : {"Browse User...", "Browse User Id ..."}) {
        menuAction(*w.box, command)->trigger();
        EXPECT_EQ(ui.messages.back().text, kNotLoggedOn) << command;
    }
    EXPECT_EQ(browses, 0);
    // With ccoNoBrowse nothing happens and no event is raised.
    w.box->setCOptions({ccoNoBrowse});
    QTest::mouseDClick(w.box->lineEdit(), Qt::LeftButton);
    // One message from the button, one from the double click and two from the menu commands make
    // four; the double click with ccoNoBrowse adds none.
    EXPECT_EQ(ui.messages.size(), 4u);
    // Just the button and the first double click count here: the two menu commands asked about the
    // log-on without raising OnPreDC.
    EXPECT_EQ(pre, 2);
}

// The handler writes the whole answer into the box, and the box then keeps the part its type
// needs. From "100,25" cctMemberId keeps 25 and cctGroupId keeps 100; from "\PROD.$DATA" cctNode
// keeps what stands before the dot.
TEST_F(ZELComboTest, BrowseDispatchAndTheAnswersCut) {
    struct Request {
        tBrowseType bt;
        bool byName;
        int ot;
        QString what;
        tONameType scope;
        QString syst;
    };
    std::vector<Request> requests;
    QString answer = "100,25";
    int post = 0;
    // Answers through the reference; without this handler the requests would be refused.
    w.box->OnLoggedOn = [](bool& lo) { lo = true; };
    w.box->OnPostDC = [&](QObject*) { ++post; };
    w.box->OnBrowse = [&](QComboBox& cb, tBrowseType bt, bool byName, int ot, const QString& what,
                          tONameType scope, const QString& syst) {
        requests.push_back({bt, byName, ot, what, scope, syst});
        cb.setEditText(answer);
    };
    w.box->setSystemName("\\PROD");
    w.box->setCType(cctMemberId);
    w.box->browse();
    EXPECT_EQ(w.box->currentText(), "25");
    w.box->setCType(cctGroupId);
    w.box->browse();
    EXPECT_EQ(w.box->currentText(), "100");
    answer = "\\PROD.$DATA";
    w.box->setCType(cctNode);
    w.box->setCOnameType(ONT_AnyNetwork);
    w.box->browse();
    EXPECT_EQ(w.box->currentText(), "\\PROD");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].bt, btUser);
    EXPECT_FALSE(requests[0].byName);
    EXPECT_EQ(requests[1].bt, btGroup);
    EXPECT_EQ(requests[2].bt, btGuardianObject);
    EXPECT_EQ(requests[2].ot, 0);
    EXPECT_EQ(requests[2].what, "System Name");
    EXPECT_EQ(requests[2].scope, ONT_AnyNetwork);
    EXPECT_EQ(requests[2].syst, "\\PROD");
    EXPECT_EQ(post, 3);
    // A type without a request opens its menu at the box's point 10, 10.
    showWindow();
    w.box->setCType(cctYorN);
    w.box->browse();
    EXPECT_TRUE(w.box->popupMenu()->isVisible());
    EXPECT_EQ(w.box->popupMenu()->pos(), w.box->mapToGlobal(QPoint(10, 10)));
    w.box->popupMenu()->hide();
    EXPECT_EQ(requests.size(), 3u);
    // Opening the menu makes no request but still ends with OnPostDC, so this count goes to 4
    // while the requests stay at 3.
    EXPECT_EQ(post, 4);
    // An assigned double-click handler replaces browsing.
    int doubles = 0;
    w.box->OnDblClick = [&] { ++doubles; };
    w.box->setCType(cctUserId);
    QTest::mouseDClick(w.box->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(requests.size(), 3u);
}

}  // namespace

namespace {

// A user-id box with its browse button and a Y/N box with its menu open, for a person to look
// at. Runs only when ZEL_SCREENSHOT_DIR names a folder.
TEST_F(ZELComboTest, Screenshot) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    w.box->setCType(cctUserId);
    w.box->setShowButton(true);
    w.box->setEditText("8,10");
    w.box->setMinimumWidth(140);
    auto* yn = new TZELCombo(&w);
    yn->setCType(cctYorN);
    yn->setEditText("Y");
    w.layout()->addWidget(yn);
    w.ok->hide();
    w.cancel->hide();
    w.resize(420, w.sizeHint().height());
    showWindow();
    // Opens the menu just below the box, so that it does not cover the value Y.
    yn->showMenu(QPoint(10, yn->height()));
    QCoreApplication::processEvents();
    QMenu* menu = yn->popupMenu();
    // An open menu is a window of its own and is missing from w.grab(). Its screen position is
    // turned into window coordinates so that it can be painted over the picture at the right
    // place.
    const QPoint at = w.mapFromGlobal(menu->pos());
    // The menu may reach past the window, so the picture takes the larger extent: a menu at x 350
    // that is 100 wide needs 450 pixels although the window has 420.
    QImage shot(std::max(w.width(), at.x() + menu->width()),
                std::max(w.height(), at.y() + menu->height()), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawPixmap(0, 0, w.grab());
    p.drawPixmap(at, menu->grab());
    // Ends the painting so that the image is complete before it is saved.
    p.end();
    EXPECT_TRUE(shot.save(out + "/zelcombo_userid_button_and_yn_menu.png"));
    menu->hide();
}

}  // namespace
