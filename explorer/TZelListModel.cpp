// A version may hold a hundred thousand sessions: the model keeps the catalog's rows as they were
// read (UTF-8) and makes a QString only for a cell that a view paints, instead of five item
// objects and a node object per session.
#include "explorer/TZelListModel.h"

#include <algorithm>

#include "explorer/TZelShellNode.h"
#include "platform/qt/Utf8Text.h"

namespace zel {

namespace {

// Snapshot names and columns are UTF-8, so a QString is converted before it is stored in or
// compared with them.
std::string utf8(const QString& s) {
    return s.toStdString();
}

constexpr int kSessionPicture = 3;
constexpr int kCurrentSessionPicture = 4;
// Stands in rowOf_ for a snapshot index that has no list row; rowOf() turns it into -1.
constexpr uint32_t kNoRow = UINT32_MAX;

// The current mark is compared as well, so that applySessionRows() also updates a session whose
// mark alone has moved.
bool sameColumns(const SessionSummaryRow& a, const SessionSummaryRow& b) {
    return a.isDefault == b.isDefault && a.sameColumns(b);
}

}  // namespace

TZelListModel::TZelListModel(QObject* parent) : QAbstractTableModel(parent) {}

TZelListModel::~TZelListModel() = default;

int TZelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// At least one column even before headers are set, because rowChanged() and allRowsChanged() build
// an index from columnCount() - 1.
int TZelListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(headers.size()));
}

// For sessions the text is converted from the snapshot on each call and no TZelListItem is made,
// so painting and scrolling leave handles_ alone.
QVariant TZelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const int col = index.column();
    if (sessions_) {
        const SessionSummaryRow& r = (*sessions_)[order_[static_cast<size_t>(index.row())]];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                switch (col) {
                    case 0: return utf8ToQString(r.name);
                    case 1: return utf8ToQString(r.address());
                    case 2: return utf8ToQString(r.port());
                    case 3: return utf8ToQString(r.server());
                    case 4: return utf8ToQString(r.comment());
                    default: return QString();
                }
            case Qt::DecorationRole: {
                const int image = r.isDefault ? kCurrentSessionPicture : kSessionPicture;
                if (col == 0 && image < icons.size()) return icons[image];
                return {};
            }
            default:
                return {};
        }
    }
    const TZelListItem& it = *items_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (col == 0) return it.caption;
            // Column 0 is the caption, so column 1 reads subItems[0]; an item with fewer sub-items
            // than the header has columns shows empty cells.
            return col - 1 < it.subItems.size() ? it.subItems[col - 1] : QString();
        case Qt::DecorationRole:
            if (col == 0 && it.imageIndex >= 0 && it.imageIndex < icons.size())
                return icons[it.imageIndex];
            return {};
        default:
            return {};
    }
}

QVariant TZelListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headers.size())
        return headers[section];
    return {};
}

Qt::ItemFlags TZelListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0) f |= Qt::ItemIsEditable;
    return f;
}

// The model does not store the text itself: it hands the model row and the text to onCommit, and
// the caption changes only when setCaption() is called.
bool TZelListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0) return false;
    if (onCommit) onCommit(index.row(), value.toString());
    return true;
}

// Destroys every item and handle, so pointers obtained from item() or findCaption() end here. The
// snapshot itself lives on while someone else shares it. No signal is sent; callers wrap this in
// beginReset() and endReset().
void TZelListModel::clearRows() {
    items_.clear();
    handles_.clear();
    sessions_.reset();
    nodeOf_ = nullptr;
    order_.clear();
    rowOf_.clear();
}

// `rows` is taken by value, so passing the snapshot already shown survives clearRows(). A null
// pointer leaves an empty model for list items. Rows come out in snapshot order and sorting is
// left to the caller. With the names a, gone, b the result is order_ {0, 2} and rowOf_ {0, kNoRow,
// 1}.
void TZelListModel::setSessionRows(std::shared_ptr<TSessionRows> rows, NodeOf nodeOf) {
    clearRows();
    sessions_ = std::move(rows);
    if (!sessions_) return;
    nodeOf_ = std::move(nodeOf);
    order_.clear();
    order_.reserve(sessions_->size());
    for (size_t i = 0; i < sessions_->size(); ++i)
        if ((*sessions_)[i].name != kGoneName) order_.push_back(static_cast<uint32_t>(i));
    rebuildRowOf();
}

void TZelListModel::appendItem(std::unique_ptr<TZelListItem> item) {
    items_.push_back(std::move(item));
}

// For the list's own items only: order_ and rowOf_ are not touched. `row` must lie between 0 and
// the number of items, the latter meaning at the end.
void TZelListModel::insertItem(int row, std::unique_ptr<TZelListItem> item) {
    beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, std::move(item));
    endInsertRows();
}

void TZelListModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TZelListModel::allRowsChanged() {
    if (count() > 0) emit dataChanged(index(0, 0), index(count() - 1, columnCount() - 1));
}

// The number of headers decides columnCount(), so the views are told by a full reset; persistent
// indexes do not survive it.
void TZelListModel::headersChanged() {
    beginResetModel();
    endResetModel();
}

// Sessions are counted by order_, not by the snapshot, which still contains the gone ones.
int TZelListModel::count() const {
    return sessions_ ? static_cast<int>(order_.size()) : static_cast<int>(items_.size());
}

// Overwrites every field except source from the snapshot. A change made only in the handle is
// therefore lost here, which is why the setters write the snapshot first and refill afterwards.
void TZelListModel::refill(TZelListItem& h) const {
    const SessionSummaryRow& r = (*sessions_)[static_cast<size_t>(h.source)];
    h.caption = utf8ToQString(r.name);
    h.imageIndex = r.isDefault ? kCurrentSessionPicture : kSessionPicture;
    h.subItems = QStringList{utf8ToQString(r.address()), utf8ToQString(r.port()),
                             utf8ToQString(r.server()), utf8ToQString(r.comment())};
    h.data = nodeOf_ ? nodeOf_(static_cast<uint32_t>(h.source)) : nullptr;
}

// One handle per snapshot index, so sorting does not disturb it and repeated requests give the
// same pointer. The map holds unique_ptrs, so the object stays put when the map grows.
TZelListItem* TZelListModel::handleOf(uint32_t index) {
    auto& slot = handles_[index];
    if (!slot) {
        slot = std::make_unique<TZelListItem>();
        slot->source = static_cast<int>(index);
    }
    refill(*slot);
    return slot.get();
}

TZelListItem* TZelListModel::item(int row) {
    if (row < 0 || row >= count()) return nullptr;
    if (sessions_) return handleOf(order_[static_cast<size_t>(row)]);
    return items_[static_cast<size_t>(row)].get();
}

// For sessions the item must be the very handle registered under its source; any other object, or
// a session that has gone, gives -1. Own items are searched one by one by address.
int TZelListModel::rowOf(const TZelListItem* item) const {
    if (!item) return -1;
    if (sessions_) {
        if (item->source < 0 || static_cast<size_t>(item->source) >= rowOf_.size()) return -1;
        auto it = handles_.find(static_cast<uint32_t>(item->source));
        if (it == handles_.end() || it->second.get() != item) return -1;
        const uint32_t row = rowOf_[static_cast<size_t>(item->source)];
        return row == kNoRow ? -1 : static_cast<int>(row);
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

// An exact, case-sensitive match. The caption is converted once to UTF-8 instead of making a
// QString for each snapshot row. The gone name is refused first, as it would otherwise match a
// buried row.
TZelListItem* TZelListModel::findCaption(const QString& caption) {
    if (sessions_) {
        const std::string wanted = utf8(caption);
        if (wanted == kGoneName) return nullptr;
        for (size_t i = 0; i < sessions_->size(); ++i)
            if ((*sessions_)[i].name == wanted) return handleOf(static_cast<uint32_t>(i));
        return nullptr;
    }
    for (const auto& r : items_)
        if (r->caption == caption) return r.get();
    return nullptr;
}

// The pointer leads into the snapshot vector, which applySessionRows() may reallocate when it
// appends; do not keep it across that call.
const SessionSummaryRow* TZelListModel::sessionAt(int row) const {
    if (!sessions_ || row < 0 || row >= count()) return nullptr;
    return &(*sessions_)[order_[static_cast<size_t>(row)]];
}

int TZelListModel::snapshotIndexAt(int row) const {
    if (!sessions_ || row < 0 || row >= count()) return -1;
    return static_cast<int>(order_[static_cast<size_t>(row)]);
}

QString TZelListModel::caption(int row) const {
    if (row < 0 || row >= count()) return {};
    if (sessions_) return utf8ToQString((*sessions_)[order_[static_cast<size_t>(row)]].name);
    return items_[static_cast<size_t>(row)]->caption;
}

// Neither signals nor sorts: the caller follows with rowChanged() and sortRows() where needed.
void TZelListModel::setCaption(TZelListItem* item, const QString& caption) {
    if (!item) return;
    ++edits_;
    item->caption = caption;
    if (sessions_ && item->source >= 0) {
        (*sessions_)[static_cast<size_t>(item->source)].name = utf8(caption);
        refill(*item);
    }
}

void TZelListModel::setSubItems(TZelListItem* item, const QStringList& subItems) {
    if (!item) return;
    ++edits_;
    item->subItems = subItems;
    if (sessions_ && item->source >= 0) {
        SessionSummaryRow& r = (*sessions_)[static_cast<size_t>(item->source)];
        std::string fields[4];
        // Missing columns are stored as empty and extra ones are dropped: a list holding only
        // "host" sets the address and clears port, server and comment.
        for (int i = 0; i < 4; ++i) fields[i] = i < subItems.size() ? utf8(subItems[i]) : "";
        r.setColumns(fields[0], fields[1], fields[2], fields[3]);
        refill(*item);
    }
}

void TZelListModel::setImageIndex(TZelListItem* item, int imageIndex) {
    if (!item) return;
    ++edits_;
    item->imageIndex = imageIndex;
    if (sessions_ && item->source >= 0) {
        (*sessions_)[static_cast<size_t>(item->source)].isDefault =
            imageIndex == kCurrentSessionPicture;
        // The snapshot keeps only a flag, so the picture is read back from it: 7 given for a
        // session clears the flag and the item ends up with picture 3.
        refill(*item);
    }
}

void TZelListModel::setAllImageIndexes(int imageIndex) {
    ++edits_;
    if (sessions_) {
        for (auto& r : *sessions_) r.isDefault = imageIndex == kCurrentSessionPicture;
        // Items that callers already hold are filled again, so that they agree with the new marks.
        for (auto& [index, handle] : handles_) refill(*handle);
    } else {
        for (auto& it : items_) it->imageIndex = imageIndex;
    }
    allRowsChanged();
}

// Only the sign of the result counts. "abc" comes before "ABD" because c < d, "ab" before "abc"
// because it is shorter, and "Abc" before "abc" by the exact comparison at the end.
int TZelListModel::compareNames(std::string_view a, std::string_view b) {
    // ASCII names (nearly all) compare here; others as QString compares them.
    const size_t n = std::min(a.size(), b.size());
    bool ascii = true;
    // The bytes are read as unsigned: as signed char, those from 0x80 up could be negative and
    // pass for ASCII.
    for (unsigned char c : a) ascii = ascii && c < 0x80;
    for (unsigned char c : b) ascii = ascii && c < 0x80;
    if (!ascii) {
        const QString qa = utf8ToQString(a);
        const QString qb = utf8ToQString(b);
        if (int c = qa.compare(qb, Qt::CaseInsensitive)) return c;
        return qa < qb ? -1 : (qb < qa ? 1 : 0);
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Folds to lower case, as QString's case-insensitive comparison does, so that '_' (95)
        // sorts before the letters (97 to 122) on both paths.
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool TZelListModel::lessCaption(const QString& a, const QString& b) {
    int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
    return a < b;
}

// Must run after each change of order_ or of the snapshot's size. With three snapshot rows and
// order_ {2, 0}, rowOf_ becomes {1, kNoRow, 0}.
void TZelListModel::rebuildRowOf() {
    rowOf_.assign(sessions_ ? sessions_->size() : 0, kNoRow);
    for (size_t row = 0; row < order_.size(); ++row) rowOf_[order_[row]] = static_cast<uint32_t>(row);
}

// Pass notify as false only inside a model reset, where endReset() tells the views.
void TZelListModel::sortRows(bool notify) {
    if (notify) emit layoutAboutToBeChanged();
    // Read after the signal, since receivers may create persistent indexes in answer to it.
    const QModelIndexList before = notify ? persistentIndexList() : QModelIndexList();
    if (sessions_) {
        // Snapshot indexes do not move when sorting, so they identify the sessions afterwards. If
        // order_ {5, 1, 3} becomes {3, 5, 1}, a persistent index at row 2 holds 3 and moves to
        // rowOf_[3], which is 0.
        std::vector<uint32_t> held;
        for (const auto& idx : before) held.push_back(order_[static_cast<size_t>(idx.row())]);
        const TSessionRows& rows = *sessions_;
        std::stable_sort(order_.begin(), order_.end(), [&rows](uint32_t x, uint32_t y) {
            return compareNames(rows[x].name, rows[y].name) < 0;
        });
        rebuildRowOf();
        if (notify) {
            QModelIndexList after;
            for (qsizetype i = 0; i < before.size(); ++i)
                after << index(static_cast<int>(rowOf_[held[static_cast<size_t>(i)]]),
                               before[i].column());
            changePersistentIndexList(before, after);
        }
    } else {
        // Sorting moves the unique_ptrs but not the objects, so the raw pointers still find their
        // rows.
        std::vector<TZelListItem*> held;
        for (const auto& idx : before) held.push_back(items_[static_cast<size_t>(idx.row())].get());
        std::stable_sort(items_.begin(), items_.end(), [](const auto& x, const auto& y) {
            return lessCaption(x->caption, y->caption);
        });
        if (notify) {
            QModelIndexList after;
            for (qsizetype i = 0; i < before.size(); ++i)
                after << index(rowOf(held[static_cast<size_t>(i)]), before[i].column());
            changePersistentIndexList(before, after);
        }
    }
    if (notify) emit layoutChanged();
}

// Matches old and new rows by name, sorts the differences into gone, added and changed, and then
// applies them. The order of `fresh` does not matter for the matching.
bool TZelListModel::applySessionRows(TSessionRows fresh) {
    if (!sessions_) return false;
    TSessionRows& rows = *sessions_;
    // The keys of both maps are views into the names of the two row sets, so both are cleared
    // before any name is overwritten or moved.
    std::unordered_map<std::string_view, uint32_t> live;  // name -> snapshot index
    live.reserve(order_.size());
    // Only listed rows enter the map: a session that went earlier and is back counts as new and
    // gets a new snapshot index.
    for (uint32_t idx : order_) live.emplace(rows[idx].name, idx);
    std::unordered_map<std::string_view, size_t> wanted;
    wanted.reserve(fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) wanted.emplace(fresh[i].name, i);

    std::vector<int> goneRows;  // list rows, ascending
    for (size_t row = 0; row < order_.size(); ++row)
        if (!wanted.count(rows[order_[row]].name)) goneRows.push_back(static_cast<int>(row));
    std::vector<size_t> added;  // indexes into fresh
    // Pairs of snapshot index and index into fresh. Unlike list rows, these stay right while rows
    // are removed.
    std::vector<std::pair<uint32_t, size_t>> changed;
    for (size_t i = 0; i < fresh.size(); ++i) {
        auto it = live.find(fresh[i].name);
        if (it == live.end())
            added.push_back(i);
        else if (!sameColumns(rows[it->second], fresh[i]))
            changed.emplace_back(it->second, i);
    }
    if (goneRows.empty() && added.empty() && changed.empty()) return false;
    live.clear();
    wanted.clear();

    // The name needs no copying, as it is what matched the two rows. A handle already given out is
    // refilled, so its holder sees the new columns.
    auto update = [&](uint32_t idx, const SessionSummaryRow& from) {
        SessionSummaryRow& r = rows[idx];
        r.isDefault = from.isDefault;
        r.setColumns(from.address(), from.port(), from.server(), from.comment());
        if (auto h = handles_.find(idx); h != handles_.end()) refill(*h->second);
    };
    // A gone session's item stays (callers may still hold it); it has no row any more.
    auto bury = [&](uint32_t idx) { rows[idx].name = kGoneName; };

    // Each single removal or insertion rebuilds rowOf_ for the whole snapshot, so large
    // differences go through one reset. 200 gone and 56 added still go row by row; one more
    // resets. Changed rows do not count.
    if (goneRows.size() + added.size() > kApplyLimit) {
        beginResetModel();
        for (int row : goneRows) bury(order_[static_cast<size_t>(row)]);
        for (auto [idx, from] : changed) update(idx, fresh[from]);
        for (size_t i : added) rows.push_back(std::move(fresh[i]));
        order_.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name != kGoneName) order_.push_back(static_cast<uint32_t>(i));
        std::stable_sort(order_.begin(), order_.end(), [&rows](uint32_t x, uint32_t y) {
            return compareNames(rows[x].name, rows[y].name) < 0;
        });
        rebuildRowOf();
        endResetModel();
        return true;
    }
    // From the last row upwards, so that the remaining numbers stay right: with rows 2 and 5 gone,
    // removing 2 first would move the other to 4.
    for (auto it = goneRows.rbegin(); it != goneRows.rend(); ++it) {
        beginRemoveRows({}, *it, *it);
        const uint32_t idx = order_[static_cast<size_t>(*it)];
        order_.erase(order_.begin() + *it);
        bury(idx);
        // Must be current before endRemoveRows(), whose receivers may ask for rows.
        rebuildRowOf();
        endRemoveRows();
    }
    for (auto [idx, from] : changed) {
        update(idx, fresh[from]);
        rowChanged(static_cast<int>(rowOf_[idx]));
    }
    for (size_t i : added) {
        // The binary search needs order_ sorted by compareNames(). With "alpha" and "delta"
        // listed, "Beta" gets row 1.
        const auto at = std::lower_bound(order_.begin(), order_.end(), fresh[i].name,
                                         [&rows](uint32_t idx, const std::string& name) {
                                             return compareNames(rows[idx].name, name) < 0;
                                         }) -
                        order_.begin();
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
        rows.push_back(std::move(fresh[i]));
        // The new row sits at the end of the snapshot, so no existing index shifts; only its place
        // in order_ follows the sorting.
        order_.insert(order_.begin() + at, static_cast<uint32_t>(rows.size() - 1));
        rebuildRowOf();
        endInsertRows();
    }
    return true;
}

}  // namespace zel
