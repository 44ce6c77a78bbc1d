// What keeps the explorer current while the user works: the filter box (the list does the
// filtering, TZelListView::setFilterText; the window keeps the box, the shortcut and the count in
// the status bar in step), the changes other programs make to the registry (the tree's products
// and versions, the shown version's sessions) and the waits for another program's write lock.
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <optional>

#include "explorer/TOutsideChangeWatch.h"
#include "explorer/TSessionReader.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelShellNode.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"
#include "platform/registry/Registry.h"

namespace zel {

void TfrmZelExplorer::txtFilterChange(const QString& text) {
    lvMain->setFilterText(text);
    // What is shown can be worked with at once: the first shown row when the selected one went.
    if (!lvMain->selected() && lvMain->count() > 0) lvMain->setSelected(lvMain->item(0));
    updateSessionCount();
}

void TfrmZelExplorer::actFindExecute() {
    if (!txtFilter->isEnabled()) {
        uiServices().beep();
        return;
    }
    txtFilter->setFocus(Qt::ShortcutFocusReason);
    txtFilter->selectAll();
}

void TfrmZelExplorer::updateSessionCount() {
    if (!lblSessionCount) return;  // rows change while the window is being built
    txtFilter->setEnabled(lvMain->holdsSessions());
    lblSessionCount->setText(lvMain->filtering() ? QStringLiteral("%1 of %2 sessions")
                                                       .arg(lvMain->count())
                                                       .arg(lvMain->totalCount())
                                                 : QString());
}

bool TfrmZelExplorer::checkOutsideChanges() {
    return !released_ && changeWatch_->check();
}

bool TfrmZelExplorer::readingOutsideChanges() const {
    return sessionReader_->running();
}

int TfrmZelExplorer::outsideReads() const {
    return sessionReader_->started();
}

void TfrmZelExplorer::takeOutsideChanges() {
    if (released_) return;
    guarded([&] { syncTree(); });
    forgetVersionsNotShown();
    QTreeWidgetItem* current = tvMain->currentItem();
    auto* ver = dynamic_cast<TZelNodeVer*>(nodeObjectOf(current));
    if (!ver) return;
    if (current && !current->parent()) {
        // A version at the root has no parent to go to when it goes.
        bool exists = true;
        guarded([&] {
            exists = reg::Hive::current()->keyExists(reg::joinPath(
                TZelNodeVer::productRegKeyOf(TZelNodeVer::productKeyOf(current, this)),
                TZelNodeVer::versionKeyOf(current, this)));
        });
        if (!exists) {
            if (!rootVersionGone_) rootVersionGone();
            return;
        }
        if (rootVersionGone_) {
            rootVersionGone_ = false;
            stbMain->clearMessage();
            guarded([&] { ver->selectNode(tvMain, current); });
            return;
        }
    }
    if (ver->sessions) readShownVersion(ver);
}

void TfrmZelExplorer::rootVersionGone() {
    rootVersionGone_ = true;
    auto* ver = dynamic_cast<TZelNodeVer*>(nodeObjectOf(tvMain->currentItem()));
    if (lvMain->isEditing()) lvMain->cancelEditing();
    lvMain->clear();
    if (ver) ver->forgetSessions();
    switchSessionCommands(false);
    updateSessionCount();
    stbMain->showMessage(QStringLiteral("Version %1 no longer exists: another program removed it.")
                             .arg(QString::fromStdString(locator().versionKey())));
}

void TfrmZelExplorer::syncTree() {
    // Top down, so that a product that went takes its versions with it.
    std::function<void(QTreeWidgetItem*)> sync = [&](QTreeWidgetItem* node) {
        TZelShellNode* obj = TZelTreeView::objectOf(node);
        if (!obj || !obj->children) return;  // never listed: read when first selected
        obj->treeNode = node;
        const std::optional<QStringList> wanted = obj->childCaptions();
        if (!wanted || obj->children->count() != node->childCount()) return;
        bool changed = false;
        for (int i = node->childCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* child = node->child(i);
            if (wanted->contains(child->text(0))) continue;
            changed = true;
            bool holdsSelection = false;
            for (QTreeWidgetItem* c = tvMain->currentItem(); c; c = c->parent())
                holdsSelection = holdsSelection || c == child;
            std::unique_ptr<TZelShellNode> gone = obj->children->take(i);
            if (holdsSelection) {
                // The selection moves up first, while the node being left still has its object.
                if (lvMain->isEditing()) lvMain->cancelEditing();
                tvMain->setCurrentItem(node);
            }
            delete node->takeChild(i);  // the tree items point at the objects: they go first
        }
        int at = 0;
        for (const QString& caption : *wanted) {
            if (at < node->childCount() && node->child(at)->text(0) == caption) {
                ++at;
                continue;
            }
            changed = true;
            auto made = obj->childClass->create(this, tvMain, lvMain);
            TZelShellNode* child = made.get();
            child->caption = caption;
            obj->children->insert(at, std::move(made));
            auto* item = new QTreeWidgetItem(QStringList{caption});
            TZelTreeView::setObject(item, child);
            TZelTreeView::setHasChildren(item, child->hasChildren);
            item->setIcon(0, tvMain->images.value(child->imageIndex));
            node->insertChild(at++, item);
        }
        obj->hasChildren = node->childCount() > 0;
        TZelTreeView::setHasChildren(node, obj->hasChildren);
        if (changed && tvMain->currentItem() == node) {
            // The list shows this level's children: it shows them as they are now.
            TZelListItem* sel = lvMain->selected();
            const QString keep = sel ? sel->caption : QString();
            obj->selectNode(tvMain, node);
            if (TZelListItem* again = keep.isEmpty() ? nullptr : lvMain->findCaption(keep)) {
                lvMain->clearSelection();
                lvMain->setSelected(again);
            }
        }
        for (int i = 0; i < node->childCount(); ++i) sync(node->child(i));
    };
    for (int i = 0; i < tvMain->topLevelItemCount(); ++i) sync(tvMain->topLevelItem(i));
    tvMain->viewport()->update();
}

void TfrmZelExplorer::forgetVersionsNotShown() {
    QTreeWidgetItem* shown = tvMain->currentItem();
    for (QTreeWidgetItemIterator it(tvMain); *it; ++it)
        if (*it != shown)
            if (auto* ver = dynamic_cast<TZelNodeVer*>(TZelTreeView::objectOf(*it)))
                ver->forgetSessions();
}

void TfrmZelExplorer::readShownVersion(TZelNodeVer* ver) {
    QTreeWidgetItem* node = ver->treeNode;
    std::shared_ptr<TSessionRows> snapshot = ver->sessions;
    const uint64_t edits = lvMain->editCount();
    std::string file;
    try {
        file = reg::Hive::current()->fileName();
    } catch (...) {
        return;  // no registry: nothing to read
    }
    sessionReader_->read(
        std::move(file), TZelNodeVer::productKeyOf(node, this),
        TZelNodeVer::versionKeyOf(node, this),
        [this, node, snapshot, edits](std::optional<TSessionRows> rows) {
            if (released_ || !rows) return;
            auto* now = dynamic_cast<TZelNodeVer*>(nodeObjectOf(tvMain->currentItem()));
            if (!now || tvMain->currentItem() != node || now->sessions != snapshot) {
                // The user went elsewhere (or refreshed): what is shown was read since; the
                // version read here reads again when it is next selected.
                forgetVersionsNotShown();
                return;
            }
            if (lvMain->editCount() != edits) {
                readShownVersion(now);  // the list changed by itself meanwhile
                return;
            }
            guarded([&] { now->takeOutsideChanges(std::move(*rows)); });
            updateSessionCount();
        });
}


const QString TfrmZelExplorer::kLockWaitText =
    QStringLiteral("Waiting for another program to finish changing the registry...");

void TfrmZelExplorer::showLockWait(bool waiting) {
    if (waiting)
        stbMain->showMessage(kLockWaitText);
    else if (stbMain->currentMessage() == kLockWaitText)
        stbMain->clearMessage();
    // The window's thread is inside the write: nothing else paints until it ends.
    stbMain->repaint();
}

namespace {

// The session name of a session's registry text (its first key line ends in
// "\Sessions\" + name); nothing for any other text.
std::optional<QString> sessionNameOfText(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String("REGEDIT4")) return {};
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']'))) continue;
        const QString path = line.mid(1, line.size() - 2);
        const int cut = path.lastIndexOf(QLatin1Char('\\'));
        const QString parent = path.left(cut);
        if (cut < 0 || !parent.endsWith(QLatin1String("\\Sessions"), Qt::CaseInsensitive))
            return {};
        return path.mid(cut + 1);
    }
    return {};
}

}  // namespace

bool TfrmZelExplorer::txtFilterDrop(QEvent* event) {
    if (event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data || !data->hasText()) return false;
    const std::optional<QString> name = sessionNameOfText(data->text());
    if (!name) return false;  // plain text goes in where it is dropped
    // A session filters by its name, not by its whole registry text.
    txtFilter->setText(*name);
    txtFilter->setFocus(Qt::OtherFocusReason);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}

}  // namespace zel
