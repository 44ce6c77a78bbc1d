// Undo and Redo of the Edit menu, and the Deleted Sessions window. The history lives in the hive and is the same for every window
// and program of this user, so the captions are read again whenever they may have moved (the menu
// is about to show, a command of this window ran, another program changed the registry) and the
// step itself is looked up when the command runs, never taken from the caption.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidgetItem>

#include "explorer/TZelListView.h"
#include "explorer/TfrmDeletedSessions.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiText.h"
#include "store/SessionCatalog.h"
#include "store/history/SessionHistory.h"

namespace zel {

namespace {

const char* const kTitle = "ZEL Session Manager";

// "These sessions were changed since: QMV 3.1.0 Fred, QMV 3.1.0 Boss."
std::string changedSinceText(const std::vector<std::string>& names) {
    std::string text = "These sessions were changed since: ";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text + ".";
}

}  // namespace

void TfrmZelExplorer::addUndoItems() {
    mnuEditUndo = new QAction(QStringLiteral("&Undo"), mnuEdit);
    mnuEditUndo->setObjectName(QStringLiteral("mnuEditUndo"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo = new QAction(QStringLiteral("&Redo"), mnuEdit);
    mnuEditRedo->setObjectName(QStringLiteral("mnuEditRedo"));
    mnuEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* first = mnuEdit->actions().value(0);
    mnuEdit->insertAction(first, mnuEditUndo);
    mnuEdit->insertAction(first, mnuEditRedo);
    mnuEdit->insertSeparator(first)->setObjectName(QStringLiteral("mnuEditN1"));
    connect(mnuEditUndo, &QAction::triggered, this, &TfrmZelExplorer::undoSessionChange);
    connect(mnuEditRedo, &QAction::triggered, this, &TfrmZelExplorer::redoSessionChange);
    connect(mnuEdit, &QMenu::aboutToShow, this, &TfrmZelExplorer::updateUndoItems);
    updateUndoItems();

    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuEditN2"));
    mnuEditDeletedSessions = new QAction(QStringLiteral("&Deleted Sessions..."), mnuEdit);
    mnuEditDeletedSessions->setObjectName(QStringLiteral("mnuEditDeletedSessions"));
    mnuEdit->addAction(mnuEditDeletedSessions);
    pumDeletedSessions = new QAction(QStringLiteral("&Deleted Sessions..."), pumTreeView);
    pumDeletedSessions->setObjectName(QStringLiteral("pumDeletedSessions"));
    pumTreeView->addAction(pumDeletedSessions);
    for (QAction* a : {mnuEditDeletedSessions, pumDeletedSessions})
        connect(a, &QAction::triggered, this, &TfrmZelExplorer::showDeletedSessions);
}

void TfrmZelExplorer::updateUndoItems() {
    if (!mnuEditUndo || !mnuEditRedo) return;  // a handler ran before the menu was built
    std::optional<history::HistoryStep> undo, redo;
    if (auto hive = reg::Hive::current()) {
        try {
            history::SessionHistory h(hive);
            undo = h.nextUndo();
            redo = h.nextRedo();
        } catch (const std::exception&) {
            // Unreadable now: both stay off until the next look.
        }
    }
    mnuEditUndo->setText(QStringLiteral("&Undo") +
                         (undo ? " " + QString::fromStdString(undo->what) : QString()));
    mnuEditUndo->setEnabled(undo.has_value());
    mnuEditRedo->setText(QStringLiteral("&Redo") +
                         (redo ? " " + QString::fromStdString(redo->what) : QString()));
    mnuEditRedo->setEnabled(redo.has_value());
}

void TfrmZelExplorer::undoSessionChange() {
    stepSessionHistory(false);
}

void TfrmZelExplorer::redoSessionChange() {
    stepSessionHistory(true);
}

void TfrmZelExplorer::stepSessionHistory(bool redo) {
    int64_t stepped = 0;  // the entry whose sessions were put back
    guarded([&] {
        auto hive = reg::Hive::current();
        history::SessionHistory h(hive);
        const std::optional<history::HistoryStep> step = redo ? h.nextRedo() : h.nextUndo();
        if (!step) {
            uiServices().beep();
            return;
        }
        const std::vector<std::string> changed = h.changedSince(step->entry);
        // No is the default: Enter must not overwrite what someone else did since.
        if (!changed.empty() &&
            uiServices().messageBox(
                kTitle,
                std::string(redo ? "Redo" : "Undo") + " Confirmation:\r\n" +
                    changedSinceText(changed) + " " + (redo ? "Redo" : "Undo") + " anyway?",
                MsgIcon::question, MsgButtons::yesNo, MsgResult::no) != MsgResult::yes)
            return;
        if (redo)
            h.redo();
        else
            h.undo();
        hive->flush();
        stepped = step->entry;
    });
    if (stepped != 0) showHistoryEntry(stepped);
}

void TfrmZelExplorer::showHistoryEntry(int64_t entry) {
    std::optional<history::HistoryEntry> done;
    guarded([&] { done = history::SessionHistory(reg::Hive::current()).entry(entry); });
    if (!done) return;

    // The step may have touched products and versions as well as the shown sessions.
    guarded([&] { syncTree(); });
    forgetVersionsNotShown();
    tbbRefreshClick();
    auto scope = TZelNodeVer::sessionScope(this);
    if (!scope) return;
    for (const history::TouchedKey& key : done->keys) {
        if (key.session.empty() || !SameTextAscii(key.product, scope->product) ||
            !SameTextAscii(key.version, scope->version))
            continue;
        if (TZelListItem* item = lvMain->findCaption(QString::fromStdString(key.session))) {
            lvMain->keepShown(item);
            lvMain->clearSelection();
            lvMain->setSelected(item);
            lvMain->makeVisible(item);
            break;  // the list selects one session
        }
    }
    updateUndoItems();
}

void TfrmZelExplorer::showDeletedSessions() {
    std::string product, version;
    if (auto scope = TZelNodeVer::sessionScope(this)) {
        product = scope->product;
        version = scope->version;
    } else if (deletedSessions_ && !deletedSessions_->product().empty()) {
        product = deletedSessions_->product();
        version = deletedSessions_->version();
    } else {
        guarded([&] {
            auto hive = reg::Hive::current();
            for (const std::string& p : listProducts(hive)) {
                const auto versions = listVersions(hive, p);
                if (versions.empty()) continue;
                product = p;
                version = versions.front();
                break;
            }
        });
    }
    if (!deletedSessions_) {
        deletedSessions_ = new TfrmDeletedSessions(this);
        deletedSessions_->onRestored = [this](int64_t entry) { showHistoryEntry(entry); };
    }
    deletedSessions_->showVersion(product, version);
    deletedSessions_->show();
    deletedSessions_->raise();
    deletedSessions_->activateWindow();
}

}  // namespace zel
