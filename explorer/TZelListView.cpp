// Two views over one model (TZelListModel) through the filter (TZelListFilter): a tree view for
// the report style and a list view for the icon styles. Both ask only for the rows they show.
// Rows in this class's interface are the rows shown (the filter's); the model's rows stay inside.
#include "explorer/TZelListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "explorer/TZelListFilter.h"

namespace zel {

namespace {

// The caption editor: a line edit whose typed characters pass through the list's key filter.
class CaptionDelegate : public QStyledItemDelegate {
  public:
    CaptionDelegate(TZelListView* list) : QStyledItemDelegate(list), list_(list) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setObjectName(QStringLiteral("lvMainCaptionEdit"));
            edit->installEventFilter(list_);
            edit->setProperty("zelRow", index.row());
            list_->setEditingIndex(index);
            edit->setProperty("zelCommitted", false);
            list_->setEditor(edit);
        }
        return w;
    }
    // Only once, when the editor opens: rows change under an open editor (another program
    // changed the session's columns, the current mark moved), and what the user typed stays.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property("zelFilled").toBool()) return;
        editor->setProperty("zelFilled", true);
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        editor->setProperty("zelCommitted", true);
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        list_->setEditor(nullptr);
        if (!editor->property("zelCommitted").toBool()) list_->cancelEdit(index.row());
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    TZelListView* list_;
};

template <class View>
class GuardedView : public View {
  public:
    GuardedView(TZelListView* list) : View(list), list_(list) {}

  protected:
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
              QEvent* event) override {
        if (!index.isValid()) return false;
        if (this->state() == QAbstractItemView::EditingState) return false;
        // Triggers the list does not rename on (the focus making a row current, for one) need
        // no item: a shown list makes items only for rows someone works with.
        if (trigger != QAbstractItemView::AllEditTriggers && !(this->editTriggers() & trigger))
            return false;
        // A click on the selected item renames it only when no second click follows; the list
        // keeps that wait itself, so that a double-click can call it off.
        if (trigger == QAbstractItemView::SelectedClicked) {
            if (!(this->editTriggers() & QAbstractItemView::SelectedClicked)) return false;
            list_->scheduleEdit(index.row());
            return true;
        }
        if (!list_->editAllowed(index.row())) return false;
        QModelIndex first = index.sibling(index.row(), 0);
        return View::edit(first, trigger, event);
    }

  private:
    TZelListView* list_;
};

}  // namespace

TZelListView::TZelListView(QWidget* parent) : QWidget(parent) {
    model_ = new TZelListModel(this);
    filter_ = new TZelListFilter(model_, this);
    model_->onCommit = [this](int row, const QString& text) {
        commitEdit(filter_->shownRow(row), text);
    };
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    report_ = new GuardedView<QTreeView>(this);
    report_->setObjectName(QStringLiteral("lvMainReport"));
    report_->setModel(filter_);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setItemsExpandable(false);
    report_->setAllColumnsShowFocus(true);
    report_->header()->setStretchLastSection(false);
    report_->header()->setSectionsMovable(false);
    report_->setIconSize(QSize(16, 16));

    icons_ = new GuardedView<QListView>(this);
    icons_->setObjectName(QStringLiteral("lvMainIcons"));
    icons_->setModel(filter_);
    icons_->setSelectionModel(report_->selectionModel());
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setLayoutMode(QListView::Batched);
    icons_->setBatchSize(500);

    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        v->setItemDelegate(new CaptionDelegate(this));
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        stack_->addWidget(v);
    }
    // Selection shown also without focus: inactive highlight = active highlight.
    QPalette pal = report_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    report_->setPalette(pal);
    icons_->setPalette(pal);
    setFocusProxy(report_);
    setViewStyle(TViewStyle::vsReport);

    pendingEdit_ = new QTimer(this);
    pendingEdit_->setSingleShot(true);
    connect(pendingEdit_, &QTimer::timeout, this, [this] {
        const QPersistentModelIndex index = pendingIndex_;
        pendingIndex_ = QPersistentModelIndex();
        // Only while the clicked item is still the one selected.
        if (!index.isValid() || isEditing() || selected() != item(index.row())) return;
        currentView()->edit(filter_->index(index.row(), 0));
    });
}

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

TZelListView::~TZelListView() {
    // The views let go of the filter before the model behind it goes.
    delete filter_;
}

void TZelListView::setImages(const QList<QIcon>& icons) {
    model_->icons = icons;
    model_->allRowsChanged();
}

void TZelListView::clearColumns() {
    model_->headers.clear();
    autoColumns_.clear();
    widths_.clear();
    if (!updating_) model_->headersChanged();
}

int TZelListView::addColumn(const QString& caption, int width) {
    model_->headers << caption;
    int col = static_cast<int>(model_->headers.size()) - 1;
    widths_.push_back(width);
    if (width < 0) autoColumns_.push_back(col);
    if (!updating_) {
        model_->headersChanged();
        applyWidths();
    }
    return col;
}

void TZelListView::applyWidths() {
    for (size_t i = 0; i < widths_.size(); ++i)
        if (widths_[i] >= 0) report_->header()->resizeSection(static_cast<int>(i), widths_[i]);
    fitAutoColumns();
}

int TZelListView::columnCount() const {
    return static_cast<int>(model_->headers.size());
}

QString TZelListView::columnCaption(int column) const {
    return column >= 0 && column < model_->headers.size() ? model_->headers[column] : QString();
}

int TZelListView::columnWidth(int column) const {
    if (column < 0 || column >= columnCount()) return 0;
    if (updating_) return widths_[column];
    return report_->header()->sectionSize(column);
}

void TZelListView::setColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) return;
    widths_[column] = width;
    if (!updating_) report_->header()->resizeSection(column, width);
}

int TZelListView::headerTextWidth(int column) const {
    QFontMetrics fm(report_->header()->font());
    return fm.horizontalAdvance(columnCaption(column)) + 2 * 6 + 4;
}

void TZelListView::fitAutoColumns() {
    for (int col : autoColumns_) {
        report_->resizeColumnToContents(col);
        int w = std::max(report_->header()->sectionSize(col), headerTextWidth(col));
        report_->header()->resizeSection(col, w);
    }
}

void TZelListView::beginUpdate() {
    if (updating_++ == 0) model_->beginReset();
}

void TZelListView::endUpdate() {
    if (updating_ == 0) return;
    if (--updating_ > 0) return;
    if (sortByCaption_) model_->sortRows(false);
    model_->endReset();
    applyWidths();
    fitSmallIconGrid();
}

void TZelListView::clear() {
    if (updating_) {
        model_->clearRows();
        return;
    }
    model_->beginReset();
    model_->clearRows();
    model_->endReset();
}

void TZelListView::setSessionRows(std::shared_ptr<TSessionRows> rows,
                                  TZelListModel::NodeOf nodeOf) {
    if (updating_) {
        model_->setSessionRows(std::move(rows), std::move(nodeOf));
        return;
    }
    model_->beginReset();
    model_->setSessionRows(std::move(rows), std::move(nodeOf));
    if (sortByCaption_) model_->sortRows(false);
    model_->endReset();
}

TZelListItem* TZelListView::addItem(const QString& caption, int imageIndex, TZelShellNode* data) {
    auto item = std::make_unique<TZelListItem>();
    item->caption = caption;
    item->imageIndex = imageIndex;
    item->data = data;
    TZelListItem* raw = item.get();
    if (model_->holdsSessions()) clear();
    if (updating_) {
        model_->appendItem(std::move(item));
        return raw;
    }
    int row = model_->count();
    if (sortByCaption_) {
        int lo = 0, hi = row;  // the first row whose caption sorts after the new one
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (TZelListModel::lessCaption(caption, model_->caption(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        row = lo;
    }
    model_->insertItem(row, std::move(item));
    if (!autoColumns_.empty()) fitAutoColumns();
    return raw;
}

void TZelListView::setSubItems(TZelListItem* item, const QStringList& subItems) {
    if (!item) return;
    model_->setSubItems(item, subItems);
    if (!updating_) {
        int row = model_->rowOf(item);
        if (row >= 0) model_->rowChanged(row);
    }
}

void TZelListView::setCaption(TZelListItem* item, const QString& caption) {
    if (!item) return;
    model_->setCaption(item, caption);
    if (updating_) return;
    int row = model_->rowOf(item);
    if (row >= 0) model_->rowChanged(row);
    if (sortByCaption_) model_->sortRows(true);
}

void TZelListView::setImageIndex(TZelListItem* item, int imageIndex) {
    if (!item || item->imageIndex == imageIndex) return;
    model_->setImageIndex(item, imageIndex);
    if (updating_) return;
    int row = model_->rowOf(item);
    if (row >= 0) model_->rowChanged(row);
}

void TZelListView::setAllImageIndexes(int imageIndex) {
    model_->setAllImageIndexes(imageIndex);
}

int TZelListView::count() const {
    return filter_->rowCount();
}

int TZelListView::totalCount() const {
    return model_->count();
}

TZelListItem* TZelListView::item(int row) const {
    return model_->item(filter_->sourceRow(row));
}

QString TZelListView::caption(int row) const {
    return model_->caption(filter_->sourceRow(row));
}

int TZelListView::indexOf(const TZelListItem* item) const {
    return filter_->shownRow(model_->rowOf(item));
}

void TZelListView::setFilterText(const QString& text) {
    filter_->setText(text);
}

QString TZelListView::filterText() const {
    return filter_->text();
}

bool TZelListView::filtering() const {
    return filter_->active();
}

void TZelListView::keepShown(TZelListItem* item) {
    if (item && item->source >= 0) filter_->keepShown(item->source);
}

QAbstractItemModel* TZelListView::shownModel() const {
    return filter_;
}

bool TZelListView::applySessionRows(TSessionRows fresh) {
    if (!model_->holdsSessions()) return false;
    // The selected session and the first row shown, found again by name should the model be
    // reset (many changes at once); row signals keep them by themselves.
    QAbstractItemView* view = currentView();
    const TZelListItem* sel = selected();
    const QString selectedName = sel ? sel->caption : QString();
    const QPersistentModelIndex top(view->indexAt(QPoint(1, 1)));
    const QString topName = top.isValid() ? caption(top.row()) : QString();
    if (!model_->applySessionRows(std::move(fresh))) return false;
    if (!selectedName.isEmpty() && !selected())
        if (TZelListItem* again = findCaption(selectedName); again && indexOf(again) >= 0)
            setSelected(again);
    QModelIndex topNow = top;
    if (!topNow.isValid() && !topName.isEmpty())
        if (TZelListItem* t = findCaption(topName); t && indexOf(t) >= 0)
            topNow = filter_->index(indexOf(t), 0);
    // Rows inserted or removed above keep the same sessions in sight.
    if (topNow.isValid() && view->indexAt(QPoint(1, 1)) != topNow)
        view->scrollTo(topNow, QAbstractItemView::PositionAtTop);
    if (!autoColumns_.empty()) fitAutoColumns();
    return true;
}

uint64_t TZelListView::editCount() const {
    return model_->editCount();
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
    emit currentView()->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

TZelListItem* TZelListView::findCaption(const QString& caption) const {
    return model_->findCaption(caption);
}

bool TZelListView::holdsSessions() const {
    return model_->holdsSessions();
}

QItemSelectionModel* TZelListView::selectionModel() const {
    return report_->selectionModel();
}

TZelListItem* TZelListView::selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : item(rows.first().row());
}

int TZelListView::selectedCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void TZelListView::setSelected(TZelListItem* item) {
    int row = indexOf(item);
    if (row < 0) return;
    selectionModel()->setCurrentIndex(
        filter_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TZelListView::clearSelection() {
    selectionModel()->clearSelection();
}

void TZelListView::makeVisible(TZelListItem* item) {
    int row = indexOf(item);
    if (row >= 0) currentView()->scrollTo(filter_->index(row, 0), QAbstractItemView::EnsureVisible);
}

void TZelListView::setFocused(TZelListItem* item) {
    int row = indexOf(item);
    if (row >= 0)
        selectionModel()->setCurrentIndex(filter_->index(row, 0), QItemSelectionModel::NoUpdate);
}

TZelListItem* TZelListView::focused() const {
    QModelIndex cur = selectionModel()->currentIndex();
    return cur.isValid() ? item(cur.row()) : nullptr;
}

// Small icons stand in columns of one width, as wide as the longest caption (within limits).
void TZelListView::fitSmallIconGrid() {
    if (style_ != TViewStyle::vsSmallIcon) return;
    QFontMetrics fm(icons_->font());
    int widest = 60;
    for (int row = 0; row < model_->count(); ++row)
        widest = std::max(widest, fm.horizontalAdvance(model_->caption(row)));
    widest = std::min(widest, 300);
    icons_->setGridSize(QSize(widest + 16 + 28, std::max(fm.height(), 16) + 6));
}

void TZelListView::setSortByCaption(bool on) {
    sortByCaption_ = on;
    if (on && !updating_) model_->sortRows(true);
}

void TZelListView::setViewStyle(TViewStyle style) {
    bool hadFocus = currentView()->hasFocus();
    style_ = style;
    switch (style) {
        case TViewStyle::vsReport:
            stack_->setCurrentWidget(report_);
            setFocusProxy(report_);
            break;
        case TViewStyle::vsIcon:
            icons_->setViewMode(QListView::IconMode);
            icons_->setFlow(QListView::LeftToRight);
            icons_->setWrapping(true);
            icons_->setIconSize(QSize(32, 32));
            icons_->setGridSize(QSize(100, 76));
            icons_->setWordWrap(true);
            icons_->setUniformItemSizes(false);
            icons_->setSpacing(0);
            break;
        case TViewStyle::vsSmallIcon:
            icons_->setViewMode(QListView::ListMode);
            icons_->setFlow(QListView::LeftToRight);
            icons_->setWrapping(true);
            icons_->setIconSize(QSize(16, 16));
            icons_->setWordWrap(false);
            icons_->setUniformItemSizes(false);
            icons_->setSpacing(0);
            fitSmallIconGrid();
            break;
        case TViewStyle::vsList:
            icons_->setViewMode(QListView::ListMode);
            icons_->setFlow(QListView::TopToBottom);
            icons_->setWrapping(true);
            icons_->setIconSize(QSize(16, 16));
            icons_->setGridSize(QSize());
            icons_->setWordWrap(false);
            icons_->setUniformItemSizes(false);
            icons_->setSpacing(2);
            break;
    }
    if (style != TViewStyle::vsReport) {
        stack_->setCurrentWidget(icons_);
        setFocusProxy(icons_);
    }
    if (hadFocus) currentView()->setFocus();
}

QAbstractItemView* TZelListView::currentView() const {
    return style_ == TViewStyle::vsReport ? static_cast<QAbstractItemView*>(report_)
                                          : static_cast<QAbstractItemView*>(icons_);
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
