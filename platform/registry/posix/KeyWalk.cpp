// Finding and making keys: a path walked segment by segment through the folded names, a key's
// stored spelling, and the RegKey members that open, make and list keys.
#include <sqlite3.h>

#include "platform/registry/posix/PosixHive.h"

namespace zel::reg {

using posixhive::kRootId;

// Matches on the folded name, so spellings that differ only in case find the same key; (parent,
// fold) is unique, so at most one row can come back.
std::optional<int64_t> Hive::Impl::child(int64_t parent, std::string_view name) {
    Stmt st(*this, "SELECT id FROM keys WHERE parent=? AND fold=?");
    st.bind(1, parent).bind(2, foldName(name));
    if (st.step()) return st.integer(0);
    return std::nullopt;
}

// Starts at the root and goes one level down per segment, stopping at the first one missing. A
// path without segments gives the root's id and runs no query.
std::optional<int64_t> Hive::Impl::resolve(std::string_view path) {
    int64_t id = kRootId;
    for (const auto& seg : splitPath(path)) {
        auto next = child(id, seg);
        if (!next) return std::nullopt;
        id = *next;
    }
    return id;
}

int64_t Hive::Impl::createChild(int64_t parent, std::string_view name) {
    std::string stored;
    return createChild(parent, name, stored);
}

int64_t Hive::Impl::createChild(int64_t parent, std::string_view name,
                                std::string& storedName, bool* made) {
    // Folded once, as the lookup and the insert must use the same form.
    const std::string folded = foldName(name);
    if (made) *made = false;
    {
        // The block ends the lookup's guard, which resets that statement before the insert runs.
        Stmt st(*this, "SELECT id, name FROM keys WHERE parent=? AND fold=?");
        st.bind(1, parent).bind(2, folded);
        if (st.step()) {
            storedName = st.text(1);
            return st.integer(0);
        }
    }
    if (made) *made = true;
    Stmt st(*this, "INSERT INTO keys(parent, name, fold) VALUES(?,?,?)");
    st.bind(1, parent).bind(2, name).bind(3, folded);
    st.step();
    storedName = std::string(name);
    // The id belongs to the connection's last insert, so no other insert may come between the step
    // above and this call.
    return sqlite3_last_insert_rowid(db);
}

bool Hive::Impl::insertChild(int64_t parent, std::string_view name) {
    // Bound without a copy below, so it is declared before the statement and outlives its guard.
    const std::string folded = foldName(name);
    Stmt st(*this,
            "INSERT INTO keys(parent, name, fold) VALUES(?,?,?) "
            "ON CONFLICT(parent, fold) DO NOTHING");
    st.bind(1, parent).bindStatic(2, name).bindStatic(3, folded);
    st.step();
    // A conflict skips the insert and leaves the change count at 0, which is how an existing key
    // is told from a new one.
    return sqlite3_changes(db) > 0;
}

bool Hive::Impl::keyAlive(int64_t id) {
    Stmt st(*this, "SELECT 1 FROM keys WHERE id=?");
    st.bind(1, id);
    return st.step();
}

// Climbs from the key to the root, collecting names, then joins them in reverse: for B under A
// under the root, segs is {B, A} and the result "\A\B". The root itself gives "\", while a row
// missing on the way gives an empty string.
std::string Hive::Impl::pathOf(int64_t id) {
    std::vector<std::string> segs;
    while (id != kRootId) {
        Stmt st(*this, "SELECT parent, name FROM keys WHERE id=?");
        st.bind(1, id);
        if (!st.step()) return {};
        segs.push_back(st.text(1));
        id = st.integer(0);
    }
    std::string out;
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) out += "\\" + *it;
    return out.empty() ? "\\" : out;
}

// Climbs from inner towards the root. Equality is tested before the root check, so a key counts as
// within itself and every key whose chain reaches the root is within it. A missing row ends the
// climb with false.
bool Hive::Impl::isWithin(int64_t inner, int64_t outer) {
    for (int64_t id = inner;;) {
        if (id == outer) return true;
        if (id == kRootId) return false;
        Stmt st(*this, "SELECT parent FROM keys WHERE id=?");
        st.bind(1, id);
        if (!st.step() || st.isNull(0)) return false;
        id = st.integer(0);
    }
}

bool Hive::keyExists(std::string_view path) {
    return impl_->resolve(path).has_value();
}

std::optional<RegKey> RegKey::open(const std::shared_ptr<Hive>& hive, std::string_view path) {
    auto& impl = hive->impl();
    auto id = impl.resolve(path);
    if (!id) return std::nullopt;
    return RegKey(hive, *id, impl.pathOf(*id));
}

// A key that already exists is returned without a transaction or a change notice. Otherwise the
// walk starts again from the root, and createChild reuses the segments it finds and adds the rest.
RegKey RegKey::create(const std::shared_ptr<Hive>& hive, std::string_view path) {
    auto& impl = hive->impl();
    if (auto id = impl.resolve(path)) return RegKey(hive, *id, impl.pathOf(*id));
    Hive::Transaction t(*hive);
    hive->aboutToChange(path, ChangeWatch::Reach::tree);
    int64_t id = kRootId;
    for (const auto& seg : splitPath(path)) id = impl.createChild(id, seg);
    t.commit();
    return RegKey(hive, id, impl.pathOf(id));
}

RegKey RegKey::root(const std::shared_ptr<Hive>& hive) {
    return RegKey(hive, kRootId, "\\");
}

// Collects the stored spellings while walking down, which saves a separate pathOf climb. An empty
// relative path returns this key without a query.
std::optional<RegKey> RegKey::openSubkey(std::string_view relativePath) const {
    auto& impl = hive_->impl();
    int64_t id = id_;
    // The root's "\" becomes empty here, so that appending "\A" gives "\A" and not a doubled
    // separator.
    std::string path = path_ == "\\" ? std::string() : path_;
    for (const auto& seg : splitPath(relativePath)) {
        Hive::Impl::Stmt st(impl, "SELECT id, name FROM keys WHERE parent=? AND fold=?");
        st.bind(1, id).bind(2, foldName(seg));
        if (!st.step()) return std::nullopt;
        id = st.integer(0);
        // Appended in two steps: GCC 12 at -O3 reports a false -Wrestrict on "\\" + text.
        path += '\\';
        path += st.text(1);
    }
    return RegKey(hive_, id, path.empty() ? "\\" : path);
}

RegKey RegKey::createSubkey(std::string_view relativePath, bool* created) const {
    // Cleared first, so the flag reads false when the key exists already or an error is thrown.
    if (created) *created = false;
    if (auto existing = openSubkey(relativePath)) return *existing;
    auto& impl = hive_->impl();
    const auto segments = splitPath(relativePath);
    std::string path = path_ == "\\" ? std::string() : path_;
    // The joined path is built only when someone watches.
    if (hive_->changeWatch())
        hive_->aboutToChange(joinPath(path_, relativePath), ChangeWatch::Reach::tree);
    if (segments.size() == 1) {
        // One new key is one statement, atomic by itself, and the usual case (an import adds
        // thousands): the lookup just made is not repeated, and the parent's existence is checked
        // by the insert itself.
        bool made = false;
        try {
            made = impl.insertChild(id_, segments.front());
        } catch (const RegistryError& e) {
            if (e.code() != RegError::keyDeleted) throw;
            throw RegistryError(RegError::keyDeleted, "Cannot create a subkey of " + path_ +
                                                          ": the key has been deleted");
        }
        // Made meanwhile by another process (outside a transaction): open it as it is.
        if (!made) return createSubkey(relativePath, created);
        if (created) *created = true;
        path += '\\';
        path += segments.front();
        return RegKey(hive_, sqlite3_last_insert_rowid(impl.db), path);
    }
    // Two or more segments from here on: openSubkey has already answered an empty path, and a
    // single segment returned above.
    Hive::Transaction t(*hive_);
    if (!impl.keyAlive(id_)) {
        throw RegistryError(RegError::keyDeleted,
                            "Cannot create a subkey of " + path_ + ": the key has been deleted");
    }
    int64_t id = id_;
    bool made = false;
    for (const auto& seg : segments) {
        std::string stored;
        // made is overwritten for each segment, so after the loop it speaks of the last one: for
        // "A\B" with A present it goes from false to true.
        id = impl.createChild(id, seg, stored, &made);
        path += '\\';
        path += stored;
    }
    t.commit();
    if (created) *created = made;
    return RegKey(hive_, id, path.empty() ? "\\" : path);
}

bool RegKey::exists() const {
    return hive_->impl().keyAlive(id_);
}

std::vector<std::string> RegKey::subkeyNames() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name FROM keys WHERE parent=? ORDER BY fold");
    st.bind(1, id_);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.text(0));
    return out;
}

// The name is looked up as a single segment and is not split as a path.
bool RegKey::hasSubkey(std::string_view name) const {
    return hive_->impl().child(id_, name).has_value();
}

}  // namespace zel::reg
