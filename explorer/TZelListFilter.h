#pragma once
// The filter between the list's model (TZelListModel) and its two views. With a text set and
// sessions listed, only the sessions that TSessionFilter finds (the text in the name, address,
// port, server or comment, without case) are shown; the list's own items (products, versions)
// always are. One session can be kept shown whatever the text (keepShown): the one the user is
// naming. A new text or new rows forget it.
//
// Contract
// - Rows keep the model's order; the filter never sorts. Without a text every model row is shown
//   and the filter keeps no table at all.
// - A new text is applied at once as one layout change: persistent indexes (selection, current
//   row, an open editor) stay on their sessions when these stay shown, and become invalid when
//   they are hidden.
// - Rows the model inserts, removes or changes are shown or hidden by the same rule, with row
//   signals, so the views keep their selection and scroll position.
// - The source model outlives the filter (both belong to the list).
#include <QAbstractProxyModel>
#include <QString>
#include <vector>

#include "store/SessionFilter.h"

namespace zel {

class TZelListModel;

class TZelListFilter : public QAbstractProxyModel {
  public:
    TZelListFilter(TZelListModel* source, QObject* parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // A text is set and sessions are listed: rows may be hidden.
    bool active() const;
    // Keeps the session of snapshot index `index` shown (-1: none).
    void keepShown(int index);

    // Shown row -> model row and back (-1 when out of range or hidden).
    int sourceRow(int row) const;
    int shownRow(int sourceRow) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

  private:
    bool accepts(int sourceRow) const;
    // Rebuilds the table of shown rows from the model (no signals).
    void rebuild();
    void rebuildShownAt();
    // Applies the rows as a layout change, keeping persistent indexes on their model rows.
    void refilter();
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

    TZelListModel* source_;
    QString text_;
    TSessionFilter match_;
    int kept_ = -1;
    // Every model row shown, in order (no text, or no sessions): rows_ and shownAt_ are empty.
    bool all_ = true;
    std::vector<int> rows_;     // shown row -> model row (ascending)
    std::vector<int> shownAt_;  // model row -> shown row, -1 when hidden
    // Between a model's removal announcement and its end: the shown rows that go.
    int removeFirst_ = -1, removeLast_ = -1;
    // Across a model's layout change: the persistent indexes and their model rows.
    QModelIndexList layoutBefore_;
    std::vector<QPersistentModelIndex> layoutSource_;
};

}  // namespace zel
