#pragma once
// One session of a version: a leaf shown in the list only, with address, port, server and
// comment beside its name; renamed in place, opened in the Properties dialog.
#include <functional>

#include <QChar>

#include "explorer/TZelShellNode.h"

namespace zel {

class TZelNodeSession : public TZelShellNode {
  public:
    TZelNodeSession(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    static const TZelNodeClass& Class();
    const TZelNodeClass& nodeClass() const override { return Class(); }
    static void setupColumns(TZelListView* list);
    static void buildListMenu(QObject* sender, QMenu* menu);
    void fillSubItems(QTreeWidgetItem* node, TZelListItem* item) override;
    void itemEditing(QObject* sender, TZelListItem* item, bool& allowEdit) override;
    void itemEdited(QObject* sender, TZelListItem* item, QString& text) override;
    void openItem(QObject* sender, TZelListItem* item) override;

    // Drops a typed "/", "\" or a character of code 128 and above.
    static void filterNameKey(QChar& key);

    // Session column width keys, in column order.
    static const char* const kWidthKeys[5];

    std::function<void(QChar&)> savedKeyPress;
    bool editing = false;
};

}  // namespace zel
