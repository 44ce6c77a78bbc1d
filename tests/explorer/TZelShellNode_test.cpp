// The node framework through the explorer's own tree and list: lazy cached enumeration, one
// open branch, and the in-place refresh of one node.
#include "explorer/TZelShellNode.h"

#include "ExplorerFixture.h"
#include "explorer/TZelSessionSummary.h"

using namespace zeltest;
using zel::TZelTreeView;

// Drives the explorer window through the fixture and checks what selecting, expanding and
// refreshing do to the tree, the list and the node objects behind them. Each test lays down sample
// data before open(), then walks down with child() and select(), because a node's children appear
// in the tree only after that node was selected or expanded. Keys written to the hive while the
// window is open stay unseen on an enumerated node until tbbRefresh runs, so the order of adding,
// checking and refreshing is what tells cached content from fresh.
TEST_F(ExplorerTest, ChildrenAreEnumeratedOnceAndShownFromCacheUntilRefresh) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
    EXPECT_EQ(list()->selected()->caption, "Prod");  // the first item is selected after a fill

    // Written after version 3.1.0 was enumerated. Going up to QMV and back makes the list fill
    // again, so the old two captions prove that the fill came from the cache.
    addSession("QMV", "3.1.0", "Added");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));  // the cached snapshot
    EXPECT_EQ(qmv->childCount(), 2);                           // no tree node added twice

    // "Added" sorts first and moves "Prod" from index 0 to 1. A plain fill would select index 0,
    // so finding "Prod" selected shows that the refresh restores the selection.
    explorer->tbbRefresh->trigger();
    EXPECT_EQ(listCaptions(), (QStringList{"Added", "Prod", "Test"}));
    EXPECT_EQ(list()->selected()->caption, "Prod");  // the refresh keeps the selected session
}

TEST_F(ExplorerTest, EmptyLevelLosesItsExpandButtonAndSizesColumnsToHeaders) {
    sampleData();
    // A product key with no version below it. The node offers an expand button until its first
    // enumeration finds nothing, hence the two different policies before and after select().
    zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\KTL");
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* ktl = child(root(), "KTL");
    ASSERT_TRUE(ktl);
    EXPECT_EQ(ktl->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    select(ktl);
    EXPECT_EQ(ktl->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(list()->selected(), nullptr);
    ASSERT_EQ(list()->columnCount(), 1);
    EXPECT_EQ(list()->columnCaption(0), "Release");
    // With no rows to measure, the header text alone decides the width.
    EXPECT_EQ(list()->columnWidth(0), list()->headerTextWidth(0));
}

TEST_F(ExplorerTest, ExpandingKeepsOneBranchOpen) {
    sampleData();
    addSession("VISTRA", "4.1.0", "Other");
    open(zel::TZelNodeProduct::Class());
    root()->setExpanded(true);
    QTreeWidgetItem* qmv = child(root(), "QMV");
    QTreeWidgetItem* vistra = child(root(), "VISTRA");
    qmv->setExpanded(true);
    EXPECT_EQ(tree()->currentItem(), qmv);  // expanding selects, so children exist
    EXPECT_EQ(qmv->childCount(), 2);
    vistra->setExpanded(true);
    EXPECT_FALSE(qmv->isExpanded());  // the sibling branch closed
    EXPECT_TRUE(vistra->isExpanded());
    EXPECT_EQ(tree()->lastExpanded, vistra);

    // Two levels up: a refreshed version is the marker; opening the root again closes the
    // application's branch and every branch below the root.
    select(child(vistra, "Version 4.0.1"));
    explorer->tbbRefresh->trigger();
    EXPECT_EQ(tree()->lastExpanded, child(vistra, "Version 4.0.1"));
    // Collapsing first matters: expanding an item that is already open does nothing in Qt, so the
    // one-branch rule would not run.
    root()->setExpanded(false);
    root()->setExpanded(true);
    EXPECT_TRUE(root()->isExpanded());
    EXPECT_FALSE(vistra->isExpanded());
    EXPECT_EQ(tree()->lastExpanded, root());
}

TEST_F(ExplorerTest, RefreshOfInnerNodeReplacesOnlyItsObject) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    QTreeWidgetItem* vistra = child(root(), "VISTRA");
    // VISTRA is selected first so that it has children to compare later; QMV comes last because
    // the refresh acts on the selected node.
    select(vistra);
    select(qmv);
    zel::TZelShellNode* rootObj = TZelTreeView::objectOf(root());
    zel::TZelShellNode* before = TZelTreeView::objectOf(qmv);
    zel::TZelShellNode* sibling = TZelTreeView::objectOf(vistra);
    int siblingChildren = vistra->childCount();
    addSession("QMV", "4.0.0", "New");

    explorer->tbbRefresh->trigger();
    zel::TZelShellNode* after = TZelTreeView::objectOf(qmv);
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(after->caption, "QMV");
    EXPECT_EQ(after->imageIndex, 1);
    EXPECT_EQ(qmv->text(0), "QMV");
    EXPECT_EQ(qmv->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_TRUE(qmv->isExpanded());
    EXPECT_EQ(qmv->childCount(), 3);
    EXPECT_EQ(listCaptions(), (QStringList{"Version 2.0.0", "Version 3.1.0", "Version 4.0.0"}));
    // The parent's entry holds the new object; the sibling is untouched.
    bool held = false;
    // The item's new object must be the very one the parent's entry holds, and no entry may be
    // left empty by the exchange.
    for (int i = 0; i < rootObj->children->count(); ++i) {
        if (rootObj->children->item(i)->node.get() == after) held = true;
        EXPECT_NE(rootObj->children->item(i)->node.get(), nullptr);
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(TZelTreeView::objectOf(vistra), sibling);
    EXPECT_EQ(vistra->childCount(), siblingChildren);
    (void)before;
}

TEST_F(ExplorerTest, RefreshOfRootWorksWithoutParentEntry) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(listCaptions(), (QStringList{"BELLWARD", "QMV", "VISTRA"}));
    zel::TZelShellNode* before = tree()->rootObject.get();
    // One call creates both KTL and its version, which adds a fourth product below the root.
    zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\KTL\\1.0.0");
    explorer->tbbRefresh->trigger();
    EXPECT_EQ(listCaptions(), (QStringList{"BELLWARD", "KTL", "QMV", "VISTRA"}));
    EXPECT_EQ(root()->childCount(), 4);
    // The root has no parent entry to hold its object; the tree's rootObject does, and the item
    // must point to that same object after the exchange.
    EXPECT_EQ(TZelTreeView::objectOf(root()), tree()->rootObject.get());
    EXPECT_EQ(tree()->rootObject->caption, "ZEL Client Applications");
    EXPECT_TRUE(root()->isExpanded());
    (void)before;
}

TEST_F(ExplorerTest, RefreshKeepsSelectedItemAndColumnWidths) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->setSelected(list()->findCaption("Test"));
    list()->setColumnWidth(1, 177);
    // "Alpha" moves "Test" from index 1 to 2. A selection restored by position would land on
    // "Prod", so the caption has to be the key.
    addSession("QMV", "3.1.0", "Alpha");
    explorer->tbbRefresh->trigger();
    EXPECT_EQ(listCaptions(), (QStringList{"Alpha", "Prod", "Test"}));
    ASSERT_TRUE(list()->selected());
    EXPECT_EQ(list()->selected()->caption, "Test");
    EXPECT_EQ(list()->columnWidth(1), 177);
}
