#pragma once
// The set of all client applications: lists the known client products found under the maker's
// root key, except the utility's own product key.
#include "explorer/TZelShellNode.h"

namespace zel {

class TZelNodeProduct : public TZelShellNode {
  public:
    TZelNodeProduct(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    static const TZelNodeClass& Class();
    const TZelNodeClass& nodeClass() const override { return Class(); }
    static void setupColumns(TZelListView* list);
    std::optional<QStringList> childCaptions() const override;
};

}  // namespace zel
