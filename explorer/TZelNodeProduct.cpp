// The known client ids filter what the maker's root key holds: other software of the maker and
// the utility's own key live there too and are never listed.
#include "explorer/TZelNodeProduct.h"

#include "app/OwnVersion.h"
#include "store/TSessionLocator.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeApp.h"
#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"

namespace zel {

const TZelNodeClass& TZelNodeProduct::Class() {
    static const TZelNodeClass descriptor{
        "TZelNodeProduct", &TZelShellNode::Class(), &CreateNode<TZelNodeProduct>,
        &TZelNodeProduct::setupColumns, &TZelShellNode::buildListMenu};
    return descriptor;
}

TZelNodeProduct::TZelNodeProduct(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l)
    : TZelShellNode(e, t, l) {
    childClass = &TZelNodeApp::Class();
    imageIndex = 0;
    hasChildren = true;
}

void TZelNodeProduct::setupColumns(TZelListView* list) {
    TZelShellNode::setupColumns(list);
    list->addColumn(QStringLiteral("Application"), -1);
}

std::optional<QStringList> TZelNodeProduct::childCaptions() const {
    std::string internal = OwnVersionInfo().internalName();
    // The known client products other than the utility's own, as `zelsession list` lists them.
    std::vector<std::string> names = listProducts(
        reg::Hive::current(), internal.size() > 3 ? internal.substr(3) : std::string());
    QStringList out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out << QString::fromStdString(*it);
    return out;
}

}  // namespace zel
