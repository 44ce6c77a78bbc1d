// What keeps the explorer's list current while the user works: the filter box (the list does the
// filtering, TZelListView::setFilterText; the window keeps the box, the shortcut and the count in
// the status bar in step) and the changes other programs make to the registry.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include "explorer/TOutsideChangeWatch.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"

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

void TfrmZelExplorer::takeOutsideChanges() {
    if (released_) return;
    QTreeWidgetItem* shown = tvMain->currentItem();
    for (QTreeWidgetItemIterator it(tvMain); *it; ++it)
        if (*it != shown)
            if (auto* ver = dynamic_cast<TZelNodeVer*>(TZelTreeView::objectOf(*it)))
                ver->forgetSessions();
    if (auto* ver = dynamic_cast<TZelNodeVer*>(nodeObjectOf(shown)))
        guarded([&] { ver->takeOutsideChanges(); });
    updateSessionCount();
}

}  // namespace zel
