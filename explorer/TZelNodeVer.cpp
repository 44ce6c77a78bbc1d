// A version lists its sessions through the store's session catalog, the same reader as
// `zelsession list`: one pass over the "Sessions" key (a version may hold thousands of sessions),
// with the list columns' defaults from the session value table.
#include "explorer/TZelNodeVer.h"

#include <QAbstractItemView>
#include <QTreeWidgetItem>
#include <algorithm>

#include "explorer/TZelListView.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelSessionSummary.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/qt/Utf8Text.h"
#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/SessionCatalog.h"
#include "store/TRegIniFile.h"
#include "transfer/RegistryExport.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace zel {

namespace {

// A new session with the defaults that the clients expect (the settings store's initializer).
void initSessionDefaults(const std::string& sessionsKey, const std::string& name) {
    // The view is rooted at the "Sessions" key, so the session is addressed by its bare name.
    TRegIniFile view(reg::Hive::current(), sessionsKey);
    InitSessionDefaults(view, name);
}

}  // namespace

// Has its own columns but takes the base class's list menu; the session menu belongs to the child
// class's descriptor.
const TZelNodeClass& TZelNodeVer::Class() {
    static const TZelNodeClass descriptor{"TZelNodeVer", &TZelShellNode::Class(),
                                          &CreateNode<TZelNodeVer>, &TZelNodeVer::setupColumns,
                                          &TZelShellNode::buildListMenu};
    return descriptor;
}

TZelNodeVer::TZelNodeVer(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l)
    : TZelShellNode(e, t, l) {
    // selectNode takes the list's columns from this class, and sessionNode creates its objects
    // through it.
    childClass = &TZelNodeSession::Class();
    imageIndex = 2;
    hasChildren = false;
}

TZelNodeVer::~TZelNodeVer() = default;

// Columns for a list of versions. When a version itself is selected, the list gets the session
// columns instead.
void TZelNodeVer::setupColumns(TZelListView* list) {
    TZelShellNode::setupColumns(list);
    list->addColumn(QStringLiteral("Release"), -1);
}

std::string TZelNodeVer::productKeyOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    // A node without a parent is the tree's root, so its product cannot be read from the tree and
    // comes from the locator.
    if (node && node->parent()) return node->parent()->text(0).toStdString();
    return e ? e->locator().productKey() : std::string();
}

std::string TZelNodeVer::versionKeyOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    // Skips the 8 characters of "Version ": "Version 8.1" gives "8.1". A caption shorter than that
    // gives an empty key, which sessionScope refuses.
    if (node && node->parent()) return node->text(0).mid(8).toStdString();
    return e ? e->locator().versionKey() : std::string();
}

std::string TZelNodeVer::sessionsKeyOf(const std::string& product, const std::string& version) {
    // Product "QMV" and version "8.1" give the maker's root key followed by QMV, 8.1 and Sessions.
    return reg::joinPath(reg::joinPath(reg::joinPath(kMakerRootKey, product), version), "Sessions");
}

std::string TZelNodeVer::productRegKeyOf(const std::string& product) {
    return reg::joinPath(kMakerRootKey, product);
}

std::string TZelNodeVer::currentSessionOf(const std::string& product, const std::string& version) {
    return currentSession(reg::Hive::current(), product, version);
}

std::string TZelNodeVer::sessionFormatOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    // Follows the same parent test as productKeyOf, so a product "QMV" in the tree gives "ZELQMV".
    // Without a node or an explorer the name is empty, which the clipboard checks treat as no
    // match.
    if (node && node->parent()) return "ZEL" + productKeyOf(node, e);
    return e ? e->locator().internalName() : std::string();
}

std::string TZelNodeVer::SessionScope::sessionKeyPath(const std::string& name) const {
    // The zel:: is needed: inside the struct the plain name finds this member, which hides the
    // free function.
    return zel::sessionKeyPath(product, version, name);
}

// Worked out afresh from the tree's current item on every call, so a caller should take it once
// per command and use that copy throughout.
std::optional<TZelNodeVer::SessionScope> TZelNodeVer::sessionScope(const TfrmZelExplorer* e) {
    if (!e || !e->tvMain) return std::nullopt;
    QTreeWidgetItem* node = e->tvMain->currentItem();
    TZelShellNode* obj = TfrmZelExplorer::nodeObjectOf(node);
    if (!obj || !obj->nodeClass().inheritsFrom(Class())) return std::nullopt;
    SessionScope s;
    s.product = productKeyOf(node, e);
    s.version = versionKeyOf(node, e);
    // Both keys are needed, since the paths built below would otherwise not lead to a version.
    if (s.product.empty() || s.version.empty()) return std::nullopt;
    s.sessionsKey = sessionsKeyOf(s.product, s.version);
    s.versionKey = reg::joinPath(productRegKeyOf(s.product), s.version);
    s.formatName = sessionFormatOf(node, e);
    return s;
}

// Ignores both parameters and fills `sessions` instead. It reads the location from `treeNode`,
// which must be set before the call.
void TZelNodeVer::enumChildren(const TZelNodeClass*, TZelObjectCollection&) {
    auto hive = reg::Hive::current();
    std::string product = productKeyOf(treeNode, explorer);
    std::string version = versionKeyOf(treeNode, explorer);
    // The sessions with their list columns in one read, as `zelsession list` shows them.
    TSessionRows rows = listSessions(hive, product, version);
    if (rows.empty()) {
        // A version without sessions gets a "Default" one, current.
        initSessionDefaults(sessionsKeyOf(product, version), "Default");
        reg::RegKey::create(hive, productRegKeyOf(product))
            .createSubkey(version)
            .setString("CurrentSession", "Default");
        // Read again so that the snapshot contains the "Default" row just written, in the same
        // form as any other.
        rows = listSessions(hive, product, version);
    }
    sessions = std::make_shared<TSessionRows>(std::move(rows));
    // The map is keyed by row index of the old snapshot and points to objects of the old
    // collection, so it cannot outlive either.
    sessionNodes_.clear();
}

// `index` counts rows of the snapshot. The result is null when no snapshot is loaded or the index
// is past its end. The object belongs to `children`; the map holds a plain pointer, so callers
// must not free it or keep it beyond forgetSessions.
TZelShellNode* TZelNodeVer::sessionNode(uint32_t index) {
    if (!sessions || index >= sessions->size() || !children || !childClass) return nullptr;
    const SessionSummaryRow& row = (*sessions)[index];
    // A reference into the map: a new object is stored in its slot by the assignment below, and a
    // later call with the same index finds it there.
    TZelShellNode*& node = sessionNodes_[index];
    if (!node) node = children->add(childClass->create(explorer, treeView, listView))->node.get();
    node->caption = QString::fromStdString(row.name);
    node->imageIndex = row.isDefault ? 4 : 3;
    if (!node->summary) node->summary = std::make_unique<TZelSessionSummary>();
    node->summary->address = utf8ToQString(row.address());
    node->summary->port = utf8ToQString(row.port());
    node->summary->server = utf8ToQString(row.server());
    node->summary->comment = utf8ToQString(row.comment());
    return node;
}

// Does nothing unless a snapshot is loaded and the list is showing sessions. The order matters:
// the edit is ended while its item still exists, then the rows are replaced, and the message comes
// last, over a list that is already up to date.
void TZelNodeVer::takeOutsideChanges(TSessionRows fresh) {
    if (!sessions || !listView->holdsSessions()) return;
    std::string gone;
    if (TZelListItem* edited = listView->editedItem()) {
        // Copied, because the item may be gone once the new rows are applied, while the name is
        // still needed for the message.
        const std::string name = edited->caption.toStdString();
        if (std::none_of(fresh.begin(), fresh.end(), [&](const SessionSummaryRow& r) {
                return SameSessionName(r.name, name);
            })) {
            gone = name;
            listView->cancelEditing();
        }
    }
    listView->applySessionRows(std::move(fresh));
    if (!gone.empty()) TZelNodeSession::reportGone(gone);
}

void TZelNodeVer::forgetSessions() {
    sessions.reset();
    // Cleared before `children`, which owns the objects these pointers refer to.
    sessionNodes_.clear();
    children.reset();
}

void TZelNodeVer::startDrag() {
    TZelListItem* item = listView ? listView->selected() : nullptr;
    // `dragLoop` is a replaceable function and may be unset, in which case no drag starts.
    if (!item || !explorer || !explorer->dragLoop) return;
    auto scope = sessionScope(explorer);
    if (!scope) return;
    // The data object reads the registry only when the drop target asks for a format.
    explorer->dragLoop(
        listView->currentView()->viewport(),
        newSessionMimeData(scope->sessionKeyPath(item->caption.toStdString()), scope->formatName));
}

// Fills the list with the version's sessions, reading them only when no snapshot is held.
// Selecting the version again reuses the snapshot until forgetSessions drops it.
void TZelNodeVer::selectNode(QObject*, QTreeWidgetItem* node) {
    // Set first, because enumChildren derives product and version from it.
    treeNode = node;
    {
        // Lives to the end of this block, so clearing and refilling fall within one update, and it
        // is also released by the early return below.
        TZelListView::UpdateGuard update(listView);
        listView->clear();
        if (childClass && childClass->setupColumns) childClass->setupColumns(listView);
        if (!sessions && explorer && !explorer->hasPainted()) {
            // A long list waits until the window is on the screen.
            auto key = reg::RegKey::open(reg::Hive::current(),
                                         sessionsKeyOf(productKeyOf(node, explorer),
                                                       versionKeyOf(node, explorer)));
            // The key's subkey count is enough to decide, without reading any session: 2000 are
            // listed at once, 2001 wait. A missing key falls through to enumChildren, which
            // creates "Default".
            if (key && key->info().subkeyCount > kFillAfterShowing) {
                explorer->fillAfterFirstPaint(node);
                // Leaves `sessions` unset, so the later fill still reads them. This call neither
                // finishes the list nor switches the session commands on.
                return;
            }
        }
        if (!sessions) {
            children = std::make_unique<TZelObjectCollection>();
            enumChildren(childClass, *children);
        }
        listView->setSortByCaption(true);
        // The list shares the snapshot and asks for a node object by row index when it needs one.
        // The callback holds `this`, so the list must drop it before this node is destroyed.
        listView->setSessionRows(sessions, [this](uint32_t index) { return sessionNode(index); });
    }
    finishListFill(listView);
    if (explorer) explorer->switchSessionCommands(true);
}

void TZelNodeVer::saveColumnWidths(TfrmZelExplorer* e, TZelListView* list) {
    if (!e || !list) return;
    std::vector<int> widths;
    // Stops at the list's own column count: a list with two columns yields two widths, not five.
    for (int c = 0; c < 5 && c < list->columnCount(); ++c) widths.push_back(list->columnWidth(c));
    e->saveColumnWidths(widths);
}

void TZelNodeVer::nodeLeaving(QObject*, QTreeWidgetItem* oldNode, bool&, QTreeWidgetItem* newNode) {
    // Runs while the list still has the session columns; the next node's selection replaces them.
    // The bool is left untouched, so this method does not block the change.
    saveColumnWidths(explorer, listView);
    // From level 2, moving to another node at level 2 keeps the commands on, while moving to level
    // 1 switches them off. So does a null `newNode`, when nothing is selected next.
    if (newNode && TZelTreeView::level(newNode) >= TZelTreeView::level(oldNode)) return;
    if (explorer) explorer->switchSessionCommands(false);
}

}  // namespace zel
