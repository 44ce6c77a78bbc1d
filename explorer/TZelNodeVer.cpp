// A version reads its sessions straight from the hive. The version's "CurrentSession" is read
// once per enumeration and the "Sessions" key opened once: nothing changes the hive between the
// sessions of one enumeration, and a version may hold thousands of sessions.
#include "explorer/TZelNodeVer.h"

#include <QAbstractItemView>
#include <QTreeWidgetItem>
#include <filesystem>

#include "explorer/TZelListView.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelSessionSummary.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/TRegIniFile.h"
#include "transfer/RegistryExport.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace zel {

namespace {

// Text of a value: REG_SZ / REG_EXPAND_SZ; missing, or stored with another type, gives the
// fallback (a damaged value must not hide the version's other sessions).
std::string textValue(const std::vector<reg::RegValue>& values, std::string_view name,
                      std::string_view fallback) {
    for (const auto& v : values) {
        if (!reg::namesEqual(v.name, name)) continue;
        if (v.type == reg::regSz || v.type == reg::regExpandSz) return v.text();
        return std::string(fallback);
    }
    return std::string(fallback);
}

uint32_t dwordValue(const std::vector<reg::RegValue>& values, std::string_view name,
                    uint32_t fallback) {
    for (const auto& v : values)
        if (reg::namesEqual(v.name, name)) return v.dword().value_or(fallback);
    return fallback;
}

bool sameSessionName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A new session with the defaults that the clients expect (the settings store's initializer).
void initSessionDefaults(const std::string& sessionsKey, const std::string& name) {
    TRegIniFile view(reg::Hive::current(), sessionsKey);
    InitSessionDefaults(view, name);
}

}  // namespace

const TZelNodeClass& TZelNodeVer::Class() {
    static const TZelNodeClass descriptor{"TZelNodeVer", &TZelShellNode::Class(),
                                          &CreateNode<TZelNodeVer>, &TZelNodeVer::setupColumns,
                                          &TZelShellNode::buildListMenu};
    return descriptor;
}

TZelNodeVer::TZelNodeVer(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l)
    : TZelShellNode(e, t, l) {
    childClass = &TZelNodeSession::Class();
    imageIndex = 2;
    hasChildren = false;
}

TZelNodeVer::~TZelNodeVer() = default;

void TZelNodeVer::setupColumns(TZelListView* list) {
    TZelShellNode::setupColumns(list);
    list->addColumn(QStringLiteral("Release"), -1);
}

std::string TZelNodeVer::productKeyOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    if (node && node->parent()) return node->parent()->text(0).toStdString();
    return e ? e->locator().productKey() : std::string();
}

std::string TZelNodeVer::versionKeyOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    if (node && node->parent()) return node->text(0).mid(8).toStdString();
    return e ? e->locator().versionKey() : std::string();
}

std::string TZelNodeVer::sessionsKeyOf(const std::string& product, const std::string& version) {
    return reg::joinPath(reg::joinPath(reg::joinPath(kMakerRootKey, product), version), "Sessions");
}

std::string TZelNodeVer::productRegKeyOf(const std::string& product) {
    return reg::joinPath(kMakerRootKey, product);
}

std::string TZelNodeVer::currentSessionOf(const std::string& product, const std::string& version) {
    auto key =
        reg::RegKey::open(reg::Hive::current(), reg::joinPath(productRegKeyOf(product), version));
    if (!key) return {};
    auto v = key->value("CurrentSession");
    if (!v || (v->type != reg::regSz && v->type != reg::regExpandSz)) return {};
    return v->text();
}

std::string TZelNodeVer::sessionFormatOf(const QTreeWidgetItem* node, const TfrmZelExplorer* e) {
    if (node && node->parent()) return "ZEL" + productKeyOf(node, e);
    return e ? e->locator().internalName() : std::string();
}

std::string TZelNodeVer::SessionScope::sessionKeyPath(const std::string& name) const {
    return zel::sessionKeyPath(product, version, name);
}

std::optional<TZelNodeVer::SessionScope> TZelNodeVer::sessionScope(const TfrmZelExplorer* e) {
    if (!e || !e->tvMain) return std::nullopt;
    QTreeWidgetItem* node = e->tvMain->currentItem();
    TZelShellNode* obj = TfrmZelExplorer::nodeObjectOf(node);
    if (!obj || !obj->nodeClass().inheritsFrom(Class())) return std::nullopt;
    SessionScope s;
    s.product = productKeyOf(node, e);
    s.version = versionKeyOf(node, e);
    if (s.product.empty() || s.version.empty()) return std::nullopt;
    s.sessionsKey = sessionsKeyOf(s.product, s.version);
    s.versionKey = reg::joinPath(productRegKeyOf(s.product), s.version);
    s.formatName = sessionFormatOf(node, e);
    return s;
}

void TZelNodeVer::enumChildren(const TZelNodeClass* cls, TZelObjectCollection& out) {
    auto hive = reg::Hive::current();
    std::string product = productKeyOf(treeNode, explorer);
    std::string version = versionKeyOf(treeNode, explorer);
    std::string sessionsPath = sessionsKeyOf(product, version);
    reg::RegKey sessions = reg::RegKey::create(hive, sessionsPath);
    std::vector<std::string> names = sessions.subkeyNames();
    if (names.empty()) {
        initSessionDefaults(sessionsPath, "Default");
        names = sessions.subkeyNames();
        reg::RegKey::create(hive, productRegKeyOf(product))
            .createSubkey(version)
            .setString("CurrentSession", "Default");
    }
    // One read transaction over the reads: a consistent snapshot that never waits for another
    // program's write.
    reg::Hive::ReadTransaction snapshot(*hive);
    QString current = QString::fromStdString(currentSessionOf(product, version));
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        auto child = cls->create(explorer, treeView, listView);
        child->caption = QString::fromStdString(*it);
        if (sameSessionName(child->caption, current)) child->imageIndex = 4;
        if (auto key = sessions.openSubkey(*it)) {
            std::vector<reg::RegValue> values = key->values();
            auto summary = std::make_unique<TZelSessionSummary>();
            summary->address =
                QString::fromStdString(textValue(values, "Host_IP_Addr", "0.0.0.0")).trimmed();
            summary->port = QString::number(dwordValue(values, "TcpIp_Port", 1024));
            summary->server = QString::fromStdString(textValue(values, "Server", "")).trimmed();
            summary->comment = QString::fromStdString(textValue(values, "Comment_Remarks", ""))
                                   .trimmed()
                                   .left(128);
            child->summary = std::move(summary);
        }
        out.add(std::move(child));
    }
}

void TZelNodeVer::startDrag() {
    TZelListItem* item = listView ? listView->selected() : nullptr;
    if (!item || !explorer || !explorer->dragLoop) return;
    auto scope = sessionScope(explorer);
    if (!scope) return;
    // The data object reads the registry only when the drop target asks for a format.
    explorer->dragLoop(
        listView->currentView()->viewport(),
        newSessionMimeData(scope->sessionKeyPath(item->caption.toStdString()), scope->formatName));
}

void TZelNodeVer::selectNode(QObject* sender, QTreeWidgetItem* node) {
    TZelShellNode::selectNode(sender, node);
    if (explorer) explorer->switchSessionCommands(true);
    listView->setSortByCaption(true);
}

void TZelNodeVer::saveColumnWidths(TfrmZelExplorer* e, TZelListView* list) {
    if (!e || !list) return;
    try {
        std::string file = e->ctxFile();
        if (file.empty()) return;
        std::error_code ec;
        std::filesystem::create_directory(e->ctxFolder(), ec);
        IniFile ini(file);
        for (int c = 0; c < 5 && c < list->columnCount(); ++c)
            ini.writeInteger(e->ctxSection(), TZelNodeSession::kWidthKeys[c], list->columnWidth(c));
        ini.save();
    } catch (...) {
    }
}

void TZelNodeVer::nodeLeaving(QObject*, QTreeWidgetItem* oldNode, bool&, QTreeWidgetItem* newNode) {
    saveColumnWidths(explorer, listView);
    if (newNode && TZelTreeView::level(newNode) >= TZelTreeView::level(oldNode)) return;
    if (explorer) explorer->switchSessionCommands(false);
}

}  // namespace zel
