// The known client ids filter what the maker's root key holds: other software of the maker and
// the utility's own key live there too and are never listed.
#include "explorer/TZelNodeProduct.h"

#include <array>

#include "app/OwnVersion.h"
#include "store/TSessionLocator.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeApp.h"
#include "platform/registry/Registry.h"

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

void TZelNodeProduct::enumChildren(const TZelNodeClass* cls, TZelObjectCollection& out) {
    static const std::array<const char*, 8> known = {"QMV",      "BELLWARD", "SCRIVEL", "PORTALIS",
                                                     "REELSCAN", "BASTIONE", "VISTRA",  "KTL"};
    std::string internal = OwnVersionInfo().internalName();
    QString own = QString::fromStdString(internal.size() > 3 ? internal.substr(3) : std::string())
                      .trimmed()
                      .toUpper();
    std::vector<std::string> names;
    if (auto root = reg::RegKey::open(reg::Hive::current(), kMakerRootKey))
        names = root->subkeyNames();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        QString id = QString::fromStdString(*it).trimmed().toUpper();
        bool isKnown = false;
        for (const char* k : known)
            if (id == QLatin1String(k)) isKnown = true;
        if (!isKnown || id == own) continue;
        auto child = cls->create(explorer, treeView, listView);
        child->caption = QString::fromStdString(*it);
        out.add(std::move(child));
    }
}

}  // namespace zel
