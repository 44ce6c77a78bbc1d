// What keeps the explorer's list current while the user works: the filter box (the list does the
// filtering, TZelListView::setFilterText; the window keeps the box, the shortcut and the count in
// the status bar in step) and the changes other programs make to the registry.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include "explorer/TOutsideChangeWatch.h"
#include "explorer/TSessionReader.h"
#include "explorer/TZelNodeVer.h"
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
    forgetVersionsNotShown();
    auto* ver = dynamic_cast<TZelNodeVer*>(nodeObjectOf(tvMain->currentItem()));
    if (ver && ver->sessions) readShownVersion(ver);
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

}  // namespace zel
