#pragma once
// The node framework behind the explorer's tree and list.
//
// Every tree node and list item points at a node object (TZelShellNode or a subclass); the views
// hand their events to it. Children are enumerated on the first selection of their parent and
// cached in it (`children`) until the node is refreshed (refreshNode), which builds a new object
// of the same class and enumerates again.
//
// Ownership: the tree owns the root object (TZelTreeView::rootObject); every other object is
// owned by exactly one TZelObject entry of its parent's `children`. Freeing an object frees its
// children (last to first) and its summary. Tree nodes and list items never own objects.
//
// Classes are values: every node class has one static TZelNodeClass descriptor that creates
// instances and sets up the list's columns and context menu for objects of that class.
#include <QString>
#include <QStringList>
#include <optional>
#include <memory>
#include <vector>

class QMenu;
class QObject;
class QTreeWidgetItem;

namespace zel {

class TfrmZelExplorer;
class TZelListView;
struct TZelListItem;
class TZelShellNode;
class TZelTreeView;
struct TZelSessionSummary;

struct TZelNodeClass {
    const char* className;
    const TZelNodeClass* parent;
    std::unique_ptr<TZelShellNode> (*create)(TfrmZelExplorer* explorer, TZelTreeView* tree,
                                             TZelListView* list);
    // Sets up the list's columns for a list of objects of this class.
    void (*setupColumns)(TZelListView* list);
    // Builds the list's context menu (sender: the list view).
    void (*buildListMenu)(QObject* sender, QMenu* menu);

    bool inheritsFrom(const TZelNodeClass& other) const;
};

// One entry of a children collection; owns its node object.
struct TZelObject {
    std::unique_ptr<TZelShellNode> node;
};

class TZelObjectCollection {
  public:
    TZelObjectCollection() = default;
    ~TZelObjectCollection();  // frees the entries from the last to the first
    TZelObjectCollection(const TZelObjectCollection&) = delete;
    TZelObjectCollection& operator=(const TZelObjectCollection&) = delete;

    TZelObject* add(std::unique_ptr<TZelShellNode> node);
    // Puts a node object at index (0..count()); takes one out (the entry goes, the object is
    // the caller's).
    TZelObject* insert(int index, std::unique_ptr<TZelShellNode> node);
    std::unique_ptr<TZelShellNode> take(int index);
    int count() const { return static_cast<int>(items_.size()); }
    TZelObject* item(int index) const { return items_[index].get(); }

  private:
    std::vector<std::unique_ptr<TZelObject>> items_;
};

class TZelShellNode {
  public:
    TZelShellNode(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    virtual ~TZelShellNode();
    TZelShellNode(const TZelShellNode&) = delete;
    TZelShellNode& operator=(const TZelShellNode&) = delete;

    static const TZelNodeClass& Class();
    virtual const TZelNodeClass& nodeClass() const { return Class(); }

    // Class operations of the base: remove all columns; no menu.
    static void setupColumns(TZelListView* list);
    static void buildListMenu(QObject* sender, QMenu* menu);

    // Overridable operations, in their order.
    // The base makes one object of childClass per caption of childCaptions().
    virtual void enumChildren(const TZelNodeClass* childClass, TZelObjectCollection& children);
    // The captions of the children as the registry lists them now, in the order enumChildren
    // gives them; none for a level whose children are not tree nodes. The explorer compares them
    // with the tree when another program changed the registry.
    virtual std::optional<QStringList> childCaptions() const;
    virtual void startDrag();
    virtual void selectNode(QObject* sender, QTreeWidgetItem* node);
    virtual void nodeChanging(QObject* sender, QTreeWidgetItem* newNode, bool& allowChange);
    virtual void fillSubItems(QTreeWidgetItem* node, TZelListItem* item);
    virtual void itemEdited(QObject* sender, TZelListItem* item, QString& text);
    virtual void itemEditing(QObject* sender, TZelListItem* item, bool& allowEdit);
    virtual void nodeLeaving(QObject* sender, QTreeWidgetItem* oldNode, bool& allowChange,
                             QTreeWidgetItem* newNode);
    virtual void nodeExpanding(QObject* sender, QTreeWidgetItem* node, bool& allowExpansion);
    virtual void openItem(QObject* sender, TZelListItem* item);
    // Rebuilds this object (it is freed and replaced: do not touch it afterwards).
    virtual void refreshNode(QObject* sender, QTreeWidgetItem* node);

    // Keeps at most one branch open below any level (the tree's last-expanded marker).
    static void collapseOthers(TZelTreeView* tree, QTreeWidgetItem* node);

    // Ends a fill of the list: selects the first row, or, with no rows, fits each column to its
    // header text; then repaints.
    static void finishListFill(TZelListView* list);

    QTreeWidgetItem* treeNode = nullptr;
    TfrmZelExplorer* explorer = nullptr;
    TZelTreeView* treeView = nullptr;
    TZelListView* listView = nullptr;
    QString caption;
    bool hasChildren = true;
    int imageIndex = 0;
    std::unique_ptr<TZelSessionSummary> summary;
    const TZelNodeClass* childClass = nullptr;
    std::unique_ptr<TZelObjectCollection> children;
};

// Creates an instance of T for a descriptor.
template <class T>
std::unique_ptr<TZelShellNode> CreateNode(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l) {
    return std::make_unique<T>(e, t, l);
}

}  // namespace zel
