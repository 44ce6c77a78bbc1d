// The base behaviour shared by every level: lazy enumeration, filling tree and list, one open
// branch at a time, and the in-place rebuild of one node.
#include "explorer/TZelShellNode.h"

#include <QIcon>
#include <QMenu>
#include <QTreeWidgetItem>
#include <algorithm>

#include "explorer/TZelListView.h"
#include "explorer/TZelSessionSummary.h"
#include "explorer/TZelTreeView.h"

namespace zel {

// Keeps the tree nodes, their objects and the list in step. Selecting a node runs selectNode,
// which enumerates the children once into an owned collection, adds tree nodes for them and fills
// the list from that cache. Children are made through class descriptors, so a level chooses their
// type by its childClass. Expanding a node moves the selection to it where needed and closes other
// branches, while refreshNode swaps the object for a new one of the same class and selects again.
// Tree nodes hold plain pointers to the objects, so the order of freeing and replacing matters.
bool TZelNodeClass::inheritsFrom(const TZelNodeClass& other) const {
    // Descriptors are compared by address, not by className, and a null parent ends the walk. A
    // class counts as inheriting from itself.
    for (const TZelNodeClass* c = this; c; c = c->parent)
        if (c == &other) return true;
    return false;
}

// The loop fixes the order, since destroying the vector alone does not promise to free the last
// entry first.
TZelObjectCollection::~TZelObjectCollection() {
    while (!items_.empty()) items_.pop_back();
}

// The returned pointer survives later growth of the vector, because each entry has its own
// allocation; it ends when the entry is taken out or the collection is freed.
TZelObject* TZelObjectCollection::add(std::unique_ptr<TZelShellNode> node) {
    auto entry = std::make_unique<TZelObject>();
    entry->node = std::move(node);
    items_.push_back(std::move(entry));
    return items_.back().get();
}

TZelObject* TZelObjectCollection::insert(int index, std::unique_ptr<TZelShellNode> node) {
    auto entry = std::make_unique<TZelObject>();
    entry->node = std::move(node);
    // A position outside the range goes to the nearest end: with 3 entries, 7 becomes 3 and -1
    // becomes 0.
    index = std::clamp(index, 0, count());
    return items_.insert(items_.begin() + index, std::move(entry))->get();
}

// The object is moved out before the entry is erased, so erasing does not free it. The index must
// be in 0..count()-1.
std::unique_ptr<TZelShellNode> TZelObjectCollection::take(int index) {
    std::unique_ptr<TZelShellNode> node = std::move(items_[index]->node);
    items_.erase(items_.begin() + index);
    return node;
}

const TZelNodeClass& TZelShellNode::Class() {
    // The function-local static gives the class a single descriptor address, which inheritsFrom
    // relies on. The null parent marks the top of the hierarchy.
    static const TZelNodeClass descriptor{"TZelShellNode", nullptr, &CreateNode<TZelShellNode>,
                                          &TZelShellNode::setupColumns,
                                          &TZelShellNode::buildListMenu};
    return descriptor;
}

// An object made while its parent is being enumerated starts with the tree's current node, not one
// of its own; selectNode sets treeNode later.
TZelShellNode::TZelShellNode(TfrmZelExplorer* e, TZelTreeView* tree, TZelListView* list)
    : treeNode(tree ? tree->currentItem() : nullptr),
      explorer(e),
      treeView(tree),
      listView(list),
      childClass(&TZelShellNode::Class()) {}

// Frees the children while the summary still exists. The body stands in this file because
// TZelSessionSummary is only forward-declared in the header and must be complete to be deleted.
TZelShellNode::~TZelShellNode() {
    children.reset();
    summary.reset();
}

void TZelShellNode::setupColumns(TZelListView* list) {
    if (list) list->clearColumns();
}

void TZelShellNode::buildListMenu(QObject*, QMenu*) {}

void TZelShellNode::enumChildren(const TZelNodeClass* cls, TZelObjectCollection& out) {
    std::optional<QStringList> captions = childCaptions();
    // No captions and an empty caption list both add nothing, which selectNode then takes as a
    // node without children.
    if (!captions || !cls) return;
    for (const QString& name : *captions) {
        auto child = cls->create(explorer, treeView, listView);
        child->caption = name;
        out.add(std::move(child));
    }
}

std::optional<QStringList> TZelShellNode::childCaptions() const {
    return std::nullopt;
}

void TZelShellNode::startDrag() {}

void TZelShellNode::selectNode(QObject*, QTreeWidgetItem* node) {
    treeNode = node;
    {
        TZelListView::UpdateGuard update(listView);
        listView->clear();
        // The columns come from the children's class, because the rows are the children and not
        // this object.
        if (childClass && childClass->setupColumns) childClass->setupColumns(listView);
        // A second selection finds the collection and skips this block, so the tree nodes are not
        // added twice; the list is still refilled below.
        if (!children) {
            children = std::make_unique<TZelObjectCollection>();
            // When this throws, the children found so far stay cached (not added to the tree)
            // until a refresh.
            enumChildren(childClass, *children);
            if (children->count() == 0) {
                hasChildren = false;
                TZelTreeView::setHasChildren(node, false);
                if (treeView) treeView->viewport()->update();
            } else if (hasChildren && node) {
                // An object whose hasChildren is false adds no tree nodes; its children then
                // appear only in the list.
                QList<QTreeWidgetItem*> added;
                for (int i = 0; i < children->count(); ++i) {
                    TZelShellNode* child = children->item(i)->node.get();
                    // An entry is without an object while refreshNode is rebuilding it.
                    if (!child) continue;
                    auto* item = new QTreeWidgetItem(QStringList{child->caption});
                    TZelTreeView::setObject(item, child);
                    // The child has not been enumerated yet. Its default hasChildren of true shows
                    // an expand mark, which goes if its first selection finds nothing.
                    TZelTreeView::setHasChildren(item, child->hasChildren);
                    if (treeView) item->setIcon(0, treeView->images.value(child->imageIndex));
                    added << item;
                }
                node->addChildren(added);
            }
        }
        for (int i = 0; i < children->count(); ++i) {
            TZelShellNode* child = children->item(i)->node.get();
            if (!child) continue;
            TZelListItem* item = listView->addItem(child->caption, child->imageIndex, child);
            child->fillSubItems(treeNode, item);
        }
    }
    finishListFill(listView);
}

void TZelShellNode::finishListFill(TZelListView* list) {
    if (list->count() > 0) {
        list->setSelected(list->item(0));
    } else {
        for (int c = list->columnCount() - 1; c >= 0; --c)
            list->setColumnWidth(c, list->headerTextWidth(c));
    }
    list->update();
}

void TZelShellNode::nodeChanging(QObject* sender, QTreeWidgetItem* newNode, bool& allowChange) {
    if (!treeView) return;
    QTreeWidgetItem* old = treeView->currentItem();
    if (!old) return;
    // treeNode names the node being left while its object is asked, and moves on to the new node
    // only when the change is allowed.
    treeNode = old;
    TZelShellNode* leaving = TZelTreeView::nodeObjectOf(old);
    if (!leaving) return;
    leaving->nodeLeaving(sender, old, allowChange, newNode);
    if (allowChange) treeNode = newNode;
}

void TZelShellNode::fillSubItems(QTreeWidgetItem*, TZelListItem*) {}

void TZelShellNode::itemEdited(QObject*, TZelListItem*, QString&) {}

// The base refuses editing, so a subclass that wants editable captions must override this as well
// as itemEdited.
void TZelShellNode::itemEditing(QObject*, TZelListItem*, bool& allowEdit) {
    allowEdit = false;
}

void TZelShellNode::nodeLeaving(QObject*, QTreeWidgetItem*, bool&, QTreeWidgetItem*) {}

void TZelShellNode::nodeExpanding(QObject*, QTreeWidgetItem* node, bool& allowExpansion) {
    allowExpansion = true;
    if (!node || !treeView) return;
    // An expansion that only makes the selected node visible (its ancestors open) keeps the
    // selection where it is.
    bool aboveSelection = false;
    // Climbs from the current node looking for one directly below `node`. With root > A > B and B
    // selected, expanding root stops at A, and the selection stays on B.
    for (QTreeWidgetItem* c = treeView->currentItem(); c && !aboveSelection; c = c->parent())
        aboveSelection = c->parent() == node;
    if (!aboveSelection && treeView->currentItem() != node) treeView->setCurrentItem(node);
    collapseOthers(treeView, node);
    // Tested after the selection change above, since a node gets its child nodes when it is first
    // selected.
    if (node->childCount() == 0) TZelTreeView::setHasChildren(node, false);
}

// A marker deeper than the node is raised to the node's level, closing each branch on the way.
// With the marker at level 3 and the node at level 1, the level 2 ancestor closes first, then the
// level 1 ancestor, unless that is the node itself. A node deeper than the marker closes nothing
// and just becomes the new marker.
void TZelShellNode::collapseOthers(TZelTreeView* tree, QTreeWidgetItem* node) {
    if (!tree || !node) return;
    QTreeWidgetItem* marker = tree->lastExpanded;
    if (marker) {
        int nodeLevel = TZelTreeView::level(node);
        int markerLevel = TZelTreeView::level(marker);
        if (nodeLevel == markerLevel) {
            // The node itself is being opened: only its descendants close.
            TZelTreeView::collapseAll(marker, marker != node);
        } else if (nodeLevel < markerLevel) {
            for (int i = markerLevel - nodeLevel; i > 0 && marker && marker->parent(); --i) {
                marker = marker->parent();
                TZelTreeView::collapseAll(marker, marker != node);
            }
        }
    }
    tree->lastExpanded = node;
}

void TZelShellNode::openItem(QObject*, TZelListItem*) {}

void TZelShellNode::refreshNode(QObject* sender, QTreeWidgetItem* node) {
    TZelTreeView* tree = treeView;
    if (!node || !tree) return;
    collapseOthers(tree, node);
    TZelTreeView::collapseAll(node, true);
    tree->lastExpanded = node;

    // All that the replacement needs is copied to locals, because members cannot be read once this
    // object is freed.
    const TZelNodeClass& cls = nodeClass();
    TfrmZelExplorer* e = explorer;
    TZelListView* list = listView;
    QString keptCaption = caption;
    bool keptHasChildren = hasChildren;
    int keptImage = imageIndex;
    const TZelNodeClass* keptChildClass = childClass;
    std::unique_ptr<TZelSessionSummary> keptSummary = std::move(summary);

    // The owning entry is found by address and kept while its object is replaced, so the node
    // keeps its position in the parent's collection.
    TZelObject* entry = nullptr;
    std::unique_ptr<TZelShellNode> self;
    if (QTreeWidgetItem* parent = node->parent()) {
        if (TZelShellNode* parentObject = TZelTreeView::objectOf(parent);
            parentObject && parentObject->children) {
            for (int i = parentObject->children->count() - 1; i >= 0; --i) {
                TZelObject* candidate = parentObject->children->item(i);
                if (candidate->node.get() == this) {
                    entry = candidate;
                    self = std::move(candidate->node);
                    break;
                }
            }
        }
    } else if (tree->rootObject.get() == this) {
        self = std::move(tree->rootObject);
    }
    // The selection moves up to the node before its subtree goes away.
    for (QTreeWidgetItem* c = tree->currentItem(); c; c = c->parent()) {
        if (c->parent() == node) {
            tree->setCurrentItem(node);
            break;
        }
    }
    if (!self) {
        // Not held by any collection (an inconsistent tree): enumerate again in place.
        children.reset();
        qDeleteAll(node->takeChildren());
        summary = std::move(keptSummary);
        selectNode(sender, node);
        node->setExpanded(true);
        return;
    }
    // Free the object and its descendants; the tree nodes below go with them.
    TZelTreeView::setObject(node, nullptr);
    self.reset();  // `this` is gone from here on
    qDeleteAll(node->takeChildren());

    std::unique_ptr<TZelShellNode> fresh = cls.create(e, tree, list);
    TZelShellNode* obj = fresh.get();
    TZelTreeView::setObject(node, obj);
    if (entry)
        entry->node = std::move(fresh);
    else
        tree->rootObject = std::move(fresh);
    obj->caption = keptCaption;
    obj->hasChildren = keptHasChildren;
    obj->imageIndex = keptImage;
    obj->childClass = keptChildClass;
    obj->summary = std::move(keptSummary);
    TZelTreeView::setHasChildren(node, keptHasChildren);
    // The new object has no collection yet, so this enumerates again. The fields above must be set
    // first, because selectNode reads childClass and hasChildren.
    obj->selectNode(sender, node);
    node->setExpanded(true);
}

}  // namespace zel
