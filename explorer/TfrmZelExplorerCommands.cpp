// The explorer's commands, as the menus, the toolbar and their shortcuts run them: the session
// commands (switched on and off with the session list, "Email To" by the mail check's answer),
// Up, Refresh, Properties, Close and the view styles. They sit apart from the window's event
// handling in TfrmZelExplorer.cpp because each is a short action a reader looks up by its menu.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidgetItem>
#include <optional>
#include <vector>

#include "explorer/TZelNodeSession.h"
#include "explorer/TZelShellNode.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"
#include "transfer/qt/TMailClientCheck.h"

namespace zel {

// Runs the explorer's menu and toolbar commands against the current tree node and the list's
// selected item. Session commands exist as live connections only while switched on: each switch
// drops the old connections, then makes new ones, so a repeated call never runs a command twice.
// The two mail actions also depend on the mail check's answer, which can be applied later without
// rewiring. Delete, copy, export, set default and mail look up the selected session when they run,
// while new and paste need no selection. Toolbar clicks go through the matching menu action, so
// its enabled state decides for both.
void TfrmZelExplorer::switchSessionCommands(bool on) {
    for (auto& c : cmdConnections_) QObject::disconnect(c);
    sessionCommandsOn_ = on;
    // Must follow the assignment above, because mailCommandsOn() reads sessionCommandsOn_.
    const bool mapi = mailCommandsOn();
    int n = 0;
    auto wire = [&](QAction* a, bool enabled, void (TfrmZelExplorer::*slot)()) {
        a->setEnabled(enabled);
        // The connection depends on the switch, not on the enabled state: the mail actions are
        // connected even while disabled, so applyMailAnswer() only has to enable them. Ten of the
        // calls below pass a slot, so cmdConnections_ needs at least ten places; another wired
        // command needs one more.
        if (on && slot) cmdConnections_[n++] = connect(a, &QAction::triggered, this, slot);
    };
    wire(mnuFileNew, on, &TfrmZelExplorer::newSession);
    tbbNew->setEnabled(on);
    // Without a slot only the enabled state is switched; the connection of Properties is not
    // managed here.
    wire(mnuFileProperties, on, nullptr);
    tbbProperties->setEnabled(on);
    wire(mnuFileDelete, on, &TfrmZelExplorer::deleteSession);
    mnuFileDelete->setShortcut(on ? QKeySequence(Qt::Key_Delete) : QKeySequence());
    tbbDelete->setEnabled(on);
    wire(mnuFileEmail, mapi, &TfrmZelExplorer::mailSession);
    wire(tbbSendTo, mapi, &TfrmZelExplorer::mailSession);
    wire(mnuFileExport, on, &TfrmZelExplorer::exportSession);
    wire(mnuFileSetDefault, on, &TfrmZelExplorer::setDefaultSession);
    wire(mnuEditCopy, on, &TfrmZelExplorer::copySession);
    wire(mnuEditCtrlIns, on, &TfrmZelExplorer::copySession);
    wire(mnuEditPaste, on, &TfrmZelExplorer::pasteSession);
    wire(mnuEditShiftIns, on, &TfrmZelExplorer::pasteSession);
    applyMailAnswer();
}

bool TfrmZelExplorer::mailCommandsOn() const {
    // No answer yet counts as no, so the mail commands stay off until the check has reported a
    // client.
    return sessionCommandsOn_ && mailCheck_->answer().value_or(false);
}

QString TfrmZelExplorer::mailCommandHint() const {
    const QString hint = QStringLiteral("Send To Mail Recipient");
    const std::optional<bool> installed = mailCheck_->answer();
    if (!installed)
        return hint + QStringLiteral(" (off until the program has found out whether a mail "
                                     "client is installed)");
    if (!*installed)
        return hint + QStringLiteral(" (off: no mail client is installed; set one up, then "
                                     "choose Refresh)");
    return hint;
}

// Touches the enabled state and the tips but no connections, so it can run again each time the
// answer changes.
void TfrmZelExplorer::applyMailAnswer() {
    const bool mapi = mailCommandsOn();
    const QString hint = mailCommandHint();
    for (QAction* a : {mnuFileEmail, tbbSendTo}) {
        a->setEnabled(mapi);
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
}

namespace {

// The session object of the list's selected item (none without a selection or at other levels).
TZelNodeSession* selectedSession(const TZelListView* list) {
    TZelListItem* item = list ? list->selected() : nullptr;
    // The cast gives null for an item without data as well as for a node of another type, so
    // callers need just one test.
    return item ? dynamic_cast<TZelNodeSession*>(item->data) : nullptr;
}

}  // namespace

void TfrmZelExplorer::newSession() {
    guarded([&] { TZelNodeSession::newSession(this); });
}

void TfrmZelExplorer::pasteSession() {
    guarded([&] { TZelNodeSession::pasteSession(this); });
}

void TfrmZelExplorer::deleteSession() {
    // Del while a caption is edited belongs to the edit box, whatever is selected.
    if (TZelNodeSession::deleteInCaptionEditor(lvMain)) return;
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->deleteSession(); });
}

void TfrmZelExplorer::setDefaultSession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->setDefaultSession(); });
}

void TfrmZelExplorer::copySession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->copySession(); });
}

void TfrmZelExplorer::exportSession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->exportSession(); });
}

void TfrmZelExplorer::mailSession() {
    TZelNodeSession* s = selectedSession(lvMain);
    // Unlike the other selection commands, which do nothing without a session, this one beeps.
    if (!s) {
        uiServices().beep();
        return;
    }
    s->mailSession();
}

void TfrmZelExplorer::tbbUpClick() {
    QTreeWidgetItem* current = tvMain->currentItem();
    // A top-level node has no parent, so Up leaves the selection where it is.
    if (current && current->parent()) tvMain->setCurrentItem(current->parent());
}

void TfrmZelExplorer::tbbRefreshClick() {
    // Widths and caption are copied before the refresh, since it may rebuild the rows and columns;
    // afterwards the row is found again by caption, not through the old item pointer. If the
    // caption is gone, the selection stays as the refresh left it.
    std::vector<int> widths;
    for (int c = 0; c < lvMain->columnCount(); ++c) widths.push_back(lvMain->columnWidth(c));
    TZelListItem* sel = lvMain->selected();
    const bool hadSelection = sel != nullptr;
    const QString caption = hadSelection ? sel->caption : QString();
    try {
        QTreeWidgetItem* node = tvMain->currentItem();
        if (TZelShellNode* obj = nodeObjectOf(node)) obj->refreshNode(tvMain, node);
        if (hadSelection) {
            if (TZelListItem* found = lvMain->findCaption(caption)) {
                lvMain->clearSelection();
                lvMain->setSelected(found);
                lvMain->makeVisible(found);
            }
        }
    } catch (...) {
        // A failed refresh leaves what could be shown; the window stays usable.
    }
    // Placed after the catch so that a failed refresh also gets the window enabled and its widths
    // back.
    setEnabled(true);
    activateWindow();
    // Stops at the smaller column count: with 4 widths saved and 2 columns now, only columns 0 and
    // 1 are set.
    for (int c = 0; c < static_cast<int>(widths.size()) && c < lvMain->columnCount(); ++c)
        lvMain->setColumnWidth(c, widths[c]);
}

void TfrmZelExplorer::tbbNewClick() {
    if (mnuFileNew->isEnabled()) mnuFileNew->trigger();
}

void TfrmZelExplorer::tbbDeleteClick() {
    if (mnuFileDelete->isEnabled()) mnuFileDelete->trigger();
}

void TfrmZelExplorer::tbbPropertiesClick() {
    if (mnuFileProperties->isEnabled()) mnuFileProperties->trigger();
}

void TfrmZelExplorer::mnuFilePropertiesClick() {
    // The Properties dialog is modal: it keeps the window from input while it is open.
    TZelListItem* item = lvMain->selected();
    // Works for any item with a node object, not just a session, as openItem() is called without a
    // cast.
    if (item && item->data) guarded([&] { item->data->openItem(lvMain, item); });
}

void TfrmZelExplorer::mnuFileCloseClick() {
    close();
}

void TfrmZelExplorer::setViewStyle(int style) {
    QAction* menuItems[4] = {mnuViewLargeIcons, mnuViewSmallIcons, mnuViewList, mnuViewDetails};
    QAction* iconItems[4] = {pumLargeIcons, pumSmallIcons, pumList, pumDetails};
    // Must come before the arrays are indexed; a style outside 0 to 3 changes nothing. Both arrays
    // follow the numbering of TViewStyle, so their order must change together with it.
    if (style < 0 || style > 3) return;
    // setChecked() emits toggled, not triggered, so ticking the items does not run a command
    // connected to triggered.
    menuItems[style]->setChecked(true);
    iconItems[style]->setChecked(true);
    lvMain->setViewStyle(static_cast<TViewStyle>(style));
}

void TfrmZelExplorer::mnuViewLargeIconsClick() {
    setViewStyle(0);
}
void TfrmZelExplorer::mnuViewSmallIconsClick() {
    setViewStyle(1);
}
void TfrmZelExplorer::mnuViewListClick() {
    setViewStyle(2);
}
void TfrmZelExplorer::mnuViewDetailsClick() {
    setViewStyle(3);
}

void TfrmZelExplorer::tbbDetailsClick() {
    QAction* cycle[4] = {pumLargeIcons, pumSmallIcons, pumList, pumDetails};
    // Wraps around: from Details, 3, the next is (3 + 1) % 4 = 0, Large Icons.
    int next = (static_cast<int>(lvMain->viewStyle()) + 1) % 4;
    cycle[next]->trigger();
}

void TfrmZelExplorer::mnuViewTreeClick() {
    postMessage(WM_TOGGLE_TREE);
}


}  // namespace zel
