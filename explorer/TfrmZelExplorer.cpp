// The explorer's behaviour: events of the tree and the list go to the node objects; errors from
// the registry end the event with the standard error report instead of escaping into Qt's event
// loop. The widgets are built in TfrmZelExplorerWidgets.cpp; the commands of the menus and the
// toolbar are in TfrmZelExplorerCommands.cpp.
#include "explorer/TfrmZelExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/AppPaths.h"
#include "explorer/ExplorerPictures.h"
#include "explorer/TExplorerLayout.h"
#include "explorer/TOutsideChangeWatch.h"
#include "explorer/TToolBarOptions.h"
#include "explorer/TZelNodeApp.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelShellNode.h"
#include "explorer/TZelSplitter.h"
#include "explorer/TZelTreeView.h"
#include "forms/StandardErrorReport.h"
#include "platform/help/Help.h"
#include "platform/ini/IniFile.h"

namespace zel {

// Only exceptions derived from std::exception stop here; anything else passes through to the
// caller. Calls may nest, as when a handler changes the tree's selection: the inner call reports
// its own error and the outer handler carries on as if nothing had happened.
void TfrmZelExplorer::guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        ShowStandardErrorReport(ex);
    }
    // Stands after the try block, so Undo and Redo are brought up to date even when the handler
    // failed halfway through a change.
    updateUndoItems();  // whatever the handler changed
}

// The locator is kept as a pointer and rootClass is compared by address, so callers must pass the
// very object that a Class() function returns; any other object gets the general root caption.
// FormCreate has to run first because the lines after it use the widgets.
TfrmZelExplorer::TfrmZelExplorer(const TSessionLocator& locator, const TZelNodeClass& rootClass,
                                 QWidget* owner)
    : TZelCtxForm(owner), locator_(&locator) {
    setObjectName(QStringLiteral("frmZelExplorer"));
    FormCreate();
    prepareForSessions();
    lblTvTitle->clear();
    mnuFile->setTitle(QStringLiteral("&Session"));
    ctxLabel = QStringLiteral("ZEL Session Manager");
    QString rootCaption;
    if (&rootClass == &TZelNodeApp::Class())
        rootCaption = QString::fromStdString(locator.productKey());
    else if (&rootClass == &TZelNodeVer::Class())
        rootCaption = QStringLiteral("Version ") + QString::fromStdString(locator.versionKey());
    else
        rootCaption = QStringLiteral("ZEL Client Applications");
    // If building the root fails, the error is reported and construction continues, so the caller
    // still gets a window.
    guarded([&] { setRoot(QStringLiteral("ZEL Session Manager"), rootCaption, rootClass); });
    // Comes after setRoot, which sets the general window title that this one replaces.
    if (&rootClass == &TZelNodeVer::Class()) {
        setWindowTitle(QStringLiteral("ZEL Session Manager - ") +
                       QString::fromStdString(locator.productKey()));
        tvMain->setRootIsDecorated(false);
    }
    lvMain->setSortByCaption(true);
    changeWatch_->markSeen();  // what the window shows now is the state seen
}

// Covers a window destroyed without being closed; after closeEvent the call returns at once.
TfrmZelExplorer::~TfrmZelExplorer() {
    releaseNodes();
}

// Runs once, guarded by released_. The flag is set first because queued calls test it before they
// touch the tree or the list.
void TfrmZelExplorer::releaseNodes() {
    if (released_) return;
    released_ = true;
    changeWatch_->stop();
    // The views point at the node objects: silence them, then drop nodes and objects.
    tvMain->disconnect(this);
    // The callbacks go before the views are cleared, since clearing changes the selection and
    // would otherwise call into node objects that are being dropped. The root object goes last,
    // when no tree or list item points at a node object any more.
    tvMain->onChanging = nullptr;
    lvMain->onEditing = nullptr;
    lvMain->onEdited = nullptr;
    lvMain->clear();
    tvMain->clear();
    tvMain->rootObject.reset();
}

// Builds the single top-level item and its node object, selects it, then restores the stored
// layout. The order matters: the object is attached before the item becomes current, because
// tvMainChange looks it up, and options_ exists before LoadContext, because both reading and
// applying a layout dereference it.
void TfrmZelExplorer::setRoot(const QString& windowCaption, const QString& rootCaption,
                              const TZelNodeClass& rootClass) {
    setWindowTitle(windowCaption);
    auto* root = new QTreeWidgetItem(QStringList{rootCaption});
    tvMain->addTopLevelItem(root);
    tvMain->rootObject = rootClass.create(this, tvMain, lvMain);
    TZelShellNode* obj = tvMain->rootObject.get();
    obj->caption = rootCaption;
    TZelTreeView::setObject(root, obj);
    TZelTreeView::setHasChildren(root, obj->hasChildren);
    root->setIcon(0, tvMain->images.value(obj->imageIndex));
    tvMain->lastExpanded = root;
    tvMain->setCurrentItem(root);
    // Built only once; cold and hot are parallel lists, so index i must mean the same button in
    // both.
    if (!options_) {
        QList<QPixmap> cold, hot;
        for (int i = 0; i < kToolPictureCount; ++i) {
            cold << coldToolPicture(i);
            hot << hotToolPicture(i);
        }
        options_ = std::make_unique<TToolBarOptions>(tb, cb, mnuView, cold, hot);
    }
    fitPaneToRoot();  // the first start's width; a stored one replaces it
    LoadContext();
}

TZelShellNode* TfrmZelExplorer::nodeObjectOf(const QTreeWidgetItem* node) {
    return TZelTreeView::nodeObjectOf(node);
}

// Only ever widens the pane. With treeWidth_ at 185, a column hint of 190 and a frame of 1, need
// is 192 and the pane becomes 192; a hint of 150 gives 152 and changes nothing.
void TfrmZelExplorer::fitPaneToRoot() {
    if (tvMain->topLevelItemCount() == 0) return;
    tvMain->ensurePolished();
    const QAbstractItemView* view = tvMain;  // QTreeView hides the call; the view's is public
    const int need = view->sizeHintForColumn(0) + 2 * tvMain->frameWidth();
    if (need > treeWidth_) {
        treeWidth_ = need;
        pnlTvContainer->setFixedWidth(treeWidth_);
    }
}

void TfrmZelExplorer::showEvent(QShowEvent* event) {
    TZelCtxForm::showEvent(event);
    // With an empty list there is nothing to delete or show properties of. The commands are only
    // switched off here, never on.
    if (lvMain->count() == 0)
        for (QAction* a : {mnuFileDelete, mnuFileProperties, tbbDelete, tbbProperties})
            a->setEnabled(false);
    // A keyboard user starts in the list of the opened level, its pane framed; a window shown
    // again keeps the focus it had.
    if (!focusWidget()) lvMain->currentView()->setFocus(Qt::OtherFocusReason);
    update();
    chooseHelpFile();
}

// The first file found wins and brings its own help context. When neither exists, helpFile_ and
// helpContext_ keep the values they have. The names are appended directly, so ProgramDirectory
// must end with a separator.
void TfrmZelExplorer::chooseHelpFile() {
    const QString dir = QString::fromStdString(ProgramDirectory());
    if (dir.isEmpty()) return;
    if (QFileInfo::exists(dir + QStringLiteral("Vistra.hlp"))) {
        helpFile_ = QStringLiteral("Vistra.hlp");
        helpContext_ = 210;
    } else if (QFileInfo::exists(dir + QStringLiteral("Bastione.hlp"))) {
        helpFile_ = QStringLiteral("Bastione.hlp");
        helpContext_ = 509;
    }
}

// An empty file name stands for "no help file"; the outcome is turned into a status bar text
// either way.
void TfrmZelExplorer::showHelp() {
    const std::string file =
        helpFile_.isEmpty() ? std::string() : ProgramDirectory() + helpFile_.toStdString();
    const help::HelpOutcome outcome = help::showHelp(file, helpContext_);
    stbMain->showMessage(QString::fromStdString(help::helpStatusText(outcome, file)));
}

bool TfrmZelExplorer::event(QEvent* event) {
    // A dialog has no status bar of its own: hints of menus and buttons come here.
    if (event->type() == QEvent::StatusTip) {
        stbMain->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // Decided before the base class handles the event but acted on afterwards, so the fill is
    // queued behind the first paint and the window appears before a long list is read.
    const bool firstPaint = event->type() == QEvent::Paint && !painted_;
    const bool handled = TZelCtxForm::event(event);
    if (firstPaint) {
        painted_ = true;
        if (pendingFill_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Emptying pendingFill_ here makes the fill run at most once. The node is only
                    // compared with the current item before it is used, so a fill for a node the
                    // user has left is dropped.
                    QTreeWidgetItem* node = std::exchange(pendingFill_, nullptr);
                    if (released_ || !node || tvMain->currentItem() != node) return;
                    if (TZelShellNode* obj = nodeObjectOf(node))
                        guarded([&] { obj->selectNode(tvMain, node); });
                },
                Qt::QueuedConnection);
    }
    return handled;
}

// Only the first paint picks this up, so callers must check hasPainted() first; a second call
// before that paint replaces the first node.
void TfrmZelExplorer::fillAfterFirstPaint(QTreeWidgetItem* node) {
    pendingFill_ = node;
}

// Moving up is possible everywhere but on a top-level item, which has no parent. The node object
// then fills the list for the new selection.
void TfrmZelExplorer::tvMainChange(QTreeWidgetItem* node) {
    if (!node) return;
    bool notRoot = node->parent() != nullptr;
    tbbUp->setEnabled(notRoot);
    mnuViewUpOne->setEnabled(notRoot);
    if (TZelShellNode* obj = nodeObjectOf(node)) guarded([&] { obj->selectNode(tvMain, node); });
}

// The node object may clear allow to keep the selection where it is. If it throws, allow keeps
// whatever value it had by then.
void TfrmZelExplorer::tvMainChanging(QTreeWidgetItem* node, bool& allow) {
    if (!node) return;
    if (TZelShellNode* obj = nodeObjectOf(node))
        guarded([&] { obj->nodeChanging(tvMain, node, allow); });
}

void TfrmZelExplorer::tvMainExpanding(QTreeWidgetItem* node) {
    if (TZelShellNode* obj = nodeObjectOf(node)) {
        bool allow = true;
        guarded([&] { obj->nodeExpanding(tvMain, node, allow); });
    }
}

// popupMenu runs the menu modally, so events still arrive while it is open; menuShowing_ keeps a
// second tree or list menu from opening on top of it.
void TfrmZelExplorer::showTreeMenu(QPoint globalPos) {
    if (menuShowing_) return;
    menuShowing_ = true;
    // The deleted sessions of a version: offered on versions only.
    pumDeletedSessions->setVisible(TZelNodeVer::sessionScope(this).has_value());
    popupMenu(pumTreeView, globalPos);
    menuShowing_ = false;
}

bool TfrmZelExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvMain->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* item = tvMain->itemAt(me->position().toPoint());
            if (me->button() == Qt::RightButton) {
                // The item is selected before its menu opens, because the menu's commands and the
                // version check in showTreeMenu work on the selected node.
                if (item) tvMain->setCurrentItem(item);
                if (item) showTreeMenu(me->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The press has already shown the menu, so the right button's release and the context
            // menu event are swallowed to keep the tree from reacting a second time.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        } else if (event->type() == QEvent::ContextMenu) {
            return true;
        }
    } else if (watched == pnlTvContainer && event->type() == QEvent::Resize) {
        // Posted rather than called, because wmFitTitle may change the width of the very pane
        // whose resize is being delivered.
        postMessage(WM_FIT_TITLE);
    } else if (watched == txtFilter && txtFilterDrop(event)) {
        return true;
    } else if (watched == txtFilter && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        txtFilter->clear();
        lvMain->currentView()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return TZelCtxForm::eventFilter(watched, event);
}

// The press position is stored for every button, before the early return, because lvMainMouseMove
// measures from it. The menu is built by the class of the current node's children, since those are
// what the list shows.
void TfrmZelExplorer::lvMainMouseDown(Qt::MouseButton button, QPoint pos) {
    pressPos_ = pos;
    if (button != Qt::RightButton || menuShowing_) return;
    TZelShellNode* obj = nodeObjectOf(tvMain->currentItem());
    if (!obj || !obj->childClass || !obj->childClass->buildListMenu) return;
    menuShowing_ = true;
    guarded([&] { obj->childClass->buildListMenu(lvMain, pumListView); });
    if (!pumListView->isEmpty())
        popupMenu(pumListView, lvMain->currentView()->viewport()->mapToGlobal(pos));
    // Empties the menu for its next use. Only actions that belong to the menu itself are deleted;
    // those owned elsewhere, such as the window's own commands, are merely taken out.
    QList<QAction*> items = pumListView->actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        pumListView->removeAction(*it);
        if ((*it)->parent() == pumListView) delete *it;
    }
    menuShowing_ = false;
}

void TfrmZelExplorer::lvMainMouseMove(Qt::MouseButtons buttons, QPoint pos) {
    if (!(buttons & Qt::LeftButton)) return;
    // Compares coordinate sums so that a slight tremor does not start a drag: from (50,20) to
    // (56,25) the sum goes from 70 to 81, a difference of 11, and the drag starts; a difference of
    // 10 does not.
    if (std::abs((pressPos_.x() + pressPos_.y()) - (pos.x() + pos.y())) <= 10) return;
    if (TZelShellNode* obj = nodeObjectOf(tvMain->currentItem()))
        guarded([&] { obj->startDrag(); });
}

// A row whose caption matches a child of the current tree node is a level, and is opened by
// selecting that child. Any other row, such as a session, is opened by its own node object.
void TfrmZelExplorer::lvMainDblClick() {
    TZelListItem* item = lvMain->selected();
    if (!item) return;
    QTreeWidgetItem* current = tvMain->currentItem();
    if (current) {
        for (int i = 0; i < current->childCount(); ++i) {
            QTreeWidgetItem* child = current->child(i);
            if (child->text(0) == item->caption) {
                current->setExpanded(true);
                tvMain->setCurrentItem(child);
                return;
            }
        }
    }
    if (item->data) guarded([&] { item->data->openItem(lvMain, item); });
}

bool TfrmZelExplorer::lvMainKeyDown(QKeyEvent* event) {
    // Both Enter keys count. The mask drops the keypad modifier, which the numeric Enter carries
    // and which would otherwise fail the test for no modifiers. While a caption is being edited,
    // Enter belongs to the editor.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!enter || mods != Qt::NoModifier || lvMain->isEditing() || !lvMain->selected())
        return false;
    lvMainDblClick();
    return true;
}

void TfrmZelExplorer::refocusListAfterEdit() {
    // Queued: the editor closes after this handler returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The window may have been closed, hidden or put into another edit before this queued
            // call runs. Focus that already sits on a visible widget is left alone.
            if (released_ || !isVisible() || lvMain->isEditing()) return;
            QWidget* focus = focusWidget();
            if (!focus || !focus->isVisible()) lvMain->currentView()->setFocus();
        },
        Qt::QueuedConnection);
}

// Gives the arrow keys a starting row when the list is entered with nothing selected; an existing
// selection stays.
void TfrmZelExplorer::lvMainEnter() {
    if (lvMain->count() > 0 && lvMain->selectedCount() == 0) lvMain->setFocused(lvMain->item(0));
}

void TfrmZelExplorer::keyPressEvent(QKeyEvent* event) {
    // A main window: Escape does not close it (QDialog would reject).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TZelCtxForm::keyPressEvent(event);
}

// The call is bound to this window, so Qt discards it if the window is destroyed first. Other
// message numbers do nothing.
void TfrmZelExplorer::postMessage(int message) {
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (message == WM_TOGGLE_TREE)
                wmToggleTree();
            else if (message == WM_FIT_TITLE)
                wmFitTitle();
        },
        Qt::QueuedConnection);
}

// The check mark of mnuViewTree is the stored state; the pane, the splitter and the context menu's
// check mark follow it.
void TfrmZelExplorer::wmToggleTree() {
    bool show = !mnuViewTree->isChecked();
    pnlTvContainer->setVisible(show);
    splMain->setVisible(show);
    mnuViewTree->setChecked(show);
    pumTree->setChecked(show);
}

// The 8 extra pixels are added only when the pane is too narrow: a need of 200 against a width of
// 185 gives 208, while a need of 180 leaves 185.
void TfrmZelExplorer::wmFitTitle() {
    int need = lblTvTitle->sizeHint().width() + sbClose->width();
    if (lblTvTitle->text().isEmpty()) need = sbClose->width();
    if (treeWidth_ < need) {
        treeWidth_ = need + 8;
        pnlTvContainer->setFixedWidth(treeWidth_);
    }
}

TExplorerLayout TfrmZelExplorer::currentLayout() const {
    TExplorerLayout l;
    l.split = treeWidth_;
    l.showToolbar = options_->mnuShowTb->isChecked();
    l.showText = options_->showText->isChecked();
    l.showSolid = options_->alwaysColored->isChecked();
    l.viewTree = mnuViewTree->isChecked();
    l.viewStyle = static_cast<int>(lvMain->viewStyle());
    // Walks from the selected node up, inserting in front, so the path reads from the root down,
    // as applyLayout expects.
    for (QTreeWidgetItem* n = tvMain->currentItem(); n; n = n->parent())
        l.location.insert(l.location.begin(), n->text(0).toStdString());
    return l;
}

void TfrmZelExplorer::applyLayout(const TExplorerLayout& layout) {
    treeWidth_ = layout.split;
    pnlTvContainer->setFixedWidth(layout.split);
    // Each option is set to the opposite and clicked, so that its click handler applies it.
    const std::pair<QAction*, bool> options[] = {{options_->mnuShowTb, layout.showToolbar},
                                                 {options_->showText, layout.showText},
                                                 {options_->alwaysColored, layout.showSolid},
                                                 {mnuViewTree, layout.viewTree}};
    for (auto [action, stored] : options) {
        action->setChecked(!stored);
        action->trigger();
    }
    setViewStyle(layout.viewStyle);
    cb->setVisible(options_->mnuShowTb->isChecked());

    if (tvMain->topLevelItemCount() == 0) return;
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
    // Follows the path one caption at a time. The first entry normally names the root, already
    // selected, and is skipped; each further one is looked up among the children of the current
    // node. When a name is gone, the walk ends and the deepest level found stays selected.
    for (const std::string& stored : layout.location) {
        const QString name = QString::fromStdString(stored);
        QTreeWidgetItem* selected = tvMain->currentItem();
        if (!selected) break;
        if (name == selected->text(0)) continue;
        selected->setExpanded(true);
        // Read again because expanding runs node handlers, which may change the selection.
        selected = tvMain->currentItem();
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; selected && c < selected->childCount(); ++c)
            if (selected->child(c)->text(0) == name) next = selected->child(c);
        if (!next) break;
        tvMain->setCurrentItem(next);
    }
}

// On closing, the snapshot from closeEvent is written instead of the present layout, since by then
// the selection has been moved to the root. Without collected widths no width key is written.
void TfrmZelExplorer::ZelCtxFormCtxSave(IniFile& ini) {
    (closingLayout_ ? *closingLayout_ : currentLayout()).write(ini, ctxSection());
    for (size_t c = 0; c < closingWidths_.size() && c < 5; ++c)
        ini.writeInteger(ctxSection(), TZelNodeSession::kWidthKeys[c], closingWidths_[c]);
}

// While closing, the widths are only remembered, and a later call replaces an earlier one.
// Otherwise they are written at once, and a failure is swallowed, so that leaving a version never
// raises an error over column widths.
void TfrmZelExplorer::saveColumnWidths(const std::vector<int>& widths) {
    if (collectingWidths_) {
        closingWidths_ = widths;
        return;
    }
    try {
        const std::string file = ctxFile();
        if (file.empty()) return;
        std::error_code ec;
        std::filesystem::create_directory(ctxFolder(), ec);
        IniFile ini(file);
        for (size_t c = 0; c < widths.size() && c < 5; ++c)
            ini.writeInteger(ctxSection(), TZelNodeSession::kWidthKeys[c], widths[c]);
        ini.save();
    } catch (...) {
    }
}

void TfrmZelExplorer::ZelCtxFormCtxLoad(IniFile& ini) {
    // The present layout serves as the starting value that read works on.
    TExplorerLayout layout = currentLayout();
    layout.location.clear();  // without a stored location the root is selected
    layout.read(ini, ctxSection());
    applyLayout(layout);
}

void TfrmZelExplorer::closeEvent(QCloseEvent* event) {
    // processEvents below can deliver another close request while this one is still running; it is
    // accepted without repeating the work.
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    hide();
    // What the window and the node being left store on closing goes into one write of the
    // context file, made last, with the layout (and so the location) of the moment of closing.
    closingLayout_ = std::make_unique<TExplorerLayout>(currentLayout());
    collectingWidths_ = true;
    QTreeWidgetItem* root = tvMain->topLevelItemCount() ? tvMain->topLevelItem(0) : nullptr;
    // With the root already current, selecting it again would signal no change, so the node is
    // told directly that it is being left.
    if (root && tvMain->currentItem() == root) {
        if (TZelShellNode* obj = TZelTreeView::objectOf(root)) {
            bool allow = true;
            guarded([&] { obj->nodeLeaving(tvMain, root, allow, root); });
        }
    }
    if (root) {
        // The node being left stores what it stores on leaving.
        if (tvMain->currentItem() != root) tvMain->setCurrentItem(root);
        // Lets calls queued by leaving the node run while widths are still being collected and the
        // node objects still exist.
        QCoreApplication::processEvents();
    }
    collectingWidths_ = false;
    // Saved after collecting has ended, so the remembered widths are complete, and before the
    // nodes are released.
    SaveContext();
    releaseNodes();
    event->accept();
}

std::unique_ptr<TfrmZelExplorer> openExplorer(const TSessionLocator& locator, RootNodeClass level) {
    switch (level) {
        case RootNodeClass::TZelNodeProduct:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeProduct::Class());
        case RootNodeClass::TZelNodeApp:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeApp::Class());
        case RootNodeClass::TZelNodeVer:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeVer::Class());
        case RootNodeClass::None:
            break;
    }
    // Reached for None, so callers must be ready for a null pointer.
    return nullptr;
}

}  // namespace zel
