// A keystroke in the filter box re-filters every session of a version (there may be a hundred
// thousand): the rows are matched on the snapshot as it is (TSessionFilter, no QString made) and
// the views hear of it as one layout change. Hiding and showing rows one by one would send a
// signal pair per run of rows, each of which the views and the selection pay for.
#include "explorer/TZelListFilter.h"

#include <algorithm>

#include "explorer/TZelListModel.h"

namespace zel {

TZelListFilter::TZelListFilter(TZelListModel* source, QObject* parent)
    : QAbstractProxyModel(parent), source_(source) {
    // The base class does not translate the source's row changes, so the connections below do it,
    // keeping rows_ (shown row to source row) and shownAt_ (source row to shown row, -1 when
    // hidden) in step.
    QAbstractProxyModel::setSourceModel(source);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // The kept index belongs to the contents just replaced. The maps must be rebuilt before
        // endResetModel(), as views ask for rows on that signal.
        kept_ = -1;
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Unfiltered rows match the source one to one, so the range can be announced at
                // once. With a filter, which rows will show is known only when they are in the
                // source, so sourceRowsInserted() announces them.
                if (all_) beginInsertRows({}, first, last);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                sourceRowsAboutToBeRemoved(first, last);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); });
    connect(source, &QAbstractItemModel::dataChanged, this, &TZelListFilter::sourceDataChanged);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &TZelListFilter::sourceLayoutAboutToBeChanged);
    connect(source, &QAbstractItemModel::layoutChanged, this,
            &TZelListFilter::sourceLayoutChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

// A new text ends the exemption given by keepShown(). It is cleared before refilter() because
// accepts() reads it.
void TZelListFilter::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    match_ = TSessionFilter(text.toStdString());
    kept_ = -1;
    refilter();
}

// The answer takes effect only through rebuild(), which stores its opposite in all_; the other
// methods go by all_.
bool TZelListFilter::active() const {
    return !match_.empty() && source_->holdsSessions();
}

// Exempts one session, named by its snapshot index rather than its row, from the filter and shows
// it at once if hidden. A negative index ends the exemption, but a row already shown stays until
// it is tested again.
void TZelListFilter::keepShown(int index) {
    kept_ = index;
    if (all_ || index < 0) return;
    for (int s = 0; s < source_->count(); ++s)
        if (source_->snapshotIndexAt(s) == index && shownAt_[static_cast<size_t>(s)] < 0) {
            // rows_ is ascending, so the search gives the place that keeps it so: source row 3 put
            // into {1, 4} goes to position 1.
            const auto at = std::lower_bound(rows_.begin(), rows_.end(), s) - rows_.begin();
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
            rows_.insert(rows_.begin() + at, s);
            rebuildShownAt();
            endInsertRows();
            return;
        }
}

// A row that is not a session has nothing to match and is always accepted.
bool TZelListFilter::accepts(int sourceRow) const {
    const SessionSummaryRow* row = source_->sessionAt(sourceRow);
    if (!row) return true;
    return match_.matches(*row) || (kept_ >= 0 && source_->snapshotIndexAt(sourceRow) == kept_);
}

// With five source rows of which 1 and 3 match, rows_ becomes {1, 3} and shownAt_ {-1, 0, -1, 1,
// -1}. Going through the source in order leaves rows_ ascending, which the binary searches
// elsewhere depend on. Without a filter both stay empty and rows map to themselves.
void TZelListFilter::rebuild() {
    all_ = !active();
    rows_.clear();
    shownAt_.clear();
    if (all_) {
        rows_.shrink_to_fit();
        shownAt_.shrink_to_fit();
        return;
    }
    const int n = source_->count();
    shownAt_.assign(static_cast<size_t>(n), -1);
    for (int s = 0; s < n; ++s)
        if (accepts(s)) {
            shownAt_[static_cast<size_t>(s)] = static_cast<int>(rows_.size());
            rows_.push_back(s);
        }
}

// One row added or removed shifts the shown position of those after it, so the whole map is made
// again from rows_. It is sized by the source's present count, so rows_ must already use the
// source's present numbering.
void TZelListFilter::rebuildShownAt() {
    shownAt_.assign(static_cast<size_t>(source_->count()), -1);
    for (size_t r = 0; r < rows_.size(); ++r) shownAt_[static_cast<size_t>(rows_[r])] = static_cast<int>(r);
}

void TZelListFilter::refilter() {
    emit layoutAboutToBeChanged();
    // Read after the signal, so that persistent indexes which views create in answer to it are
    // included.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> held;
    held.reserve(static_cast<size_t>(before.size()));
    // The source rows must be noted before rebuild() replaces the map that translates them.
    for (const QModelIndex& idx : before) held.push_back(sourceRow(idx.row()));
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = shownRow(held[static_cast<size_t>(i)]);
        // A row the new filter hides gets an invalid index, which drops it from selections and
        // other holders of persistent indexes.
        after << (row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int TZelListFilter::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return all_ ? row : rows_[static_cast<size_t>(row)];
}

int TZelListFilter::shownRow(int sourceRow) const {
    if (sourceRow < 0) return -1;
    if (all_) return sourceRow < source_->count() ? sourceRow : -1;
    return static_cast<size_t>(sourceRow) < shownAt_.size()
               ? shownAt_[static_cast<size_t>(sourceRow)]
               : -1;
}

QModelIndex TZelListFilter::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 ||
        column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TZelListFilter::parent(const QModelIndex&) const {
    return {};
}

int TZelListFilter::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return all_ ? source_->count() : static_cast<int>(rows_.size());
}

int TZelListFilter::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_->columnCount();
}

bool TZelListFilter::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QVariant TZelListFilter::headerData(int section, Qt::Orientation o, int role) const {
    // The proxy's default maps the section through row 0, which an empty filter result lacks.
    if (o == Qt::Vertical) section = sourceRow(section);
    return source_->headerData(section, o, role);
}

QModelIndex TZelListFilter::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid()) return {};
    const int s = sourceRow(proxyIndex.row());
    return s < 0 ? QModelIndex() : source_->index(s, proxyIndex.column());
}

QModelIndex TZelListFilter::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int row = shownRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

// Runs when the source already holds the new rows. With rows_ {1, 2, 5} and rows 2 to 3 inserted,
// the shift gives {1, 4, 7}; the new rows that are accepted are then added and announced one at a
// time.
void TZelListFilter::sourceRowsInserted(int first, int last) {
    if (all_) {
        endInsertRows();
        return;
    }
    const int n = last - first + 1;
    for (int& s : rows_)
        if (s >= first) s += n;
    // Needed even if no new row is accepted, since the source's numbering and count have changed.
    rebuildShownAt();
    for (int s = first; s <= last; ++s) {
        if (!accepts(s)) continue;
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), s) - rows_.begin();
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
        rows_.insert(rows_.begin() + at, s);
        rebuildShownAt();
        endInsertRows();
    }
}

// Views must hear of a removal while the rows still exist, so the shown run is worked out here and
// erased in sourceRowsRemoved(). With rows_ {1, 4, 6, 9} and rows 4 to 6 going, the run is
// positions 1 to 2.
void TZelListFilter::sourceRowsAboutToBeRemoved(int first, int last) {
    if (all_) {
        beginRemoveRows({}, first, last);
        return;
    }
    // Rows keep the model's order, so the shown rows that go are one run.
    const auto lo = std::lower_bound(rows_.begin(), rows_.end(), first) - rows_.begin();
    const auto hi = std::upper_bound(rows_.begin(), rows_.end(), last) - rows_.begin();
    // -1 tells sourceRowsRemoved() that no shown row goes, so that it does not call
    // endRemoveRows() without its begin.
    removeFirst_ = removeLast_ = -1;
    if (lo == hi) return;
    removeFirst_ = static_cast<int>(lo);
    removeLast_ = static_cast<int>(hi) - 1;
    beginRemoveRows({}, removeFirst_, removeLast_);
}

// Continuing that example, rows_ is {1, 9} after the erase, and 9 becomes 6 because three rows
// went before it. Both maps must be right before endRemoveRows(), when views ask again.
void TZelListFilter::sourceRowsRemoved(int first, int last) {
    if (all_) {
        endRemoveRows();
        return;
    }
    if (removeFirst_ >= 0)
        rows_.erase(rows_.begin() + removeFirst_, rows_.begin() + removeLast_ + 1);
    const int n = last - first + 1;
    for (int& s : rows_)
        if (s > last) s -= n;
    rebuildShownAt();
    if (removeFirst_ >= 0) endRemoveRows();
    removeFirst_ = removeLast_ = -1;
}

void TZelListFilter::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    if (all_) {
        emit dataChanged(index(topLeft.row(), topLeft.column()),
                         index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // A changed session may now match or no longer match.
    for (int s = topLeft.row(); s <= bottomRight.row(); ++s) {
        // Read afresh for each row, since an earlier pass may have shifted the shown positions.
        const int row = shownAt_[static_cast<size_t>(s)];
        const bool want = accepts(s);
        if (row >= 0 && !want) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            rebuildShownAt();
            endRemoveRows();
        } else if (row < 0 && want) {
            const auto at = std::lower_bound(rows_.begin(), rows_.end(), s) - rows_.begin();
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
            rows_.insert(rows_.begin() + at, s);
            rebuildShownAt();
            endInsertRows();
        }
    }
    // The changed source rows still shown form one run in rows_, so one signal covers them;
    // nothing is sent when the run is empty.
    const auto lo = std::lower_bound(rows_.begin(), rows_.end(), topLeft.row()) - rows_.begin();
    const auto hi = std::upper_bound(rows_.begin(), rows_.end(), bottomRight.row()) - rows_.begin();
    if (lo < hi)
        emit dataChanged(index(static_cast<int>(lo), topLeft.column()),
                         index(static_cast<int>(hi) - 1, bottomRight.column()), roles);
}

// Shown positions mean nothing once the source has reordered its rows, so each persistent index is
// turned into a source index while the old maps still hold.
void TZelListFilter::sourceLayoutAboutToBeChanged() {
    emit layoutAboutToBeChanged();
    layoutBefore_ = persistentIndexList();
    layoutSource_.clear();
    for (const QModelIndex& idx : layoutBefore_) layoutSource_.emplace_back(mapToSource(idx));
}

void TZelListFilter::sourceLayoutChanged() {
    // The source rows have new numbers, so the filter is applied again. The kept session is found
    // by its snapshot index and stays shown wherever it moved.
    rebuild();
    QModelIndexList after;
    for (size_t i = 0; i < layoutSource_.size(); ++i)
        after << mapFromSource(layoutSource_[i]);
    // Old and new indexes are paired by position, so a hidden row must add an invalid index rather
    // than be skipped.
    changePersistentIndexList(layoutBefore_, after);
    layoutBefore_.clear();
    layoutSource_.clear();
    emit layoutChanged();
}

}  // namespace zel
