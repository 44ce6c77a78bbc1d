// The hive over the real registry of Windows: the public classes. How a Transaction is made
// whole is said in Win32Hive.h, its steps are taken in HiveImpl.cpp and journaled in Journal.cpp.
#include "platform/registry/Registry.h"

#include <algorithm>
#include <array>
#include <functional>

#include "platform/fs/FileSystem.h"
#include "platform/registry/OutsideChanges.h"
#include "platform/registry/RegistryLocation.h"
#include "platform/registry/VisitLimit.h"
#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg {

using namespace win32hive;
using win32::narrow;
using win32::widen;

namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// The key below HKEY_CURRENT_USER that a location names; std::nullopt for another location.
std::optional<std::string> rootPathOf(const std::string& location) {
    // The root name must match whole, and a location shorter than it is refused before substr.
    if (location.size() < kRootName.size() ||
        !namesEqual(std::string_view(location).substr(0, kRootName.size()), kRootName))
        return std::nullopt;
    std::string_view rest = std::string_view(location).substr(kRootName.size());
    // Only a backslash may follow the root name, so "HKEY_CURRENT_USERS" is refused while the bare
    // name passes and gives an empty path.
    if (!rest.empty() && rest[0] != '\\') return std::nullopt;
    // Rejoined without a leading backslash, the form the Win32 calls take below HKEY_CURRENT_USER:
    // "HKEY_CURRENT_USER\Some\Key" gives "Some\Key".
    std::string out;
    for (const auto& s : splitPath(rest)) out = physicalJoin(out, s);
    return out;
}

// True when inner is outer itself or lies below it. Whole segments are compared, not text, so
// "\AB" is not within "\A". Asked both ways round, it tells whether two paths name the same key.
bool within(std::string_view inner, std::string_view outer) {
    auto a = splitPath(inner);
    auto b = splitPath(outer);
    if (a.size() < b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (!namesEqual(a[i], b[i])) return false;
    return true;
}

// The source of a copy or move, which must exist and may not receive itself.
RegKey sourceKey(const std::shared_ptr<Hive>& hive, std::string_view source,
                 std::string_view target, const char* verb, bool sameKeyAllowed) {
    auto from = RegKey::open(hive, source);
    if (!from)
        throw RegistryError(RegError::fileNotFound, std::string("Cannot ") + verb + " " +
                                                        std::string(source) +
                                                        ": the key does not exist");
    // Moving "\A" to "\A\B" is refused because the target lies within the source, and a copy would
    // then feed on its own output. Moving "\A" to "\a" names the same key both ways; only moveKey
    // lets that pass, as a change of letter case.
    const bool sameKey = within(target, source) && within(source, target);
    if (within(target, source) && !(sameKey && sameKeyAllowed))
        throw RegistryError(RegError::accessDenied, std::string("Cannot ") + verb + " " +
                                                        std::string(source) + " into itself (" +
                                                        std::string(target) + ")");
    return *from;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hive

Hive::Hive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Hive::~Hive() = default;

std::string Hive::defaultPath() {
    // An empty variable counts as none. The text is not checked here; a location outside
    // HKEY_CURRENT_USER is refused by open().
    std::string env = platform::environmentVariable("ZEL_REGISTRY");
    return env.empty() ? std::string(kRootName) : env;
}

// Looks at the form of the text only; whether the key exists is for locationExists to ask.
bool isRegistryLocation(const std::string& location) {
    return rootPathOf(location).has_value();
}

bool Hive::locationExists(const std::string& location) {
    auto below = rootPathOf(location);
    if (!below) return false;
    HKEY key = nullptr;
    // Opened for reading and not created, unlike in open(), so that asking leaves no key behind. A
    // key that may not be read counts as missing too.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(*below).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::shared_ptr<Hive> Hive::open(const std::string& location, int /*busyTimeoutMs*/) {
    auto below = rootPathOf(location);
    if (!below)
        throw RegistryError(RegError::badHive,
                            "The registry location " + location +
                                " is not a key of HKEY_CURRENT_USER");
    // What a killed writer left is put right before anything is read.
    try {
        recoverJournals();
    } catch (const RegistryError&) {
        // A registry the user may only read keeps its journal; reading works all the same.
    }
    auto impl = std::make_unique<Impl>();
    impl->location = location;
    impl->rootPath = *below;
    HKEY key = nullptr;
    // Makes the key when it is missing, so a new location named by ZEL_REGISTRY needs no
    // preparation. An existing key is opened with its content untouched.
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, widen(*below).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, kReadWrite, nullptr, &key, nullptr);
    // Where writing is refused, a handle for reading will do. RegOpenKeyExW creates nothing, so a
    // key that is missing still ends in fail().
    if (rc == ERROR_ACCESS_DENIED)
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, widen(*below).c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot open the registry " + location);
    // From here the shared handle closes the key; root RegKeys hold copies of it.
    impl->root = adopt(key);
    return std::shared_ptr<Hive>(new Hive(std::move(impl)));
}

bool Hive::readOnly() const {
    return false;
}

bool Hive::isWindowsRegistry() const {
    return true;
}

const std::string& Hive::fileName() const {
    return impl_->location;
}

void Hive::flush() {
    RegFlushKey(hkey(impl_->root));
}

void Hive::setCacheLimit(size_t /*kib*/) {
    // The registry keeps its own pages; there is nothing of ours to size.
}

uint64_t outsideChangeCount(Hive& hive) {
    return hive.impl().changeCount();
}

bool Hive::keyExists(std::string_view path) {
    return RegKey::open(shared_from_this(), path).has_value();
}

bool Hive::deleteTree(std::string_view path) {
    // deleteChild works from an open parent and a single name, so the path is split: "\A\B\C"
    // becomes the parent A, B and the leaf C. A missing parent means there is nothing to delete.
    auto segments = splitPath(path);
    if (segments.empty())
        throw RegistryError(RegError::accessDenied, "The registry root cannot be deleted");
    const std::string leaf = segments.back();
    segments.pop_back();
    std::string parentPath;
    for (const auto& s : segments) parentPath = joinPath(parentPath, s);
    auto parent = RegKey::open(shared_from_this(), parentPath);
    if (!parent) return false;
    // The watch is told before the deletion, while the tree can still be read, and only when there
    // is a tree to lose. The lookup is spared when nobody watches.
    if (changeWatch() && keyExists(path)) aboutToChange(path, ChangeWatch::Reach::tree);
    // A RegKey spells the root "\", while Impl expects an empty path for it; the same translation
    // is made wherever deleteChild or renameCaseOnly is called.
    return impl_->deleteChild(parent->liveHandle(), parent->path_ == "\\" ? "" : parent->path_,
                              leaf);
}

void Hive::copyTree(std::string_view source, std::string_view target) {
    auto self = shared_from_this();
    std::optional<RegKey> from = sourceKey(self, source, target, "copy", false);
    // Opened before the target is created, so that a failure halfway takes the new key back
    // together with what was copied into it.
    Transaction t(*this);
    aboutToChange(target, ChangeWatch::Reach::tree, source);
    RegKey to = RegKey::create(self, target);
    // Asked after create(), which has by then entered a key it had to make in newKeys or created.
    // Such a key needs no undo per value, since a rollback drops it whole.
    if (impl_->insideNewKey(to.path_)) {
        // A new key: the whole tree goes into the pending key, which appears at commit.
        LONG rc = copyKeyTree(hkey(from->liveHandle()), hkey(to.liveHandle()));
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot copy " + from->path_ + " to " + to.path_);
    } else {
        // Into an existing key: value by value, so that each overwritten value can be undone.
        std::function<void(const RegKey&, RegKey&)> copy = [&](const RegKey& a, RegKey& b) {
            for (const auto& v : a.values()) b.setValue(v.name, v.type, v.data);
            for (const auto& name : a.subkeyNames()) {
                auto child = a.openSubkey(name);
                // Another program may delete a subkey between the listing and this open; it is
                // then left out of the copy.
                if (!child) continue;
                RegKey made = b.createSubkey(name);
                copy(*child, made);
            }
        };
        copy(*from, to);
    }
    t.commit();
}

// Takes one of three ways: a change of letter case goes through renameCaseOnly, a new name under
// the same parent outside a Transaction is a single rename, and the rest is a copy followed by a
// deletion. "\A\B" to "\A\C" is a rename, "\A\B" to "\X\B" a copy.
void Hive::moveKey(std::string_view source, std::string_view target) {
    auto self = shared_from_this();
    std::optional<RegKey> from = sourceKey(self, source, target, "move", true);
    const bool sameKey = within(target, source) && within(source, target);
    // An existing target is refused because copyTree would merge into it. The same key in another
    // spelling is found by this open too, hence the exception.
    if (!sameKey && RegKey::open(self, target))
        throw RegistryError(RegError::accessDenied,
                            "Cannot move " + from->path_ + ": " + std::string(target) + " exists");
    const auto fromSegments = splitPath(from->path_);
    const auto toSegments = splitPath(target);
    // Also guards the calls of back() below: the target has a last segment, and the rename branch
    // requires as many segments in the source.
    if (toSegments.empty())
        throw RegistryError(RegError::accessDenied, "The registry root cannot be replaced");
    const bool sameParent = fromSegments.size() == toSegments.size() &&
                            namesEqual(parentPathOf(fromSegments), parentPathOf(toSegments));
    // Inside a Transaction a plain rename would not be among the steps that a rollback undoes, so
    // depth must be 0 for it. A change of case has to come in here at depth too, since copyTree
    // refuses a target that is its own source.
    if (sameParent && (sameKey || impl_->depth == 0)) {
        impl_->checkWrite("the registry key " + from->path_);
        if (changeWatch()) {
            // Both ends are announced before the rename: one tree goes, and another appears with
            // the source's content.
            aboutToChange(source, ChangeWatch::Reach::tree);
            aboutToChange(target, ChangeWatch::Reach::tree, source);
        }
        auto parent = RegKey::open(self, parentPathOf(fromSegments));
        const std::wstring oldName = widen(fromSegments.back());
        const std::wstring newName = widen(toSegments.back());
        // Lets go of our handle to the key before it is renamed. Nothing below may use from, which
        // is why the error text names source instead.
        from.reset();
        const std::string parentPath = parent->path_ == "\\" ? "" : parent->path_;
        if (sameKey) {
            // The same spelling leaves nothing to do and counts as success.
            if (oldName != newName)
                impl_->renameCaseOnly(parent->liveHandle(), parentPath, oldName, newName);
            return;
        }
        // One rename: the key never exists twice nor not at all.
        LONG rc = renameKey(hkey(parent->liveHandle()), oldName, newName);
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot rename " + std::string(source));
        return;
    }
    // Elsewhere: the copy appears whole under its new name as the source goes.
    Transaction t(*this);
    // copyTree opens a Transaction of its own inside this one. The outer one ties copy and
    // deletion together, so that a failed deletion does not leave the tree in both places.
    copyTree(source, target);
    deleteTree(source);
    t.commit();
}

void Hive::beginRead() {
    // Only counts, so reads may nest; nothing is locked or copied here. Each beginRead needs its
    // endRead.
    ++impl_->readDepth;
}

void Hive::endRead() noexcept {
    --impl_->readDepth;
}

int Hive::beginTransaction() {
    impl_->begin();
    return impl_->depth;
}

void Hive::commitTransaction() {
    impl_->commit();
}

void Hive::rollbackTransaction() noexcept {
    impl_->rollback();
}

// ---------------------------------------------------------------------------------------------
// RegKey

std::shared_ptr<void> RegKey::liveHandle() const {
    // live() may open the key again by its path when a version copy was made, put in place or
    // dropped since id_. The fresh handle and generation are kept for the next call. Methods
    // therefore ask here each time; a raw handle kept across a change could still point at the
    // replaced version.
    handle_ = hive_->impl().live(handle_, path_, id_);
    return handle_;
}

std::optional<RegKey> RegKey::open(const std::shared_ptr<Hive>& hive, std::string_view path) {
    return root(hive).openSubkey(path);
}

RegKey RegKey::create(const std::shared_ptr<Hive>& hive, std::string_view path) {
    return root(hive).createSubkey(path);
}

RegKey RegKey::root(const std::shared_ptr<Hive>& hive) {
    // Stamped with the current generation, so that a later change of generation is noticed by
    // liveHandle().
    return RegKey(hive, hive->impl().generation, "\\", hive->impl().root);
}

std::optional<RegKey> RegKey::openSubkey(std::string_view relativePath) const {
    auto& impl = hive_->impl();
    // Goes in as this key's path and comes back as the path of the key found, from which the new
    // RegKey is made. An empty result is the root and gets its spelling "\".
    std::string path = path_;
    Handle h = impl.resolve(liveHandle(), path, relativePath);
    if (!h) return std::nullopt;
    return RegKey(hive_, impl.generation, path.empty() ? "\\" : path, h);
}

RegKey RegKey::createSubkey(std::string_view relativePath, bool* created) const {
    auto& impl = hive_->impl();
    // Opening a key that exists changes nothing, so the watch hears only of keys about to be made,
    // and hears of them first.
    if (hive_->changeWatch() && !openSubkey(relativePath))
        hive_->aboutToChange(joinPath(path_, relativePath), ChangeWatch::Reach::tree);
    std::string path = path_;
    Handle h = impl.create(liveHandle(), path, relativePath, created);
    return RegKey(hive_, impl.generation, path.empty() ? "\\" : path, h);
}

bool RegKey::exists() const {
    // A handle outlives its key: once the key is deleted, calls on it answer ERROR_KEY_DELETED.
    // The handle is asked, not the path.
    return !keyDeleted(liveHandle());
}

std::vector<std::string> RegKey::subkeyNames() const {
    return hive_->impl().childNames(liveHandle(), path_);
}

bool RegKey::hasSubkey(std::string_view name) const {
    return openSubkey(name).has_value();
}

std::vector<RegValue> RegKey::values() const {
    return readValues(hkey(liveHandle()));
}

void RegKey::visitValues(
    const std::function<void(std::string_view name, const RegValueView& value)>& visit) const {
    // The values are all read before the first visit, so visit may change this key without
    // upsetting the loop. The view points into this list and must not be kept after visit returns.
    for (const auto& v : values()) {
        const RegValueView view{
            v.type, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size())};
        visit(v.name, view);
    }
}

std::vector<std::string> RegKey::valueNames() const {
    std::vector<std::string> out;
    for (auto& v : values()) out.push_back(std::move(v.name));
    return out;
}

std::optional<RegValue> RegKey::value(std::string_view name) const {
    StoredValue v = readStored(hkey(liveHandle()), widen(name));
    if (!v.exists) return std::nullopt;
    // Carries the name as the caller spelled it; values() gives the stored spelling.
    return RegValue{std::string(name), storedType(v.type, v.data.size()),
                    fromStored(v.type, v.data.data(), v.data.size())};
}

bool RegKey::hasValue(std::string_view name) const {
    // With no buffers passed, only the presence of the value is asked and no data is copied.
    return RegQueryValueExW(hkey(liveHandle()), widen(name).c_str(), nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

KeyInfo RegKey::info() const {
    // Counted from the names and data as this layer gives them (UTF-8), not from the registry's
    // UTF-16 sizes.
    KeyInfo info;
    // The REG_SZ "abc" takes 8 bytes in the registry but counts as 3 here, and a name "é" counts
    // as 1 character although it is 2 bytes of UTF-8.
    for (const auto& name : subkeyNames()) {
        ++info.subkeyCount;
        info.maxSubkeyNameLength = std::max(info.maxSubkeyNameLength, utf8Characters(name));
    }
    for (const auto& v : values()) {
        ++info.valueCount;
        info.maxValueNameLength = std::max(info.maxValueNameLength, utf8Characters(v.name));
        info.maxValueDataLength = std::max(info.maxValueDataLength, v.data.size());
    }
    return info;
}

std::vector<RegKey::SubkeyValues> RegKey::subkeysWithValues(
    const std::vector<std::string>& wanted) const {
    std::vector<SubkeyValues> out;
    for (const auto& name : subkeyNames()) {
        auto child = openSubkey(name);
        if (!child) continue;
        SubkeyValues entry{name, {}};
        for (auto& v : child->values()) {
            // An empty wanted list means every value. A subkey with none of the wanted values
            // still gets its entry, with an empty list.
            if (!wanted.empty() &&
                std::none_of(wanted.begin(), wanted.end(),
                             [&](const std::string& w) { return namesEqual(w, v.name); }))
                continue;
            entry.values.push_back(std::move(v));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

void RegKey::visitSubkeys(const std::vector<std::string>& wanted,
                          const std::function<void(std::string_view name,
                                                   std::span<const RegValueView* const> values)>&
                              visit) const {
    // The arrays below have a fixed size and are indexed up to wanted.size(), so the count is
    // checked before they are touched.
    checkVisitedNames(wanted.size());
    std::vector<std::wstring> wideNames;
    for (const auto& w : wanted) wideNames.push_back(widen(w));
    // Each subkey's wanted values are asked for by name, not listed: a session has many more.
    std::array<std::vector<uint8_t>, kMostVisitedNames> data;
    std::array<RegValueView, kMostVisitedNames> views;
    // Follows the order of wanted, with nullptr for a missing value: for {"A", "B"} and a subkey
    // that has only B, visit gets {nullptr, &views[1]}.
    std::array<const RegValueView*, kMostVisitedNames> present{};
    for (const auto& name : subkeyNames()) {
        auto child = openSubkey(name);
        if (!child) continue;
        const Handle h = child->liveHandle();
        for (size_t i = 0; i < wanted.size(); ++i) {
            StoredValue v = readStored(hkey(h), wideNames[i]);
            if (!v.exists) {
                // The arrays are reused for each subkey; without this reset the value of the
                // subkey before would show up here.
                present[i] = nullptr;
                continue;
            }
            // data[i] holds the bytes that views[i] points at, since v ends with this round. The
            // next subkey overwrites them, so a view is good only during its visit.
            data[i] = fromStored(v.type, v.data.data(), v.data.size());
            views[i] = {storedType(v.type, v.data.size()),
                        {reinterpret_cast<const char*>(data[i].data()), data[i].size()}};
            present[i] = &views[i];
        }
        visit(name, std::span<const RegValueView* const>(present.data(), wanted.size()));
    }
}

void RegKey::setValue(std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    const ValueWrite one{name, type, data};
    hive_->aboutToChange(path_, ChangeWatch::Reach::values);
    hive_->impl().setValues(liveHandle(), path_, std::span<const ValueWrite>(&one, 1));
}

void RegKey::setValues(std::span<const ValueWrite> writes) {
    // All or none, as one Transaction.
    std::optional<Hive::Transaction> t;
    // One value is written or not, so it needs no Transaction. With several, an error on the third
    // must take back the first two.
    if (writes.size() > 1) t.emplace(*hive_);
    hive_->aboutToChange(path_, ChangeWatch::Reach::values);
    hive_->impl().setValues(liveHandle(), path_, writes);
    if (t) t->commit();
}

bool RegKey::deleteValue(std::string_view name) {
    // Told without asking whether the value exists, and before the deletion, while the old values
    // can still be read.
    hive_->aboutToChange(path_, ChangeWatch::Reach::values);
    return hive_->impl().deleteValue(liveHandle(), path_, name);
}

bool RegKey::deleteSubkeyTree(std::string_view name) const {
    // As in Hive::deleteTree, the watch is told beforehand and only of a subkey that exists.
    if (hive_->changeWatch() && openSubkey(name))
        hive_->aboutToChange(joinPath(path_, name), ChangeWatch::Reach::tree);
    return hive_->impl().deleteChild(liveHandle(), path_ == "\\" ? "" : path_, std::string(name));
}

}  // namespace zel::reg
