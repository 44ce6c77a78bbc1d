#pragma once
// The explorer's tree: a QTreeWidget that asks before its current node changes, keeps the
// last-expanded marker of the node framework and owns the root node object.
//
// Contract
// - `onChanging(newNode, allow)` runs before the current node changes (by mouse, keyboard or
//   setCurrentItem); leaving allow false keeps the old node.
// - `lastExpanded` is cleared automatically when its tree node is removed.
// - `rootObject` owns the node object of the single root node; every other node object is
//   owned by its parent's children collection. Tree nodes only point at node objects
//   (Qt::UserRole of column 0).
#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace zel {

class TZelShellNode;

class TZelTreeView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TZelTreeView(QWidget* parent = nullptr);
    ~TZelTreeView() override;

    std::function<void(QTreeWidgetItem* newNode, bool& allowChange)> onChanging;
    QTreeWidgetItem* lastExpanded = nullptr;
    std::unique_ptr<TZelShellNode> rootObject;
    // Tree pictures by image index.
    QList<QIcon> images;

    // The node object a tree node points at (none when empty).
    static TZelShellNode* objectOf(const QTreeWidgetItem* node);
    static void setObject(QTreeWidgetItem* node, TZelShellNode* object);
    // The object of the node or of its nearest ancestor that has one.
    static TZelShellNode* nodeObjectOf(const QTreeWidgetItem* node);
    static int level(const QTreeWidgetItem* node);
    static void setHasChildren(QTreeWidgetItem* node, bool hasChildren);
    // Collapses the node and every descendant.
    static void collapseAll(QTreeWidgetItem* node, bool includingNode = true);

  signals:
    // The current node changed (QTreeWidget::currentItemChanged is tied to the selection model
    // it was built with, which this tree replaces).
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
};

}  // namespace zel
