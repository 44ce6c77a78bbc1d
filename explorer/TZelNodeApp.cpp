// Only three-part keys are versions; other subkeys of a product key belong to the client.
#include "explorer/TZelNodeApp.h"

#include <QTreeWidgetItem>
#include <algorithm>

#include "store/TSessionLocator.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeVer.h"
#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"

namespace zel {

const TZelNodeClass& TZelNodeApp::Class() {
    // Built on the first call and shared afterwards, so the reference stays valid for every node
    // that uses it.
    static const TZelNodeClass descriptor{"TZelNodeApp", &TZelShellNode::Class(),
                                          &CreateNode<TZelNodeApp>, &TZelNodeApp::setupColumns,
                                          &TZelShellNode::buildListMenu};
    return descriptor;
}

TZelNodeApp::TZelNodeApp(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l)
    : TZelShellNode(e, t, l) {
    childClass = &TZelNodeVer::Class();
    imageIndex = 1;
    // Set without reading the registry, so it also holds for an application with no versions.
    hasChildren = true;
}

void TZelNodeApp::setupColumns(TZelListView* list) {
    TZelShellNode::setupColumns(list);
    list->addColumn(QStringLiteral("Application"), -1);
}

std::optional<QStringList> TZelNodeApp::childCaptions() const {
    // The tree node's text is the product key; the node's own caption stands in when it has no
    // tree node.
    std::string product = treeNode ? treeNode->text(0).toStdString() : caption.toStdString();
    std::vector<std::string> names = listVersions(reg::Hive::current(), product);
    QStringList out;
    // Walks the names backwards: 1.0.0 followed by 2.0.0 becomes "Version 2.0.0", "Version 1.0.0".
    // No names give an empty list, not nullopt.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out << QStringLiteral("Version ") + QString::fromStdString(*it);
    return out;
}

}  // namespace zel
