// Qt has no "selection changing" event with a veto; the selection model's setCurrentIndex is the
// one place every change of the current node passes through, so the veto lives there.
#include "explorer/TZelTreeView.h"

#include <QItemSelectionModel>

#include "explorer/TZelShellNode.h"

namespace zel {

namespace {

// Puts a question in front of each change of the tree's current node and keeps the tree's links to
// node objects. The selection model below passes a requested index to the tree's onChanging and
// forwards it to Qt only if allowed; the tree then reports the completed change through
// currentNodeChanged. The static helpers read and write the object pointer stored in a tree node,
// which does not own the object.
class AskingSelectionModel : public QItemSelectionModel {
  public:
    AskingSelectionModel(QAbstractItemModel* model, TZelTreeView* tree)
        : QItemSelectionModel(model, tree), tree_(tree) {}
    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override {
        // Setting the same index again asks nothing. An invalid index reaches onChanging as a null
        // node.
        if (index != currentIndex() && tree_->onChanging) {
            bool allow = true;
            tree_->onChanging(tree_->itemFromIndex(index), allow);
            if (!allow) return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

  private:
    TZelTreeView* tree_;
};

}  // namespace

TZelTreeView::TZelTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    QItemSelectionModel* old = selectionModel();
    // setSelectionModel does not delete the model it replaces, so the old one is freed here. The
    // connection to currentChanged has to follow the swap, or it would be tied to the old model.
    setSelectionModel(new AskingSelectionModel(model(), this));
    delete old;
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                emit currentNodeChanged(itemFromIndex(current), itemFromIndex(previous));
            });
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!lastExpanded) return;
                // The marker is lost when it or one of its ancestors is removed. If rows 2 to 3 go
                // and the marker lies two levels below row 3, the climb reaches row 3 and clears
                // it.
                for (QTreeWidgetItem* n = lastExpanded; n; n = n->parent()) {
                    QModelIndex idx = indexFromItem(n);
                    if (idx.parent() == parent && idx.row() >= first && idx.row() <= last) {
                        lastExpanded = nullptr;
                        return;
                    }
                }
            });
    QPalette pal = palette();
    // Gives the selected node the same colours when the tree is drawn as inactive.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

TZelTreeView::~TZelTreeView() {
    // Tree nodes point at the objects; drop the nodes first, then the objects.
    onChanging = nullptr;
    clear();
    rootObject.reset();
}

TZelShellNode* TZelTreeView::objectOf(const QTreeWidgetItem* node) {
    if (!node) return nullptr;
    return static_cast<TZelShellNode*>(node->data(0, Qt::UserRole).value<void*>());
}

void TZelTreeView::setObject(QTreeWidgetItem* node, TZelShellNode* object) {
    if (node) node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
}

TZelShellNode* TZelTreeView::nodeObjectOf(const QTreeWidgetItem* node) {
    for (; node; node = node->parent())
        if (TZelShellNode* o = objectOf(node)) return o;
    return nullptr;
}

// The root has level 0 and its children level 1; a null node also gives 0.
int TZelTreeView::level(const QTreeWidgetItem* node) {
    int n = 0;
    for (node = node ? node->parent() : nullptr; node; node = node->parent()) ++n;
    return n;
}

void TZelTreeView::setHasChildren(QTreeWidgetItem* node, bool hasChildren) {
    if (!node) return;
    // ShowIndicator draws the expand mark even with no child nodes, so a node that has not been
    // enumerated can still be opened.
    node->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicator);
}

void TZelTreeView::collapseAll(QTreeWidgetItem* node, bool includingNode) {
    if (!node) return;
    // Descendants are closed too, because closing just the node would leave them marked as
    // expanded and they would show open again with it.
    for (int i = 0; i < node->childCount(); ++i) collapseAll(node->child(i), true);
    if (includingNode) node->setExpanded(false);
}

}  // namespace zel
