// The product decides the tabs by table, not by code, so that adding a product is one row.
#include "properties/ProductTabs.h"

#include <array>

#include "store/StringUtils.h"

namespace zel {

namespace {

using T = TSessionTab;

// Holds two constant tables, products and tab sheets, and the lookups over them. FindProductTabs
// scans the product rows, and ProductSessionTabs turns a miss there into an empty set of tabs.
// Spans, pointers and references handed out point into the tables, so callers need not free or
// copy them. Flags left out at the end of a product row stay false.
const std::array<TProductTabs, 9> kProducts = {{
    {"SETUPDESK", {T::General, T::TcpIp, T::Email, T::MemoryPool, T::Spooler}, false, false, true},
    {"QMV", {T::General, T::TcpIp, T::Email, T::MemoryPool, T::Spooler}, false, false, true},
    {"BELLWARD",
     {T::General, T::TcpIp, T::MemoryPool, T::Spooler, T::SoundScheme},
     false,
     false,
     true,
     true},
    {"SCRIVEL", {T::General, T::TcpIp}},
    {"PORTALIS", {T::General, T::TcpIp}, true},
    {"KTL", {T::General, T::TcpIp, T::Spooler}, true},
    {"REELSCAN", {T::General, T::TcpIp, T::Spooler}},
    {"BASTIONE",
     {T::General, T::TcpIp, T::Spooler, T::Options, T::Broadcast, T::DefaultSubvolume},
     true,
     true},
    {"VISTRA", {T::General, T::TcpIp, T::Spooler, T::Broadcast}, true, true, false, false, true},
}};

// TabSheet() uses the tab's enum value as the index, so the rows must stand in the order of
// TSessionTab.
constexpr std::array<TTabSheetInfo, kSessionTabCount> kSheets = {{
    {T::General, "tbsGeneral", "General", 513},
    {T::TcpIp, "tbsTcpIp", "TCP / IP", 588},
    {T::Email, "tbsEmail", "Email", 1506},
    {T::MemoryPool, "tbsQmvMemory", "Memory Pool", 590},
    {T::Spooler, "tbsSpooler", "Spooler", 589},
    {T::SoundScheme, "tbsSchemes", "Sound Scheme", 594},
    {T::Options, "tbsBastioneOpt", "Options", 0},
    {T::Broadcast, "tbsBastioneBroadcast", "Broadcast", 0},
    {T::DefaultSubvolume, "tbsBastioneAcl", "Default Subvolume", 0},
}};

}  // namespace

std::span<const TProductTabs> ProductTabTable() {
    return kProducts;
}

const TProductTabs* FindProductTabs(std::string_view productId) {
    const std::string id = UpperAscii(Trim(productId));
    // The comparison is exact, so the ids in the table must be upper case without blanks: " qmv "
    // is looked up as "QMV".
    for (const TProductTabs& row : kProducts)
        if (row.productId == id) return &row;
    return nullptr;
}

TSessionTabs ProductSessionTabs(std::string_view productId) {
    const TProductTabs* row = FindProductTabs(productId);
    return row ? row->tabs : TSessionTabs{};
}

std::span<const TTabSheetInfo> TabSheets() {
    return kSheets;
}

const TTabSheetInfo& TabSheet(TSessionTab tab) {
    // There is no range check: the caller must pass one of the listed tabs.
    return kSheets[static_cast<size_t>(tab)];
}

}  // namespace zel
