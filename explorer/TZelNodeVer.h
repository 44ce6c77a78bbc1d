#pragma once
// One version of a client application: lists its sessions (never shown in the tree). Selecting
// a version switches the explorer's session commands on; leaving it for a higher level switches
// them off. Enumerating a version without sessions creates the session "Default" and makes it
// the version's current session.
//
// The version's children are the catalog's snapshot of its sessions (`sessions`, read in one
// pass), which the list shows as it is; a session's node object is made only when a list item
// of it is asked for (a command, the selection) and is then held by `children` like any other
// child. Before the window has painted for the first time, a version of more than
// kFillAfterShowing sessions fills its list only once the window is on the screen.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "explorer/TZelListModel.h"
#include "explorer/TZelShellNode.h"

namespace zel {

class TZelNodeVer : public TZelShellNode {
  public:
    TZelNodeVer(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    ~TZelNodeVer() override;
    static const TZelNodeClass& Class();
    const TZelNodeClass& nodeClass() const override { return Class(); }
    static void setupColumns(TZelListView* list);
    // Reads the snapshot of the sessions (creating "Default" in an empty version); the collection
    // stays empty until session objects are asked for.
    void enumChildren(const TZelNodeClass* childClass, TZelObjectCollection& children) override;
    void startDrag() override;
    void selectNode(QObject* sender, QTreeWidgetItem* node) override;
    void nodeLeaving(QObject* sender, QTreeWidgetItem* oldNode, bool& allowChange,
                     QTreeWidgetItem* newNode) override;

    // Location of a version's tree node: the product key (the parent node's text, or the
    // locator's product key at the root) and the version key (the caption without "Version ",
    // or the locator's version key at the root).
    static std::string productKeyOf(const QTreeWidgetItem* versionNode, const TfrmZelExplorer* e);
    static std::string versionKeyOf(const QTreeWidgetItem* versionNode, const TfrmZelExplorer* e);
    static std::string sessionsKeyOf(const std::string& product, const std::string& version);
    static std::string productRegKeyOf(const std::string& product);
    // "CurrentSession" of the version ("" when missing or not text).
    static std::string currentSessionOf(const std::string& product, const std::string& version);
    // The private clipboard format name of the version's product: "ZEL" + the product key, or,
    // when the version is the tree's root, the locator's internal name.
    static std::string sessionFormatOf(const QTreeWidgetItem* versionNode,
                                       const TfrmZelExplorer* e);

    // Where the session commands act: the explorer's selected version. None when the selected
    // tree node is not a version (the commands are off then).
    struct SessionScope {
        std::string product;      // P
        std::string version;      // V
        std::string sessionsKey;  // the "Sessions" key of the version
        std::string versionKey;   // the version's key, which holds "CurrentSession"
        std::string formatName;   // the product's private clipboard format name
        // "\Software\...\Sessions\" + name.
        std::string sessionKeyPath(const std::string& name) const;
    };
    static std::optional<SessionScope> sessionScope(const TfrmZelExplorer* e);

    // Writes the list's column widths 0 to 4 into the explorer's context file.
    static void saveColumnWidths(TfrmZelExplorer* explorer, TZelListView* list);

    static constexpr size_t kFillAfterShowing = 2000;

    // The snapshot of the sessions: none until the first selection.
    std::shared_ptr<TSessionRows> sessions;
    // The node object of snapshot row `index`, made on first use and brought up to date with
    // the row (caption, picture, summary) on every call.
    TZelShellNode* sessionNode(uint32_t index);
    // Another program changed the registry while the list shows this version: the list takes
    // the sessions as they are stored now (`fresh`, read again), in place. A rename in progress
    // of a session that is gone ends first, and a message says so.
    void takeOutsideChanges(TSessionRows fresh);
    // Drops the snapshot and the session objects: the next selection reads the sessions again.
    // Only for a version whose sessions are not shown.
    void forgetSessions();

  private:
    std::unordered_map<uint32_t, TZelShellNode*> sessionNodes_;
};

}  // namespace zel
