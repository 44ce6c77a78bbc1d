// The explorer window: opening levels, menus, context menus, keyboard, layout across restarts.
#include "explorer/TfrmZelExplorer.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "ExplorerFixture.h"
#include "RecordingPropertiesOpener.h"
#include "explorer/TToolBarOptions.h"
#include "explorer/TZelSplitter.h"
#include "platform/ini/IniFile.h"
#include "transfer/qt/TZelSessionMimeData.h"

using namespace zeltest;

namespace {
// Works the explorer window as a user would: opens it at product, application or version level,
// triggers actions, sends keys and clicks, and checks menus, tree, list and the layout kept
// between openings. The helper here turns a menu into its visible captions in order, with "-" for
// a separator, so one comparison covers text, order and visibility. Sample data goes in before
// open(); closeExplorer() comes before a reopening that should find stored state, and pump() lets
// deferred work finish before its result is read.
QStringList visibleTexts(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
}  // namespace

TEST_F(ExplorerTest, OpensAtEachLevelWithItsCaptions) {
    sampleData();
    // One row per opening level. The last two flags go together: at version level the children are
    // sessions, which show only in the list, so the root has neither decoration nor expand button.
    struct Case {
        const zel::TZelNodeClass* cls;
        QString title, rootCaption;
        bool decorated;
        QTreeWidgetItem::ChildIndicatorPolicy indicator;
        QStringList list;
    } cases[] = {
        {&zel::TZelNodeProduct::Class(),
         "ZEL Session Manager",
         "ZEL Client Applications",
         true,
         QTreeWidgetItem::ShowIndicator,
         {"BELLWARD", "QMV", "VISTRA"}},
        {&zel::TZelNodeApp::Class(),
         "ZEL Session Manager",
         "QMV",
         true,
         QTreeWidgetItem::ShowIndicator,
         {"Version 2.0.0", "Version 3.1.0"}},
        {&zel::TZelNodeVer::Class(),
         "ZEL Session Manager - QMV",
         "Version 3.1.0",
         false,
         QTreeWidgetItem::DontShowIndicator,
         {"Prod", "Test"}},
    };
    for (const auto& c : cases) {
        open(*c.cls);
        SCOPED_TRACE(c.rootCaption.toStdString());
        EXPECT_EQ(explorer->windowTitle(), c.title);
        ASSERT_EQ(tree()->topLevelItemCount(), 1);
        EXPECT_EQ(root()->text(0), c.rootCaption);
        EXPECT_EQ(tree()->rootIsDecorated(), c.decorated);
        EXPECT_EQ(root()->childIndicatorPolicy(), c.indicator);
        EXPECT_EQ(tree()->currentItem(), root());
        EXPECT_EQ(listCaptions(), c.list);
        EXPECT_EQ(explorer->mnuFile->title(), "&Session");
        EXPECT_TRUE(explorer->lblTvTitle->text().isEmpty());
        // The selected node is the root, so there is no level above to go to, whichever level the
        // window was opened at.
        EXPECT_FALSE(explorer->tbbUp->isEnabled());
        closeExplorer();
    }
}

TEST_F(ExplorerTest, MenusAsTheOpeningBuildsThem) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QStringList top;
    for (QAction* a : explorer->mnuMain->actions()) top << a->text();
    EXPECT_EQ(top, (QStringList{"&Session", "&Edit", "&View"}));
    // Two separators in a row are expected. Qt merges neighbouring separators only when it
    // displays a menu; each action still reports itself visible and is counted here.
    EXPECT_EQ(visibleTexts(explorer->mnuFile),
              (QStringList{"&Email To...", "-", "&New", "&Delete", "P&roperties...", "-", "-",
                           "E&xport...", "Set As De&fault", "Close"}));
    EXPECT_EQ(visibleTexts(explorer->mnuEdit),
              (QStringList{"&Undo", "&Redo", "-", "&Copy", "&Paste", "-",
                           "&Deleted Sessions..."}));
    // Undo and Redo are reachable at every level; the session items are off here.
    EXPECT_TRUE(explorer->mnuEdit->isEnabled());
    EXPECT_FALSE(explorer->mnuEditCopy->isEnabled());
    EXPECT_EQ(explorer->mnuEditUndo->shortcut(), QKeySequence("Ctrl+Z"));
    // The whole list is compared, so the order counts too: Ctrl+Y has to stay the first shortcut
    // of Redo.
    EXPECT_EQ(explorer->mnuEditRedo->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    // These two actions are not among the visible texts of the Edit menu above; they are checked
    // by their shortcuts alone.
    EXPECT_EQ(explorer->mnuEditCtrlIns->shortcut(), QKeySequence("Ctrl+Ins"));
    EXPECT_EQ(explorer->mnuEditShiftIns->shortcut(), QKeySequence("Shift+Ins"));
    EXPECT_EQ(visibleTexts(explorer->mnuView),
              (QStringList{"Toolbar", "-", "List View", "Tree", "-", "&Up One Level", "&Refresh"}));
    EXPECT_EQ(visibleTexts(explorer->toolBarOptions()->menu),
              (QStringList{"Show Toolbar", "Show Text Labels", "Always Colored"}));
    EXPECT_EQ(visibleTexts(explorer->mnuIcon),
              (QStringList{"Lar&ge Icons", "S&mall Icons", "&List", "&Details", "-", "Tree"}));
    QStringList buttons;
    // The toolbar is read by the same rule as visibleTexts: hidden actions are dropped and
    // separators become "-".
    for (QAction* a : explorer->tb->actions())
        if (a->isVisible()) buttons << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(buttons, (QStringList{"Up", "Refresh", "-", "New", "Delete", "Properties", "Email To",
                                    "-", "View"}));
    EXPECT_EQ(explorer->mnuViewRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    // Without a mail client the hint says why the button is off.
    EXPECT_EQ(explorer->tbbSendTo->toolTip(),
              "Send To Mail Recipient (off: no mail client is installed; set one up, then choose "
              "Refresh)");
}

TEST_F(ExplorerTest, SessionCommandsFollowTheSelectedLevel) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QAction* del = explorer->mnuFileDelete;
    QAction* exp = explorer->mnuFileExport;
    EXPECT_FALSE(exp->isEnabled());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    EXPECT_TRUE(exp->isEnabled());
    EXPECT_TRUE(del->isEnabled());
    // The Delete key is bound only while the session commands are on. Going up to the application
    // below must clear the shortcut as well as disable the action.
    EXPECT_EQ(del->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(explorer->mnuEdit->isEnabled());
    EXPECT_TRUE(explorer->mnuEditShiftIns->isEnabled());
    EXPECT_TRUE(explorer->tbbNew->isEnabled());
    EXPECT_FALSE(explorer->tbbSendTo->isEnabled());  // no Simple MAPI here
    EXPECT_TRUE(explorer->tbbUp->isEnabled());

    select(child(qmv, "Version 2.0.0"));  // version to version: still on
    EXPECT_TRUE(exp->isEnabled());
    explorer->tbbUp->trigger();  // up to the application: off
    EXPECT_EQ(tree()->currentItem(), qmv);
    EXPECT_FALSE(exp->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(del->shortcut().isEmpty());
    EXPECT_FALSE(explorer->mnuEditCopy->isEnabled());
    EXPECT_FALSE(explorer->tbbNew->isEnabled());
}

TEST_F(ExplorerTest, ListContextMenuInBothForms) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    // Row 1 is "Test", while a fill selects the first row, so the click itself must move the
    // selection before the menu is built.
    rightClickList(itemRect(1).center());
    EXPECT_EQ(list()->selected()->caption, "Test");
    EXPECT_EQ(shownMenu,
              (QStringList{"&Email To...", "-", "&Paste", "&Copy", "-", "&Delete", "E&xport...",
                           "Re&name", "-", "Set As De&fault", "-", "P&roperties"}));
    EXPECT_TRUE(explorer->pumListView->actions().isEmpty());  // emptied after closing

    // Five pixels above the bottom edge lies below the two rows, on empty space. Such a click
    // clears the selection and gives the short menu without the commands that need a session.
    rightClickList(QPoint(5, list()->currentView()->viewport()->height() - 5));
    EXPECT_EQ(list()->selected(), nullptr);
    EXPECT_EQ(shownMenu, (QStringList{"&New", "-", "&Paste"}));
    EXPECT_FALSE(pasteEnabled);

    // A session of this product on the clipboard enables Paste.
    auto* data = new QMimeData;
    // The type carries the product name, here ZELQMV, and that is enough to enable Paste: the
    // one-byte content is not looked at for the menu. The clipboard takes ownership of the data
    // object.
    data->setData(zel::sessionMimeType("ZELQMV"), QByteArray("x"));
    QApplication::clipboard()->setMimeData(data);
    rightClickList(QPoint(5, list()->currentView()->viewport()->height() - 5));
    EXPECT_TRUE(pasteEnabled);
    // The clipboard belongs to the whole application, so it is emptied to keep this content out of
    // later tests.
    QApplication::clipboard()->clear();

    // "Set As Default" is checked for the current session; "Rename" starts the caption edit.
    shownMenu.clear();
    // Names the entry to be triggered once the next context menu is up; the caption must match
    // with its ampersand.
    triggerInMenu = "Re&name";
    rightClickList(itemRect(0).center());
    EXPECT_TRUE(list()->isEditing());
}

TEST_F(ExplorerTest, TreeContextMenuRefreshes) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    // Without an open root the QMV row is not laid out, and its rectangle would be empty and give
    // no point to click.
    root()->setExpanded(true);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    QRect r = tree()->visualItemRect(qmv);
    triggerInMenu = "Refresh";
    // Item views take mouse input on their viewport, and the rectangle is in viewport coordinates,
    // so both events are sent there.
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, r.center());
    QTest::mouseRelease(tree()->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(shownMenu, QStringList{"Refresh"});
    EXPECT_EQ(tree()->currentItem(), qmv);  // the node under the mouse became selected
    EXPECT_TRUE(qmv->isExpanded());         // refreshed: enumerated again and opened
}

TEST_F(ExplorerTest, EnterStepsIntoChildOrOpensSession) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    // Records the names of the sessions whose properties are asked for, so the last step can be
    // checked without a dialog.
    RecordingPropertiesOpener properties;
    list()->setSelected(list()->findCaption("QMV"));
    list()->currentView()->setFocus();
    // On a product, Return selects the matching tree node and opens its parent, which gives the
    // list the versions for the next step.
    QTest::keyClick(list()->currentView(), Qt::Key_Return);
    ASSERT_EQ(tree()->currentItem(), child(root(), "QMV"));
    EXPECT_TRUE(root()->isExpanded());
    list()->setSelected(list()->findCaption("Version 3.1.0"));
    // The Enter key of the number pad arrives with KeypadModifier set. That modifier must not
    // count as a real one, unlike Shift below.
    QTest::keyClick(list()->currentView(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tree()->currentItem()->text(0), "Version 3.1.0");
    list()->setSelected(list()->findCaption("Prod"));
    QTest::keyClick(list()->currentView(), Qt::Key_Return, Qt::ShiftModifier);  // not Enter
    EXPECT_TRUE(properties.opened.empty());
    QTest::keyClick(list()->currentView(), Qt::Key_Return);
    EXPECT_EQ(properties.opened, std::vector<std::string>{"Prod"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExplorerTest, ViewButtonCyclesTheFourStyles) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    using zel::TViewStyle;
    EXPECT_EQ(list()->viewStyle(), TViewStyle::vsReport);
    // The window starts in vsReport, the last entry, so the first press wraps round to vsIcon and
    // the fourth comes back to vsReport.
    const TViewStyle cycle[] = {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList,
                                TViewStyle::vsReport};
    // Both arrays run in the order of cycle, so index i means the same style in all three;
    // reordering one means reordering the others.
    QAction* menuItems[] = {explorer->mnuViewLargeIcons, explorer->mnuViewSmallIcons,
                            explorer->mnuViewList, explorer->mnuViewDetails};
    QAction* iconItems[] = {explorer->pumLargeIcons, explorer->pumSmallIcons, explorer->pumList,
                            explorer->pumDetails};
    for (int i = 0; i < 4; ++i) {
        explorer->tbbDetails->trigger();
        EXPECT_EQ(list()->viewStyle(), cycle[i]);
        EXPECT_TRUE(menuItems[i]->isChecked());
        EXPECT_TRUE(iconItems[i]->isChecked());
        // Changing the style must neither lose nor double the two sessions.
        EXPECT_EQ(list()->count(), 2);
    }
    // Choosing a style in the main menu must also move the check mark in the View button's menu.
    explorer->mnuViewSmallIcons->trigger();
    EXPECT_TRUE(explorer->pumSmallIcons->isChecked());
}

TEST_F(ExplorerTest, TreePaneHidesByItsCloseButtonAndStaysHiddenAfterRestart) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTest::mouseClick(explorer->sbClose, Qt::LeftButton);
    EXPECT_TRUE(explorer->pnlTvContainer->isVisible());  // deferred until the event is over
    // Runs the deferred hiding. Pane, splitter and the check marks in both menus have to change
    // together.
    pump();
    EXPECT_FALSE(explorer->pnlTvContainer->isVisible());
    EXPECT_FALSE(explorer->splMain->isVisible());
    EXPECT_FALSE(explorer->mnuViewTree->isChecked());
    EXPECT_FALSE(explorer->pumTree->isChecked());
    closeExplorer();

    // The hidden state must come from what the closing stored, since this is a new window.
    open(zel::TZelNodeProduct::Class());
    pump();
    EXPECT_FALSE(explorer->pnlTvContainer->isVisible());
    EXPECT_FALSE(explorer->mnuViewTree->isChecked());
    // The entry in the other menu brings the pane back, and mnuViewTree has to follow it.
    explorer->pumTree->trigger();
    pump();
    EXPECT_TRUE(explorer->pnlTvContainer->isVisible());
    EXPECT_TRUE(explorer->mnuViewTree->isChecked());
}

TEST_F(ExplorerTest, LayoutComesBackAfterRestart) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    explorer->setGeometry(60, 70, 800, 550);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    // The widths are set while the report style is on, before the switch to vsList; they must be
    // stored although the window closes in a style without columns.
    list()->setColumnWidth(0, 91);
    list()->setColumnWidth(4, 333);
    explorer->mnuViewList->trigger();
    explorer->toolBarOptions()->showText->trigger();       // off
    explorer->toolBarOptions()->alwaysColored->trigger();  // on
    explorer->splMain->setPaneWidth(240);
    // The layout file is read only after this, since closing the window is what stores the
    // location and widths.
    closeExplorer();

    zel::IniFile ini(dir.file("cache/nskCache/FORM.ctx"));
    // The location is the path of captions from the root to the selected node, each one ended by a
    // semicolon, including the last.
    EXPECT_EQ(ini.readString("ZEL Session Manager", "Location", ""),
              "ZEL Client Applications;QMV;Version 3.1.0;");
    // Column widths are stored under a name per column, not a number: column 4, set to 333 above,
    // is colNskComment.
    EXPECT_EQ(ini.readInteger("ZEL Session Manager", "colNskComment", 0), 333);

    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(explorer->size(), QSize(800, 550));
    ASSERT_TRUE(tree()->currentItem());
    // The stored path was walked again from the root: QMV first, then its version, each enumerated
    // on the way because the new tree starts without them.
    EXPECT_EQ(tree()->currentItem()->text(0), "Version 3.1.0");
    EXPECT_EQ(list()->viewStyle(), zel::TViewStyle::vsList);
    EXPECT_TRUE(explorer->mnuViewList->isChecked());
    EXPECT_FALSE(explorer->toolBarOptions()->showText->isChecked());
    EXPECT_EQ(explorer->tb->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(explorer->toolBarOptions()->alwaysColored->isChecked());
    EXPECT_EQ(explorer->pnlTvContainer->width(), 240);
    EXPECT_EQ(list()->columnWidth(0), 91);
    EXPECT_EQ(list()->columnWidth(4), 333);
    closeExplorer();

    // Opened at the application level the stored location starts with another root: the walk
    // stops at once; a location stored there selects the version again.
    open(zel::TZelNodeApp::Class());
    // The root here is "QMV", while the stored path begins with "ZEL Client Applications", so
    // nothing below was selected for us. This choice replaces the stored path for the next
    // opening.
    select(child(root(), "Version 2.0.0"));
    closeExplorer();
    open(zel::TZelNodeApp::Class());
    EXPECT_EQ(tree()->currentItem()->text(0), "Version 2.0.0");
}

TEST_F(ExplorerTest, ToolbarOptionsApply) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    zel::TToolBarOptions* o = explorer->toolBarOptions();
    EXPECT_TRUE(o->mnuShowTb->isChecked());
    // The switch hides cb, not the toolbar tb itself, so cb is what the visibility is checked on.
    o->mnuShowTb->trigger();
    EXPECT_FALSE(explorer->cb->isVisible());
    o->mnuShowTb->trigger();
    EXPECT_TRUE(explorer->cb->isVisible());
    // Normal is the picture at rest and Active the one under the mouse. With the option on, the
    // picture at rest must change and become equal to the Active one.
    QImage coldUp = explorer->tbbUp->icon().pixmap(20, QIcon::Normal).toImage();
    o->alwaysColored->trigger();
    QImage hotUp = explorer->tbbUp->icon().pixmap(20, QIcon::Normal).toImage();
    EXPECT_NE(coldUp, hotUp);
    EXPECT_EQ(hotUp, explorer->tbbUp->icon().pixmap(20, QIcon::Active).toImage());
}

TEST_F(ExplorerTest, NarrowTreePaneIsWidenedToItsTitle) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    // Two pixels is less than the close button needs. The correction comes later through the event
    // loop, so the width is read only after pumping; it must end at the button's width plus 8.
    explorer->splMain->setPaneWidth(2);
    pump();
    pump();
    EXPECT_EQ(explorer->pnlTvContainer->width(), explorer->sbClose->width() + 8);
}

TEST_F(ExplorerTest, HelpFileVistraWinsOverBastione) {
    sampleData();
    // The program file is a setting shared by the whole process; it is saved here and put back at
    // the end so that later tests see the old value.
    const std::string program = zel::ProgramFile();
    // Places the program in the test directory, where the help files are then looked for. The
    // program itself need not exist there.
    zel::SetProgramFile(dir.file("zelConfig"));
    for (const char* f : {"Vistra.hlp", "Bastione.hlp"}) std::ofstream(dir.file(f)) << "x";
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(explorer->helpFile(), "Vistra.hlp");
    EXPECT_EQ(explorer->helpContext(), 210);
    closeExplorer();
    // The help file is chosen when the window opens, so the removal takes effect only with the
    // next open(). The context number changes along with the file, from 210 to 509.
    std::filesystem::remove(dir.file("Vistra.hlp"));
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(explorer->helpFile(), "Bastione.hlp");
    EXPECT_EQ(explorer->helpContext(), 509);
    zel::SetProgramFile(program);
}

TEST_F(ExplorerTest, StartUpOpensTheChosenLevel) {
    sampleData();
    // The version level needs an application and a version; both come from the locator, and the
    // title and the two sessions below depend on them.
    locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    auto w = zel::openExplorer(locator, zel::RootNodeClass::TZelNodeVer);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "ZEL Session Manager - QMV");
    EXPECT_EQ(w->lvMain->count(), 2);
    EXPECT_EQ(zel::openExplorer(locator, zel::RootNodeClass::TZelNodeProduct)
                  ->tvMain->topLevelItem(0)
                  ->text(0),
              "ZEL Client Applications");
    // Without a root level there is nothing to show, and callers get a null pointer instead of a
    // window.
    EXPECT_EQ(zel::openExplorer(locator, zel::RootNodeClass::None), nullptr);
}

TEST_F(ExplorerTest, F5RefreshesTheSelectedNode) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    // Qt delivers a shortcut only in the active window, so the key must wait until the activation
    // has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
    // Added after the list was filled, so it can appear only if F5 enumerates the node again.
    addSession("QMV", "3.1.0", "Later");
    // The key is sent to the list, not the tree, to show that F5 refreshes the selected tree node
    // wherever the focus is in between these panes.
    list()->currentView()->setFocus();
    QTest::keyClick(list()->currentView(), Qt::Key_F5);
    EXPECT_EQ(listCaptions(), (QStringList{"Later", "Prod", "Test"}));
}
