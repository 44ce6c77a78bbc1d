// The hive over a SQLite file (PosixHive.h says how it is laid out and which file holds what):
// the public members that change or describe whole keys (tree copies, moves and deletes, each
// one transaction; a key's counts and longest lengths) and the hive's plain accessors.
#include <algorithm>
#include <filesystem>

#include "platform/registry/posix/PosixHive.h"

namespace zel::reg {

using posixhive::kRootId;

Hive::Hive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Hive::~Hive() = default;

// The error_code overload reports a failed check as false instead of throwing.
bool Hive::locationExists(const std::string& location) {
    std::error_code ec;
    return std::filesystem::exists(location, ec);
}

bool Hive::isWindowsRegistry() const {
    return false;
}

bool Hive::readOnly() const {
    return impl_->readOnly;
}

const std::string& Hive::fileName() const {
    return impl_->file;
}

void Hive::setCacheLimit(size_t kib) {
    impl_->exec(("PRAGMA cache_size=-" + std::to_string(std::max<size_t>(kib, 64))).c_str());
}

// A missing path returns false before any transaction or change notice, while the root is refused
// with an exception.
bool Hive::deleteTree(std::string_view path) {
    auto id = impl_->resolve(path);
    if (!id) return false;
    if (*id == kRootId)
        throw RegistryError(RegError::accessDenied, "The registry root cannot be deleted");
    Transaction t(*this);
    aboutToChange(path, ChangeWatch::Reach::tree);
    Impl::Stmt st(*impl_, "DELETE FROM keys WHERE id=?");
    st.bind(1, *id);
    st.step();
    t.commit();
    return true;
}

void Hive::copyTree(std::string_view source, std::string_view target) {
    Transaction t(*this);
    auto from = impl_->resolve(source);
    if (!from) {
        throw RegistryError(
            RegError::fileNotFound,
            "Cannot copy registry key " + std::string(source) + ": it does not exist");
    }
    aboutToChange(target, ChangeWatch::Reach::tree, source);
    // Create the target (and its parents) first, then make sure it is not inside the source:
    // copying a key into itself would never end.
    int64_t to = kRootId;
    for (const auto& seg : splitPath(target)) to = impl_->createChild(to, seg);
    // isWithin also holds for the key itself, so copying a key onto itself is refused, as is
    // copying the root anywhere. The throw comes before the commit, with the target's keys already
    // made inside the transaction.
    if (impl_->isWithin(to, *from)) {
        throw RegistryError(RegError::accessDenied,
                            "Cannot copy registry key " + std::string(source) + " into itself");
    }
    // Merges into a target that exists: its other values and subkeys stay, and values of the same
    // folded name are overwritten.
    impl_->copyKeys(*from, to);
    t.commit();
}

// Only the moved key's own row is updated. Subkeys and values refer to it by id, which stays the
// same, so they follow without being touched.
void Hive::moveKey(std::string_view source, std::string_view target) {
    Transaction t(*this);
    auto from = impl_->resolve(source);
    if (!from) {
        throw RegistryError(
            RegError::fileNotFound,
            "Cannot move registry key " + std::string(source) + ": it does not exist");
    }
    auto segs = splitPath(target);
    if (segs.empty() || *from == kRootId) {
        throw RegistryError(RegError::accessDenied, "Cannot move the registry root");
    }
    if (changeWatch()) {
        // Both ends change, so each is announced, and both before the first write.
        aboutToChange(source, ChangeWatch::Reach::tree);
        aboutToChange(target, ChangeWatch::Reach::tree, source);
    }
    int64_t parent = kRootId;
    // Makes every segment but the last: for "\X\Y\Z" it ensures X and Y, and leaves Z to be the
    // moved key's new name.
    for (size_t i = 0; i + 1 < segs.size(); ++i) parent = impl_->createChild(parent, segs[i]);
    // The new parent is tested, not the target: moving "\A" to "\A\B" makes A its own parent.
    // Without this check the key would form a loop cut off from the root, and climbs such as
    // pathOf would never end.
    if (impl_->isWithin(parent, *from)) {
        throw RegistryError(RegError::accessDenied,
                            "Cannot move registry key " + std::string(source) + " into itself");
    }
    // Finding the moved key itself is allowed, so a change of case works: "\Foo" to "\FOO" folds
    // to the same name and finds the same id.
    if (auto existing = impl_->child(parent, segs.back()); existing && *existing != *from) {
        throw RegistryError(RegError::accessDenied, "Cannot move registry key " +
                                                        std::string(source) + ": " +
                                                        std::string(target) + " exists");
    }
    Impl::Stmt st(*impl_, "UPDATE keys SET parent=?, name=?, fold=? WHERE id=?");
    // This bind copies its text, so the temporary from foldName may go before the step.
    st.bind(1, parent).bind(2, segs.back()).bind(3, foldName(segs.back())).bind(4, *from);
    st.step();
    t.commit();
}

// SQLite's length() counts characters for the names, which are text, and bytes for the data, which
// is written as blobs. max() over no rows is NULL, hence the ifnull that gives 0 for a key without
// subkeys or values.
KeyInfo RegKey::info() const {
    auto& impl = hive_->impl();
    KeyInfo info;
    {
        Hive::Impl::Stmt st(
            impl, "SELECT count(*), ifnull(max(length(name)),0) FROM keys WHERE parent=?");
        st.bind(1, id_);
        if (st.step()) {
            info.subkeyCount = static_cast<size_t>(st.integer(0));
            info.maxSubkeyNameLength = static_cast<size_t>(st.integer(1));
        }
    }
    {
        Hive::Impl::Stmt st(
            impl,
            "SELECT count(*), ifnull(max(length(name)),0), ifnull(max(length(data)),0) "
            "FROM vals WHERE key=?");
        st.bind(1, id_);
        if (st.step()) {
            info.valueCount = static_cast<size_t>(st.integer(0));
            info.maxValueNameLength = static_cast<size_t>(st.integer(1));
            info.maxValueDataLength = static_cast<size_t>(st.integer(2));
        }
    }
    return info;
}

// The name goes through openSubkey, so it may be a relative path of several segments. The notice
// carries the stored spelling of the path, not the caller's.
bool RegKey::deleteSubkeyTree(std::string_view name) const {
    auto sub = openSubkey(name);
    if (!sub) return false;
    Hive::Transaction t(*hive_);
    hive_->aboutToChange(sub->path_, ChangeWatch::Reach::tree);
    Hive::Impl::Stmt st(hive_->impl(), "DELETE FROM keys WHERE id=?");
    st.bind(1, sub->id_);
    st.step();
    t.commit();
    return true;
}

}  // namespace zel::reg
