// What the user does to the list's items: renaming a caption (F2, a slow click on the selected
// item or editCaption; the editor itself is the delegate the views get in TZelListView.cpp) and
// the mouse and keys the list hands to its owner through the on... hooks. Kept apart from the
// rows and the selection, which the owner fills and reads: this part follows the user's input.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

#include "explorer/TZelListFilter.h"
#include "explorer/TZelListView.h"

namespace zel {

void TZelListView::scheduleEdit(int row) {
    pendingIndex_ = QPersistentModelIndex(filter_->index(row, 0));
    pendingEdit_->start(QApplication::doubleClickInterval());
}

void TZelListView::cancelScheduledEdit() {
    pendingEdit_->stop();
    pendingIndex_ = QPersistentModelIndex();
}

bool TZelListView::hasScheduledEdit() const {
    return pendingEdit_->isActive();
}

void TZelListView::setEditingIndex(const QModelIndex& index) {
    editingIndex_ = QPersistentModelIndex(index);
}

TZelListItem* TZelListView::editedItem() const {
    return isEditing() && editingIndex_.isValid() ? item(editingIndex_.row()) : nullptr;
}

void TZelListView::cancelEditing() {
    if (!editor_) return;
    // As Escape in the editor: closed without committing (onEdited still runs).
    QWidget* editor = editor_;
    emit currentView()->itemDelegate()->closeEditor(editor,
                                                    QAbstractItemDelegate::RevertModelCache);
}

void TZelListView::editCaption(TZelListItem* item) {
    int row = indexOf(item);
    if (row < 0) return;
    QAbstractItemView* v = currentView();
    v->setFocus();
    setSelected(item);
    v->edit(filter_->index(row, 0));
}

bool TZelListView::isEditing() const {
    return !editor_.isNull();
}

bool TZelListView::editAllowed(int row) {
    TZelListItem* it = item(row);
    if (!it) return false;
    bool allow = false;
    if (onEditing) onEditing(it, allow);
    // A name typed that the filter does not find leaves the row in sight.
    if (allow) keepShown(it);
    return allow;
}

void TZelListView::commitEdit(int row, const QString& text) {
    TZelListItem* it = item(row);
    if (!it) return;
    QString s = text;
    if (onEdited) onEdited(it, s);
    setCaption(it, s);
}

void TZelListView::cancelEdit(int row) {
    TZelListItem* it = item(row);
    if (!it) return;
    QString s = it->caption;
    if (onEdited) onEdited(it, s);
    setCaption(it, s);
}

bool TZelListView::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        QString text = ke->text();
        if (onKeyPress && text.size() == 1 && text[0].isPrint()) {
            QChar c = text[0];
            onKeyPress(c);
            if (c.isNull()) return true;
            if (c != text[0]) {
                editor->insert(QString(c));
                return true;
            }
        }
        return false;
    }
    if (editor) return false;
    bool onViewport = watched == report_->viewport() || watched == icons_->viewport();
    bool onView = watched == report_ || watched == icons_;
    if (onViewport) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                QPoint pos = me->position().toPoint();
                if (me->button() == Qt::RightButton) {
                    // As a Windows list view does: the item under the mouse becomes the
                    // selection, a press on empty space clears it; then the menu.
                    QModelIndex idx = currentView()->indexAt(pos);
                    if (idx.isValid())
                        setSelected(item(idx.row()));
                    else
                        clearSelection();
                    if (onMouseDown) onMouseDown(me->button(), pos);
                    return true;
                }
                if (onMouseDown) onMouseDown(me->button(), pos);
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (onMouseMove) onMouseMove(me->buttons(), me->position().toPoint());
                break;
            }
            case QEvent::MouseButtonDblClick: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::RightButton) {
                    // A quick second right-click is another press: the menu again.
                    QMouseEvent press(QEvent::MouseButtonPress, me->position(),
                                      me->globalPosition(), me->button(), me->buttons(),
                                      me->modifiers());
                    return eventFilter(watched, &press);
                }
                if (me->button() == Qt::LeftButton) cancelScheduledEdit();
                if (me->button() == Qt::LeftButton && onDblClick) {
                    onDblClick();
                    return true;
                }
                break;
            }
            default:
                break;
        }
    } else if (onView) {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (onKeyDown && onKeyDown(static_cast<QKeyEvent*>(event))) return true;
                break;
            case QEvent::FocusIn:
                if (onEnter) onEnter();
                break;
            case QEvent::FocusOut:
                if (onExit) onExit();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zel
