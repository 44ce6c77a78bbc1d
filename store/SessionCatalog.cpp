// The explorer and `zelsession list` take their filters and defaults from here, so that an
// administrator's listing shows exactly what a user sees.
#include "store/SessionCatalog.h"

#include <algorithm>

#include "store/MakerRootKey.h"
#include "store/SessionValues.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

bool isText(const reg::RegValue& v) {
    return v.type == reg::regSz || v.type == reg::regExpandSz;
}

const reg::RegValue* find(const std::vector<reg::RegValue>& values, std::string_view name) {
    for (const auto& v : values)
        if (reg::namesEqual(v.name, name)) return &v;
    return nullptr;
}

std::string textOf(const std::vector<reg::RegValue>& values, std::string_view name) {
    const reg::RegValue* v = find(values, name);
    return v && isText(*v) ? v->text() : std::string(SessionDefaultText(name));
}

}  // namespace

bool isKnownClientProduct(std::string_view name) {
    const std::string id = UpperAscii(Trim(name));
    return std::find(kKnownClientProducts.begin(), kKnownClientProducts.end(), id) !=
           kKnownClientProducts.end();
}

bool SameSessionName(std::string_view a, std::string_view b) {
    return reg::namesEqual(Trim(a), Trim(b));
}

SessionSummaryRow summarizeSession(std::string name, const std::vector<reg::RegValue>& values) {
    SessionSummaryRow row;
    row.name = std::move(name);
    row.address = Trim(textOf(values, kValueHostAddress));
    auto port = static_cast<uint32_t>(SessionDefaultNumber(kValuePort));
    if (const reg::RegValue* p = find(values, kValuePort))
        if (auto d = p->dword()) port = *d;
    row.port = std::to_string(port);
    row.server = Trim(textOf(values, kValueServer));
    row.comment = CutCharacters(Trim(textOf(values, kValueComment)), 128);
    return row;
}

std::string versionKeyPath(std::string_view product, std::string_view version) {
    return reg::joinPath(reg::joinPath(kMakerRootKey, product), version);
}

std::string sessionsKeyPath(std::string_view product, std::string_view version) {
    return reg::joinPath(versionKeyPath(product, version), "Sessions");
}

std::vector<std::string> listProducts(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view ownProductKey) {
    std::vector<std::string> out;
    auto root = reg::RegKey::open(hive, kMakerRootKey);
    if (!root) return out;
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

std::string currentSession(const std::shared_ptr<reg::Hive>& hive, std::string_view product,
                           std::string_view version) {
    auto key = reg::RegKey::open(hive, versionKeyPath(product, version));
    if (!key) return {};
    auto v = key->value("CurrentSession");
    return v && isText(*v) ? v->text() : std::string();
}

std::vector<SessionSummaryRow> listSessions(const std::shared_ptr<reg::Hive>& hive,
                                            std::string_view product, std::string_view version) {
    std::vector<SessionSummaryRow> out;
    // One snapshot for the current session and the rows, taken without waiting for a writer.
    reg::Hive::ReadTransaction snapshot(*hive);
    auto sessions = reg::RegKey::open(hive, sessionsKeyPath(product, version));
    if (!sessions) return out;
    const std::string current = currentSession(hive, product, version);
    const std::vector<std::string> wanted = {std::string(kValueHostAddress),
                                             std::string(kValuePort), std::string(kValueServer),
                                             std::string(kValueComment)};
    for (auto& s : sessions->subkeysWithValues(wanted)) {
        SessionSummaryRow row = summarizeSession(std::move(s.name), s.values);
        row.isDefault = SameSessionName(row.name, current);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace zel
