#pragma once
// A list that paints the rows of its details (report) style in alternating colours and sorts its
// rows when the user clicks a column header, with an up or down arrow in the sorted column's
// header. It does not know how to compare rows: its owner supplies `sortProc`.
//
// Contract (for the windows that use it)
// - It is a QTreeWidget of flat rows: one QTreeWidgetItem per row, column 0 the caption, the
//   other columns the sub-items. Add rows with addRow() (or the QTreeWidget calls); the widget
//   owns its items. Whole-row selection, single selection, no tree decoration. Items are not
//   editable (QTreeWidgetItem's default flags), so in-place editing is refused unless an owner
//   makes an item editable.
// - Columns: addColumn(caption, width, tag). A column whose tag is negative is not sortable: a
//   click on its header does nothing at all. A width of -1 lets the last column take the rest.
// - Stripes: with stripes() on (the default) and the details style, rows 0, 2, 4, ... (positions
//   on screen order, i.e. after sorting) get evenRowColor() (E5E5E5) and rows 1, 3, 5, ...
//   oddRowColor() (the list's window colour, QPalette::Base: white by default). A selected row
//   is drawn selected over its stripe. Other styles paint no stripes.
// - View styles: vsReport (details, the default, with header); vsList and vsSmallIcon show the
//   captions only, without header; vsIcon the same with 32-pixel pictures.
// - Header click on a sortable column c:
//     c == sortColumn(): sortAscending() flips; otherwise sortColumn() becomes c and
//     sortAscending() true. Every header arrow is removed. With no sortProc, that is all (the
//     direction is tracked, nothing is reordered, no arrow). With one, column c shows "UP_ARR"
//     (ascending) or "DOWN_ARR" (descending) and the rows are sorted, stably, by
//     sortProc(a, b, c) < 0. sortProc compares for ascending order and must itself read
//     sortAscending() and negate its result when descending: the list reverses nothing.
//   sortByColumn(c) runs the same steps as a click (for keyboard use and tests).
// - Sorting keeps the selected and the current row (the QTreeWidgetItem pointers stay valid).
// - The arrows come from the image library (16 x 16, magenta transparent). When the library is
//   not loaded the arrows are null pictures and the header shows none; sorting still works.
// - A double click on a row emits QTreeWidget::itemDoubleClicked (not on empty space).
#include <QColor>
#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "explorer/TZelListView.h"  // TViewStyle

namespace zel {

class TStripListView : public QTreeWidget {
    Q_OBJECT
  public:
    // Negative: a comes first in ascending order; 0: equal; positive: a comes after b.
    using TSortProc =
        std::function<int(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column)>;

    explicit TStripListView(QWidget* owner = nullptr);
    ~TStripListView() override;

    // Columns. Returns the new column's position.
    int addColumn(const QString& caption, int width, int tag = 0);
    int columnTag(int column) const;
    void setColumnTag(int column, int tag);

    // Rows: caption in column 0, subItems in columns 1, 2, ...
    QTreeWidgetItem* addRow(const QString& caption, const QStringList& subItems = {});
    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int position) const { return topLevelItem(position); }
    // The selected row, or nullptr.
    QTreeWidgetItem* selectedRow() const;

    bool stripes() const { return stripes_; }
    void setStripes(bool on);
    QColor evenRowColor() const { return evenRowColor_; }
    void setEvenRowColor(const QColor& color);
    // Invalid (the default) means the list's window colour.
    QColor oddRowColor() const;
    void setOddRowColor(const QColor& color);
    // The stripe colour of a row position in the details style; invalid when no stripe is painted.
    QColor stripeColor(int position) const;

    bool sortAscending() const { return sortAscending_; }
    void setSortAscending(bool ascending) { sortAscending_ = ascending; }
    int sortColumn() const { return sortColumn_; }
    TSortProc sortProc;

    // The header picture of a column: 0 up arrow, 1 down arrow, -1 none.
    int headerArrow(int column) const;
    // The arrow pictures (index 0 "UP_ARR", index 1 "DOWN_ARR").
    QIcon arrowImage(int index) const;

    void setViewStyle(TViewStyle style);
    TViewStyle viewStyle() const { return style_; }

    // The header-click steps for column c.
    void sortByColumn(int column);

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

  private:
    void columnClick(int column);
    void setHeaderArrow(int column, int arrow);
    void sortRows();

    bool stripes_ = true;
    QColor evenRowColor_{0xE5, 0xE5, 0xE5};
    QColor oddRowColor_;
    bool sortAscending_ = true;
    int sortColumn_ = -1;
    std::vector<int> tags_;
    std::vector<int> arrows_;
    QIcon arrowImages_[2];
    TViewStyle style_ = TViewStyle::vsReport;
};

}  // namespace zel
