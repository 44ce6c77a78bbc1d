#pragma once
// One client application: lists its versions (subkeys of three parts, a.b.c), captioned
// "Version " + key. The product key is the text of the application's tree node.
#include "explorer/TZelShellNode.h"

namespace zel {

class TZelNodeApp : public TZelShellNode {
  public:
    TZelNodeApp(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    static const TZelNodeClass& Class();
    const TZelNodeClass& nodeClass() const override { return Class(); }
    static void setupColumns(TZelListView* list);
    std::optional<QStringList> childCaptions() const override;
};

}  // namespace zel
