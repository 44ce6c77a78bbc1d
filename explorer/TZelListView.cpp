// Two views over one model (TZelListModel) through the filter (TZelListFilter): a tree view for
// the report style and a list view for the icon styles. Both ask only for the rows they show.
// Rows in this class's interface are the rows shown (the filter's); the model's rows stay inside.
// Here: the views, the items and rows, the filter and the selection. The columns and the view
// styles are in TZelListViewLayout.cpp, caption editing and the mouse and keys in
// TZelListViewInput.cpp.
#include "explorer/TZelListView.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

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
    // Both views show the children of the level selected in the tree.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(report_),
                                    static_cast<QAbstractItemView*>(icons_)})
        view->setAccessibleName(QStringLiteral("Contents of the selected level"));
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

TZelListView::~TZelListView() {
    // The views let go of the filter before the model behind it goes.
    delete filter_;
}

void TZelListView::setImages(const QList<QIcon>& icons) {
    model_->icons = icons;
    model_->allRowsChanged();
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

void TZelListView::setSortByCaption(bool on) {
    sortByCaption_ = on;
    if (on && !updating_) model_->sortRows(true);
}

}  // namespace zel
