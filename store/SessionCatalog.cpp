// The explorer and `zelsession list` take their filters and defaults from here, so that an
// administrator's listing shows exactly what a user sees.
#include "store/SessionCatalog.h"

#include <algorithm>
#include <optional>

#include "store/MakerRootKey.h"
#include "store/SessionValues.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

bool isText(const reg::RegValue& v) {
    return v.type == reg::regSz || v.type == reg::regExpandSz;
}

// Returns a pointer into the caller's vector, or nullptr; it is valid only while that vector is
// unchanged. With duplicate names the first one wins.
const reg::RegValue* find(const std::vector<reg::RegValue>& values, std::string_view name) {
    for (const auto& v : values)
        if (reg::namesEqual(v.name, name)) return &v;
    return nullptr;
}

// The list columns from the four values (nullptr: missing), with the session value table's
// defaults (looked up once).
SessionSummaryRow summarizeColumns(std::string name, const reg::RegValueView* address,
                                   const reg::RegValueView* port, const reg::RegValueView* server,
                                   const reg::RegValueView* comment) {
    static const std::string defaults[3] = {std::string(SessionDefaultText(kValueHostAddress)),
                                            std::string(SessionDefaultText(kValueServer)),
                                            std::string(SessionDefaultText(kValueComment))};
    static const auto defaultPort = static_cast<uint32_t>(SessionDefaultNumber(kValuePort));
    auto text = [](const reg::RegValueView* v, const std::string& fallback) {
        // A value of another type is treated like a missing one, so text() is called on text
        // values only.
        return v && (v->type == reg::regSz || v->type == reg::regExpandSz) ? v->text() : fallback;
    };
    SessionSummaryRow row;
    row.name = std::move(name);
    uint32_t number = defaultPort;
    // The default stays in place both when the value is missing and when dword() yields nothing.
    if (port)
        if (auto d = port->dword()) number = *d;
    // Comments are trimmed before they are cut, so leading blanks do not use up the 128
    // characters.
    row.setColumns(Trim(text(address, defaults[0])), std::to_string(number),
                   Trim(text(server, defaults[1])),
                   CutCharacters(Trim(text(comment, defaults[2])), 128));
    return row;
}

}  // namespace

void SessionSummaryRow::setColumns(std::string_view address, std::string_view port,
                                   std::string_view server, std::string_view comment) {
    // Built aside first: the parts may be views of this row's own columns.
    std::string text;
    text.reserve(address.size() + port.size() + server.size() + comment.size());
    const std::string_view parts[4] = {address, port, server, comment};
    for (size_t i = 0; i < 4; ++i) {
        text += parts[i];
        // The fourth part has no entry in ends_; its end is the size of columns_.
        if (i < ends_.size()) ends_[i] = static_cast<uint32_t>(text.size());
    }
    columns_ = std::move(text);
}

bool isKnownClientProduct(std::string_view name) {
    // The table holds upper-case ids, so the name is folded to match: " qmv " finds "QMV".
    const std::string id = UpperAscii(Trim(name));
    return std::find(kKnownClientProducts.begin(), kKnownClientProducts.end(), id) !=
           kKnownClientProducts.end();
}

bool SameSessionName(std::string_view a, std::string_view b) {
    return reg::namesEqual(Trim(a), Trim(b));
}

// Wraps stored values as views and hands them to summarizeColumns, the same step listSessions
// uses, so a single session and a listed one get identical columns and defaults.
SessionSummaryRow summarizeSession(std::string name, const std::vector<reg::RegValue>& values) {
    auto view = [&](std::string_view valueName) -> std::optional<reg::RegValueView> {
        const reg::RegValue* v = find(values, valueName);
        if (!v) return std::nullopt;
        // Borrows the bytes of the vector's element without copying, so values must outlive the
        // views; they are used only within this call.
        return reg::RegValueView{
            v->type, {reinterpret_cast<const char*>(v->data.data()), v->data.size()}};
    };
    const auto address = view(kValueHostAddress), port = view(kValuePort),
               server = view(kValueServer), comment = view(kValueComment);
    // The optionals are named locals because their addresses are passed on; an absent value
    // becomes nullptr, which selects the default.
    return summarizeColumns(std::move(name), address ? &*address : nullptr,
                            port ? &*port : nullptr, server ? &*server : nullptr,
                            comment ? &*comment : nullptr);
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
    // Opens without creating: a missing root key yields an empty list and leaves the registry as
    // it was.
    auto root = reg::RegKey::open(hive, kMakerRootKey);
    if (!root) return out;
    // Folded the same way as each subkey name below, so the utility's own key is left out whatever
    // its case or surrounding blanks.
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
    // A missing value and one that is not text both give the empty string, which listSessions then
    // compares with each name.
    return v && isText(*v) ? v->text() : std::string();
}

std::vector<SessionSummaryRow> listSessions(const std::shared_ptr<reg::Hive>& hive,
                                            std::string_view product, std::string_view version) {
    std::vector<SessionSummaryRow> out;
    // One snapshot for the current session and the rows, taken without waiting for a writer.
    reg::Hive::ReadTransaction snapshot(*hive);
    auto sessions = reg::RegKey::open(hive, sessionsKeyPath(product, version));
    if (!sessions) return out;
    // Read once before the visit and inside the snapshot, so the row marked as default belongs to
    // the same state of the registry as the rows.
    const std::string current = currentSession(hive, product, version);
    // Sized once: growing a vector of 100,000 rows would hold the old and the new block at once.
    out.reserve(sessions->info().subkeyCount);
    // The order is fixed: the visitor receives its values at the same positions, and v[0] to v[3]
    // below are passed on as address, port, server and comment. Reordering this list alone would
    // swap columns.
    static const std::vector<std::string> wanted = {
        std::string(kValueHostAddress), std::string(kValuePort), std::string(kValueServer),
        std::string(kValueComment)};
    // The values are looked at where SQLite holds them: a version may have 100,000 sessions.
    sessions->visitSubkeys(wanted, [&](std::string_view name,
                                       std::span<const reg::RegValueView* const> v) {
        // The name and values arrive as borrowed views; the row keeps its own copies, so it can
        // outlive the visit.
        SessionSummaryRow row = summarizeColumns(std::string(name), v[0], v[1], v[2], v[3]);
        // Compared after trimming and without case. When no current session is stored, current is
        // empty and a name with visible characters never matches, so no such row is marked.
        row.isDefault = SameSessionName(row.name, current);
        out.push_back(std::move(row));
    });
    return out;
}

}  // namespace zel
