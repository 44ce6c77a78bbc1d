// The stripes are painted in drawRow, under what the style and the delegate draw, so selection
// and focus keep their usual look. Sorting moves the row items themselves (take and re-insert)
// rather than sorting the model, so that the owner's comparison sees any QTreeWidgetItem, also
// ones added through the plain QTreeWidget calls.
#include "explorer/TStripListView.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "platform/qt/ImageLibrary.h"

namespace zel {

namespace {

// The position matches the arrow values used by headerArrow(): 0 is up (ascending), 1 is down
// (descending).
constexpr const char* kArrowNames[2] = {"UP_ARR", "DOWN_ARR"};

// A picture the library cannot supply gives a null icon, which setHeaderArrow() takes as the sign
// to try loading it again.
QIcon loadArrow(int index) {
    const QPixmap picture = ImageLibrary::instance().bitmap(QLatin1String(kArrowNames[index]));
    return picture.isNull() ? QIcon() : QIcon(picture);
}

}  // namespace

TStripListView::TStripListView(QWidget* owner) : QTreeWidget(owner) {
    for (int i = 0; i < 2; ++i) arrowImages_[i] = loadArrow(i);
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own sorting stays off: it would place rows by its own item comparison, while the order
    // here must come from sortProc alone.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TStripListView::columnClick);
    setViewStyle(TViewStyle::vsReport);
}

TStripListView::~TStripListView() = default;

// A negative width leaves the column at the header's default. Outside the details style a new
// column after the caption starts hidden, as setViewStyle() does for the columns already there.
int TStripListView::addColumn(const QString& caption, int width, int tag) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    if (width >= 0) setColumnWidth(column, width);
    tags_.resize(column + 1, 0);
    arrows_.resize(column + 1, -1);
    tags_[column] = tag;
    if (column > 0 && style_ != TViewStyle::vsReport) setColumnHidden(column, true);
    return column;
}

// A column without a stored tag reads as 0, so sortByColumn() treats it as sortable.
int TStripListView::columnTag(int column) const {
    return column >= 0 && column < int(tags_.size()) ? tags_[column] : 0;
}

void TStripListView::setColumnTag(int column, int tag) {
    if (column < 0 || column >= columnCount()) return;
    if (column >= int(tags_.size())) tags_.resize(column + 1, 0);
    tags_[column] = tag;
}

QTreeWidgetItem* TStripListView::addRow(const QString& caption, const QStringList& subItems) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, caption);
    for (int i = 0; i < subItems.size(); ++i) item->setText(i + 1, subItems[i]);
    return item;
}

QTreeWidgetItem* TStripListView::selectedRow() const {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TStripListView::setStripes(bool on) {
    stripes_ = on;
    viewport()->update();
}

void TStripListView::setEvenRowColor(const QColor& color) {
    evenRowColor_ = color;
    viewport()->update();
}

// The palette is read on each call while no colour was set, so the odd stripes follow a later
// palette change.
QColor TStripListView::oddRowColor() const {
    return oddRowColor_.isValid() ? oddRowColor_ : palette().color(QPalette::Base);
}

void TStripListView::setOddRowColor(const QColor& color) {
    oddRowColor_ = color;
    viewport()->update();
}

// Position 0 gives the even colour and position 1 the odd one. The invalid colour returned
// otherwise tells drawRow() to paint nothing under the row.
QColor TStripListView::stripeColor(int position) const {
    if (!stripes_ || style_ != TViewStyle::vsReport) return {};
    return position % 2 == 0 ? evenRowColor_ : oddRowColor();
}

int TStripListView::headerArrow(int column) const {
    return column >= 0 && column < int(arrows_.size()) ? arrows_[column] : -1;
}

QIcon TStripListView::arrowImage(int index) const {
    return index == 0 || index == 1 ? arrowImages_[index] : QIcon();
}

void TStripListView::setViewStyle(TViewStyle style) {
    style_ = style;
    const bool report = style == TViewStyle::vsReport;
    setHeaderHidden(!report);
    for (int c = 1; c < columnCount(); ++c) setColumnHidden(c, !report);
    setIconSize(style == TViewStyle::vsIcon ? QSize(32, 32) : QSize(16, 16));
    viewport()->update();
}

void TStripListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The model row is the position in the list, and sortRows() moves the items themselves, so the
    // colours still alternate after a sort. The fill spans the whole viewport width and so also
    // covers the space beyond the last column.
    const QColor stripe = stripeColor(index.row());
    if (stripe.isValid())
        painter->fillRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()),
                          stripe);
    // The base call comes after the fill, otherwise the stripe would cover the text and the
    // selection.
    QTreeWidget::drawRow(painter, option, index);
}

void TStripListView::columnClick(int column) { sortByColumn(column); }

// With column 2 sorted ascending, a click on 2 makes it descending with arrow 1; a click on 0 then
// sorts column 0 ascending with arrow 0. The direction is settled before sortRows() runs because
// sortProc reads it through sortAscending().
void TStripListView::sortByColumn(int column) {
    if (column < 0 || column >= columnCount() || columnTag(column) < 0) return;
    if (column == sortColumn_) {
        sortAscending_ = !sortAscending_;
    } else {
        sortColumn_ = column;
        sortAscending_ = true;
    }
    for (int c = 0; c < columnCount(); ++c) setHeaderArrow(c, -1);
    if (!sortProc) return;
    setHeaderArrow(column, sortAscending_ ? 0 : 1);
    sortRows();
}

void TStripListView::setHeaderArrow(int column, int arrow) {
    if (column >= int(arrows_.size())) arrows_.resize(column + 1, -1);
    arrows_[column] = arrow;
    // Reload a missing picture: the library may have been loaded after this list was made.
    if (arrow >= 0 && arrowImages_[arrow].isNull()) arrowImages_[arrow] = loadArrow(arrow);
    headerItem()->setIcon(column, arrow < 0 ? QIcon() : arrowImages_[arrow]);
}

// Taking an item out of the tree loses its selection and the current row, so both are noted first
// and restored at the end. Between the two steps the local list holds the only pointers to the
// rows.
void TStripListView::sortRows() {
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(topLevelItemCount());
    while (topLevelItemCount() > 0) rows.append(takeTopLevelItem(0));
    const int column = sortColumn_;
    // Rows for which sortProc returns 0 keep the order they had, so sorting by one column and then
    // another leaves ties in the earlier order.
    std::stable_sort(rows.begin(), rows.end(),
                     [this, column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return sortProc(*a, *b, column) < 0;
                     });
    addTopLevelItems(rows);
    // NoUpdate moves the current row without selecting it; the selection is restored separately
    // below.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

}  // namespace zel
