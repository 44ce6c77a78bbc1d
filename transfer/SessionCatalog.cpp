// The same filters and defaults as the explorer's levels, so that an administrator's listing
// shows exactly what a user sees; read-only, because a listing must not change the registry.
#include "transfer/SessionCatalog.h"

#include "store/StringUtils.h"

#include <algorithm>

#include "transfer/RegistryExport.h"

namespace zel {

namespace {

// The fallback stands in only for a value that is missing or of another type. A stored empty text
// counts as present, so an empty "Host_IP_Addr" does not become 0.0.0.0.
std::string textOf(const reg::RegKey::SubkeyValues& s, std::string_view name,
                   const std::string& fallback) {
    const reg::RegValue* v = s.find(name);
    if (!v || (v->type != reg::regSz && v->type != reg::regExpandSz)) return fallback;
    return v->text();
}

}  // namespace

bool isKnownClientProduct(std::string_view name) {
    static const char* const kIds[] = {"QMV",      "BELLWARD", "SCRIVEL", "PORTALIS",
                                       "REELSCAN", "BASTIONE", "VISTRA",  "KTL"};
    // Only the argument is normalised, so the ids in the table must be upper case and without
    // blanks: " qmv " becomes "QMV" and matches.
    std::string id = UpperAscii(Trim(name));
    return std::any_of(std::begin(kIds), std::end(kIds), [&](const char* k) { return id == k; });
}

std::vector<std::string> listProducts(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view ownProductKey) {
    std::vector<std::string> out;
    auto root = reg::RegKey::open(hive, kMakerRootKey);
    if (!root) return out;
    // Both sides of the comparison are trimmed and upper-cased, while the list keeps the stored
    // spelling. The default "SetupDesk" is no known client id, so this test drops something only
    // when a caller passes one of the ids.
    const std::string own = UpperAscii(Trim(ownProductKey));
    for (auto& name : root->subkeyNames())
        if (isKnownClientProduct(name) && UpperAscii(Trim(name)) != own) out.push_back(name);
    return out;
}

std::vector<std::string> listVersions(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view product) {
    std::vector<std::string> out;
    auto key = reg::RegKey::open(hive, reg::joinPath(kMakerRootKey, product));
    if (!key) return out;
    for (auto& name : key->subkeyNames())
        if (std::count(name.begin(), name.end(), '.') == 2) out.push_back(name);
    return out;
}

std::vector<SessionSummaryRow> listSessions(const std::shared_ptr<reg::Hive>& hive,
                                            std::string_view product, std::string_view version) {
    std::vector<SessionSummaryRow> out;
    const std::string versionPath = reg::joinPath(reg::joinPath(kMakerRootKey, product), version);
    auto versionKey = reg::RegKey::open(hive, versionPath);
    if (!versionKey) return out;
    // Stays empty when "CurrentSession" is missing or not REG_SZ; then no session with a visible
    // name is marked as default.
    std::string current;
    if (auto v = versionKey->value("CurrentSession"); v && v->type == reg::regSz)
        current = UpperAscii(Trim(v->text()));
    auto sessions = versionKey->openSubkey("Sessions");
    if (!sessions) return out;
    // The rows below are filled from this one call, so a value that a new column needs has to be
    // named here too.
    const std::vector<std::string> wanted = {"Host_IP_Addr", "TcpIp_Port", "Server",
                                             "Comment_Remarks"};
    for (const auto& s : sessions->subkeysWithValues(wanted)) {
        SessionSummaryRow row;
        row.name = s.name;
        row.isDefault = UpperAscii(Trim(s.name)) == current;
        row.address = Trim(textOf(s, "Host_IP_Addr", "0.0.0.0"));
        // The default survives a missing value and one that dword() cannot give as a number; a
        // stored 0 is shown as "0".
        uint32_t port = 1024;
        if (const reg::RegValue* p = s.find("TcpIp_Port"))
            if (auto d = p->dword()) port = *d;
        row.port = std::to_string(port);
        row.server = Trim(textOf(s, "Server", ""));
        // Trimmed before the cut, so that leading blanks do not use up the 128 characters.
        row.comment = CutCharacters(Trim(textOf(s, "Comment_Remarks", "")), 128);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace zel
