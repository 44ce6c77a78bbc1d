#pragma once
// The item model behind TZelListView. It holds one of two kinds of rows:
// - list items of its own (TZelListItem objects, owned here): the few products, applications or
//   versions of the upper levels;
// - the sessions of a version: rows of the catalog's snapshot (SessionSummaryRow), shared with
//   the version's node object, which keeps them as its cached children. Text is made only when a
//   view asks for a row it shows, so a list of 100,000 sessions costs the snapshot (about two
//   hundred bytes a session) and one sorted index per row.
//
// Contract
// - List rows follow `order_` (list row -> snapshot index) and `rowOf_` (back); sorting moves
//   only these, and keeps persistent indexes (selection, current item) on their sessions.
// - A TZelListItem for a session row is made when someone asks for it (item(), findCaption());
//   it stays valid until the rows are cleared or replaced and is filled again from the snapshot
//   every time it is handed out. Its `data` is the session's node object from nodeOf(index),
//   which the version makes on demand and which may bring its own fields up to date.
// - Changes through the list (caption, picture, the four columns) are written into the snapshot,
//   so that the version shows them again from its cache.
// - The current-session mark is the row's isDefault flag: picture 4, else picture 3.
// - A snapshot row named kGoneName (a single backslash, which no key can be called: it separates
//   the names of a path) is a session that has gone since the snapshot was read: it keeps its
//   index, so that items and node objects of the others stay valid, and never has a list row.
#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/SessionCatalog.h"

namespace zel {

class TZelShellNode;

// One row of the list as callers see it. `data` points at a node object that the list does not
// own. `source` is the snapshot index of a session row (-1 for the list's own items).
struct TZelListItem {
    QString caption;
    int imageIndex = 0;
    TZelShellNode* data = nullptr;
    QStringList subItems;
    int source = -1;
};

using TSessionRows = std::vector<SessionSummaryRow>;

class TZelListModel : public QAbstractTableModel {
  public:
    using NodeOf = std::function<TZelShellNode*(uint32_t index)>;

    explicit TZelListModel(QObject* parent = nullptr);
    ~TZelListModel() override;

    QStringList headers;
    QList<QIcon> icons;
    // Called by setData with the row and the edited caption.
    std::function<void(int row, const QString& text)> onCommit;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Content changes without signals (between beginReset and endReset).
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void clearRows();
    void setSessionRows(std::shared_ptr<TSessionRows> rows, NodeOf nodeOf);
    void appendItem(std::unique_ptr<TZelListItem> item);
    // With signals.
    void insertItem(int row, std::unique_ptr<TZelListItem> item);
    void rowChanged(int row);
    void allRowsChanged();
    void headersChanged();

    bool holdsSessions() const { return sessions_ != nullptr; }
    const std::shared_ptr<TSessionRows>& sessionRows() const { return sessions_; }
    // The session at a row and its snapshot index (nullptr / -1 for the list's own items).
    const SessionSummaryRow* sessionAt(int row) const;
    int snapshotIndexAt(int row) const;
    // Brings the session rows up to date with a new read of the same version (another program
    // changed it): rows of sessions gone are removed, new sessions are inserted at their sorted
    // place, changed columns and current marks are updated, each with row signals, so that
    // persistent indexes (selection, current row, an open editor) stay on their sessions.
    // Beyond kApplyLimit added and removed rows the model is reset instead. Returns whether
    // anything changed.
    bool applySessionRows(TSessionRows fresh);
    static constexpr size_t kApplyLimit = 256;
    // How many times rows were changed through the list (caption, columns, pictures): rows read
    // from the registry before such a change may lack it.
    uint64_t editCount() const { return edits_; }
    static constexpr std::string_view kGoneName = "\\";
    int count() const;
    TZelListItem* item(int row);
    int rowOf(const TZelListItem* item) const;
    TZelListItem* findCaption(const QString& caption);
    QString caption(int row) const;

    void setCaption(TZelListItem* item, const QString& caption);
    void setSubItems(TZelListItem* item, const QStringList& subItems);
    void setImageIndex(TZelListItem* item, int imageIndex);
    // Gives every row the same picture (sessions: 4 marks all current, anything else none).
    void setAllImageIndexes(int imageIndex);

    // Sorts by caption without regard to case, then with; notify keeps persistent indexes.
    void sortRows(bool notify);
    // Row order of two captions (QString's case-insensitive order, then the exact one).
    static bool lessCaption(const QString& a, const QString& b);
    static int compareNames(std::string_view a, std::string_view b);

  private:
    void refill(TZelListItem& handle) const;
    TZelListItem* handleOf(uint32_t index);
    void rebuildRowOf();

    std::vector<std::unique_ptr<TZelListItem>> items_;
    std::shared_ptr<TSessionRows> sessions_;
    NodeOf nodeOf_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> rowOf_;
    std::unordered_map<uint32_t, std::unique_ptr<TZelListItem>> handles_;
    uint64_t edits_ = 0;
};

}  // namespace zel
