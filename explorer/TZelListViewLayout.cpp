// How the list lays out its items: the report's columns and their widths (those of -1 fitted to
// the contents), and the four view styles over the report and the icon view. Kept apart from the
// list's rows and selection, which do not depend on how they are shown.
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

#include "explorer/TZelListView.h"

namespace zel {

// The header texts, widths_ and autoColumns_ all go by the same column number, so they are emptied
// together. An index left in autoColumns_ would make fitAutoColumns() resize a column that is
// gone.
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
    // widths_ keeps the negative value as well, which is how applyWidths() knows to leave this
    // column to fitAutoColumns().
    if (width < 0) autoColumns_.push_back(col);
    // Within an update the column is only recorded. Outside one the model announces it first,
    // because applyWidths() resizes header sections that must already exist.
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
    // The header may not have the recorded columns yet, so the requested width is returned; for a
    // fitted column that is the negative value, not pixels.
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
    // Adds 16 pixels to the text, so a caption 50 pixels wide gives 66. A column out of range has
    // an empty caption and gives 16.
    return fm.horizontalAdvance(columnCaption(column)) + 2 * 6 + 4;
}

void TZelListView::fitAutoColumns() {
    for (int col : autoColumns_) {
        report_->resizeColumnToContents(col);
        // The header text is the lower limit: contents of 40 pixels under a header needing 66 give
        // 66.
        int w = std::max(report_->header()->sectionSize(col), headerTextWidth(col));
        report_->header()->resizeSection(col, w);
    }
}

// Small icons stand in columns of one width, as wide as the longest caption (within limits).
void TZelListView::fitSmallIconGrid() {
    if (style_ != TViewStyle::vsSmallIcon) return;
    QFontMetrics fm(icons_->font());
    // The caption width is held between 60 and 300, and the cell adds 44: 100 gives 144, no rows
    // give 104, and 500 gives 344. Rows hidden by a filter are measured too, as the model is asked
    // and not the filter.
    int widest = 60;
    for (int row = 0; row < model_->count(); ++row)
        widest = std::max(widest, fm.horizontalAdvance(model_->caption(row)));
    widest = std::min(widest, 300);
    icons_->setGridSize(QSize(widest + 16 + 28, std::max(fm.height(), 16) + 6));
}

void TZelListView::setViewStyle(TViewStyle style) {
    // Must be read before style_ changes, since currentView() picks the view by style_; the new
    // view then gets the focus at the end.
    bool hadFocus = currentView()->hasFocus();
    style_ = style;
    switch (style) {
        case TViewStyle::vsReport:
            stack_->setCurrentWidget(report_);
            setFocusProxy(report_);
            break;
        case TViewStyle::vsIcon:
            // The three icon styles share one QListView, so each case sets every property another
            // may have changed.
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
            // Sets the grid size for this style; it returns early unless style_ is already
            // vsSmallIcon.
            fitSmallIconGrid();
            break;
        case TViewStyle::vsList:
            icons_->setViewMode(QListView::ListMode);
            icons_->setFlow(QListView::TopToBottom);
            icons_->setWrapping(true);
            icons_->setIconSize(QSize(16, 16));
            // An empty size turns the grid off, which the other two icon styles leave on.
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

}  // namespace zel
