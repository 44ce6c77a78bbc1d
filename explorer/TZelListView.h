#pragma once
// The explorer's list: one item model shown either as a report (details with columns) or as an
// icon / small-icon / list view, the four styles of a Windows list view. The two views share the
// model and the selection, so switching the style keeps the items, the selection and the columns.
//
// Contract
// - Items are TZelListItem objects owned by the list; a TZelListItem* stays valid (also across
//   sorting) until the item is removed or the list cleared. `data` points at a node object that
//   the list does not own. A version's sessions are rows of the catalog's snapshot instead
//   (setSessionRows); their items are made when asked for (TZelListModel says how).
// - With sortByCaption on, items are kept in caption order (without regard to case, then with);
//   between beginUpdate() and endUpdate() additions are appended and sorted once at the end.
// - Single selection, whole rows; the selection is also shown without focus.
// - Caption editing: editCaption() or F2 / a click on the selected item (after the double-click
//   interval, and only when no double-click came meanwhile). `onEditing` may refuse;
//   `onEdited` receives the new text and may change it; the caption becomes the result. Closing
//   the editor without committing calls `onEdited` with the unchanged caption, so whoever started
//   something in onEditing can always end it. `onKeyPress` filters each character typed into the
//   editor (set it to '\0' to drop the character).
// - Column widths of -1 are fitted to the contents after each update.
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "explorer/TZelListModel.h"

class QAbstractItemModel;
class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTimer;
class QTreeView;
class QItemSelectionModel;

namespace zel {

class TZelShellNode;

enum class TViewStyle { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

class TZelListView : public QWidget {
    Q_OBJECT
  public:
    explicit TZelListView(QWidget* parent = nullptr);
    ~TZelListView() override;

    // Pictures by image index; each icon should carry a 32- and a 16-pixel form.
    void setImages(const QList<QIcon>& icons);

    // Columns.
    void clearColumns();
    int addColumn(const QString& caption, int width);
    int columnCount() const;
    QString columnCaption(int column) const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // The width that fits the header text of a column.
    int headerTextWidth(int column) const;

    // Items.
    void beginUpdate();
    void endUpdate();
    // Holds the list in one update for its lifetime, also when filling it throws.
    class UpdateGuard {
      public:
        explicit UpdateGuard(TZelListView* list) : list_(list) { list_->beginUpdate(); }
        ~UpdateGuard() { list_->endUpdate(); }
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

      private:
        TZelListView* list_;
    };
    void clear();
    TZelListItem* addItem(const QString& caption, int imageIndex, TZelShellNode* data);
    // Shows the sessions of a version: the rows are the catalog's snapshot, shared with the
    // version; nodeOf gives the node object of a row when an item is asked for.
    void setSessionRows(std::shared_ptr<TSessionRows> rows, TZelListModel::NodeOf nodeOf);
    bool holdsSessions() const;
    void setSubItems(TZelListItem* item, const QStringList& subItems);
    void setCaption(TZelListItem* item, const QString& caption);
    // Changes an item's picture and shows it at once.
    void setImageIndex(TZelListItem* item, int imageIndex);
    // Gives every item the same picture.
    void setAllImageIndexes(int imageIndex);
    // Rows are those shown: with a filter text (setFilterText) only the sessions it finds (see
    // TZelListFilter). totalCount() counts every row of the model.
    int count() const;
    int totalCount() const;
    TZelListItem* item(int row) const;
    // The caption of a row (makes no item).
    QString caption(int row) const;
    int indexOf(const TZelListItem* item) const;
    // Any row of the model, shown or not (indexOf() is -1 for a hidden one).
    TZelListItem* findCaption(const QString& caption) const;

    // The filter over the sessions: "" shows all. filtering(): a text is set and sessions are
    // listed. keepShown: the item stays shown whatever the text, until the text or the rows
    // change (a session the user is about to name).
    void setFilterText(const QString& text);
    QString filterText() const;
    bool filtering() const;
    void keepShown(TZelListItem* item);
    // The model the views show (rows as count() and item() count them).
    QAbstractItemModel* shownModel() const;
    // Brings the shown sessions up to date with a new read of the same version (another program
    // changed it; TZelListModel::applySessionRows), keeping the selection, the sessions in sight,
    // the filter and an open editor. Returns whether anything changed.
    bool applySessionRows(TSessionRows fresh);
    // TZelListModel::editCount: rows read before it moved may lack the list's own changes.
    uint64_t editCount() const;

    // Selection.
    TZelListItem* selected() const;
    int selectedCount() const;
    void setSelected(TZelListItem* item);
    void clearSelection();
    void makeVisible(TZelListItem* item);
    // Makes the item current without selecting it (the focus rectangle).
    void setFocused(TZelListItem* item);
    TZelListItem* focused() const;

    void setSortByCaption(bool on);
    bool sortByCaption() const { return sortByCaption_; }

    void setViewStyle(TViewStyle style);
    TViewStyle viewStyle() const { return style_; }

    void editCaption(TZelListItem* item);
    bool isEditing() const;
    // The item whose caption is being edited (nullptr when none), and ending that edit as
    // Escape does.
    TZelListItem* editedItem() const;
    void cancelEditing();
    void setEditingIndex(const QModelIndex& index);

    QAbstractItemView* currentView() const;
    QTreeView* reportView() const { return report_; }
    QListView* iconView() const { return icons_; }
    QItemSelectionModel* selectionModel() const;

    // Event hooks (all on the GUI thread).
    std::function<void(TZelListItem* item, bool& allowEdit)> onEditing;
    std::function<void(TZelListItem* item, QString& text)> onEdited;
    std::function<void(QChar& key)> onKeyPress;
    std::function<void(Qt::MouseButton button, QPoint pos)> onMouseDown;
    std::function<void(Qt::MouseButtons buttons, QPoint pos)> onMouseMove;
    std::function<void()> onDblClick;
    // Returns true when the key was handled.
    std::function<bool(QKeyEvent* event)> onKeyDown;
    std::function<void()> onEnter;
    std::function<void()> onExit;

    // Used by the caption editor.
    bool editAllowed(int row);
    void commitEdit(int row, const QString& text);
    void cancelEdit(int row);
    void setEditor(QWidget* editor) { editor_ = editor; }
    // The rename a click on the selected item asks for, once the double-click interval is over.
    void scheduleEdit(int row);
    void cancelScheduledEdit();
    bool hasScheduledEdit() const;
    QWidget* editor() const { return editor_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitAutoColumns();
    void applyWidths();
    void fitSmallIconGrid();
    std::vector<int> widths_;
    TZelListModel* model_;
    class TZelListFilter* filter_;
    QTreeView* report_;
    QListView* icons_;
    QStackedLayout* stack_;
    TViewStyle style_ = TViewStyle::vsReport;
    bool sortByCaption_ = false;
    int updating_ = 0;
    std::vector<int> autoColumns_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editingIndex_;
    QTimer* pendingEdit_ = nullptr;
    QPersistentModelIndex pendingIndex_;
};

}  // namespace zel
