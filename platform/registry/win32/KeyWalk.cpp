// Finding keys on the Win32 backend through the steps of an open Transaction: a version being
// changed answers with its copy, a key being built with its pending name, a deleted key not at
// all; and the watch behind outsideChangeCount().
#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg {

using namespace win32hive;
using win32::narrow;
using win32::widen;

namespace win32hive {

// The version a key path lies in (its first kUnitDepth segments), or "" above that level.
std::string unitOf(const std::string& logicalPath) {
    const auto segments = splitPath(logicalPath);
    if (segments.size() < kUnitDepth) return {};
    std::string out;
    for (size_t i = 0; i < kUnitDepth; ++i) out = joinPath(out, segments[i]);
    return out;
}

}  // namespace win32hive

bool Hive::Impl::armWatch() {
    constexpr DWORD kFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    // Thread-agnostic, so that the watch outlives the thread that armed it; a system that does
    // not know the flag ties it to the thread.
    LONG rc = RegNotifyChangeKeyValue(hkey(watch.key), TRUE, kFilter | REG_NOTIFY_THREAD_AGNOSTIC,
                                      watch.event.get(), TRUE);
    if (rc == ERROR_INVALID_PARAMETER)
        rc = RegNotifyChangeKeyValue(hkey(watch.key), TRUE, kFilter, watch.event.get(), TRUE);
    return rc == ERROR_SUCCESS;
}

// An event the registry signals at the first change below the root after each arming. A signal
// consumed before the next arming is no loss: the caller re-reads after the count moved, and
// sees every change made until then.
uint64_t Hive::Impl::changeCount() {
    if (!watch.key) {
        HKEY key = nullptr;
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event) watch.event = Handle(event, [](void* e) { CloseHandle(e); });
        if (event && RegOpenKeyExW(hkey(root), nullptr, 0, KEY_NOTIFY, &key) == ERROR_SUCCESS)
            watch.key = adopt(key);
        watch.armed = watch.key && armWatch();
        return watch.count;
    }
    if (!watch.armed) {
        // No watch: every question is answered "changed", which is never wrong.
        ++watch.count;
        watch.armed = armWatch();
    } else if (WaitForSingleObject(watch.event.get(), 0) == WAIT_OBJECT_0) {
        ++watch.count;
        watch.armed = armWatch();
    }
    return watch.count;
}

Handle Hive::Impl::openKey(HKEY parent, const std::wstring& name, bool mayFail) {
    LONG rc = ERROR_SUCCESS;
    if (Handle key = openExisting(parent, name, &rc)) return key;
    if (!mayFail ||
        (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND && rc != ERROR_KEY_DELETED))
        fail(rc, "Cannot open the registry key " + narrow(name));
    return nullptr;
}

Handle Hive::Impl::createKey(HKEY parent, const std::wstring& name, const std::string& what,
                             DWORD* disposition) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              kReadWrite, nullptr, &key, disposition);
    if (rc == ERROR_ACCESS_DENIED && keyDeleted(borrowed(parent))) rc = ERROR_KEY_DELETED;
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot create the registry key " + what);
    return adopt(key);
}

void Hive::Impl::checkWrite(const std::string& what) {
    if (readDepth > 0 && depth == 0)
        throw RegistryError(RegError::accessDenied,
                            "Cannot change " + what + " inside a read transaction");
}

// True when the key is one of the index or lies below one.
bool Hive::Impl::inside(const std::string& logicalPath,
                        const std::unordered_map<std::string, size_t>& index) const {
    if (index.empty()) return false;
    const std::string folded = foldName(logicalPath);
    for (size_t at = folded.find('\\', 1);; at = folded.find('\\', at + 1)) {
        if (index.count(folded.substr(0, at))) return true;
        if (at == std::string::npos) return false;
    }
}

// A key this Transaction deleted is gone for its writers too, as on the hive file.
void Hive::Impl::checkNotDeleted(const std::string& logicalPath, const std::string& what) const {
    if (inside(logicalPath, deletedKeys))
        throw RegistryError(RegError::keyDeleted,
                            "Cannot write " + what + ": the key has been deleted");
}

bool Hive::Impl::insideUnit(const std::string& logicalPath) const {
    if (units.empty()) return false;
    const std::string unit = unitOf(logicalPath);
    return !unit.empty() && units.count(foldName(unit));
}

// Opens one child by its logical name: a version being changed answers with its copy, a key being
// built under its pending name, a key being deleted not at all.
Handle Hive::Impl::openChild(const Handle& parent, const std::string& parentPath,
                             const std::string& name, std::string& spelled) {
    const std::wstring wide = widen(name);
    if (isOurs(wide)) return nullptr;
    if (!pending.empty()) {
        const std::string folded = foldName(joinPath(parentPath, name));
        auto use = [&](size_t i) {
            spelled = narrow(pending[i].step.finalName);
            return openKey(hkey(parent), pending[i].step.newName);
        };
        if (auto it = units.find(folded); it != units.end()) return use(it->second);
        if (auto it = newKeys.find(folded); it != newKeys.end()) return use(it->second);
        if (deletedKeys.count(folded)) return nullptr;
    }
    Handle h = openKey(hkey(parent), wide);
    if (!h) return nullptr;
    spelled = storedName(h);
    if (spelled.empty()) spelled = name;
    return h;
}

Handle Hive::Impl::resolve(Handle at, std::string& path, std::string_view relative) {
    for (const auto& segment : splitPath(relative)) {
        std::string spelled;
        at = openChild(at, path, segment, spelled);
        if (!at) return nullptr;
        path = joinPath(path == "\\" ? "" : path, spelled);
    }
    return at;
}

Handle Hive::Impl::create(Handle at, std::string& path, std::string_view relative, bool* made) {
    if (made) *made = false;
    for (const auto& segment : splitPath(relative)) {
        if (made) *made = false;
        const std::string parentPath = path == "\\" ? "" : path;
        std::string spelled;
        if (depth > 0 && insideNewKey(parentPath) && !isOurs(widen(segment))) {
            // Inside a key this Transaction builds nothing is pending or deleted: one call opens
            // the child or makes it (an import of many sessions saves a round trip per key).
            DWORD disposition = 0;
            at = createKey(hkey(at), widen(segment), joinPath(parentPath, segment), &disposition);
            spelled = disposition == REG_OPENED_EXISTING_KEY ? storedName(at) : segment;
            if (spelled.empty()) spelled = segment;
            if (made) *made = disposition == REG_CREATED_NEW_KEY;
            path = joinPath(parentPath, spelled);
            continue;
        }
        Handle next = openChild(at, path, segment, spelled);
        if (!next) {
            checkWrite("the registry key " + joinPath(parentPath, segment));
            checkNotDeleted(path, "a subkey of " + path);
            if (isOurs(widen(segment)))
                throw RegistryError(RegError::invalidData,
                                    "The key name " + segment + " is reserved");
            if (depth > 0) {
                if (prepareWrite(parentPath)) {
                    std::string again = "\\";
                    at = resolve(root, again, parentPath);
                    if (!at)
                        throw RegistryError(RegError::keyDeleted,
                                            "Cannot create " + segment + ": " + parentPath +
                                                " has been deleted");
                }
                if (insideNewKey(parentPath))
                    next = createKey(hkey(at), widen(segment), joinPath(parentPath, segment));
                else if (insideUnit(parentPath))
                    next = createInCopy(at, parentPath, segment);
                else
                    next = beginNew(at, parentPath, widen(segment));
            } else {
                next = createKey(hkey(at), widen(segment), joinPath(parentPath, segment));
            }
            spelled = segment;
            if (made) *made = true;
        }
        at = next;
        path = joinPath(parentPath, spelled);
    }
    return at;
}

std::vector<std::string> Hive::Impl::childNames(const Handle& key, const std::string& keyPath) {
    const std::string self = keyPath == "\\" ? "" : keyPath;
    std::vector<std::string> out;
    for (const auto& name : readSubkeys(hkey(key))) {
        if (isOurs(name)) {
            // This Transaction's new keys count under their final names.
            auto it = byNewName.find(name);
            if (it != byNewName.end()) {
                const Pending& p = pending[it->second];
                if (!p.dropped && !p.unit && namesEqual(p.parentPath, self))
                    out.push_back(narrow(p.step.finalName));
            }
            continue;
        }
        if (!deletedKeys.empty() || !newKeys.empty()) {
            // A key deleted or being replaced: gone, or listed through its new key.
            const std::string folded = foldName(joinPath(self, narrow(name)));
            if (deletedKeys.count(folded) || newKeys.count(folded)) continue;
        }
        out.push_back(narrow(name));
    }
    sortNames(out);
    return out;
}

Handle Hive::Impl::live(const Handle& handle, const std::string& path, int64_t& id) {
    if (id == generation) return handle;
    const int64_t opened = id;
    id = generation;
    if (unitEpoch.empty()) return handle;
    const std::string unit = unitOf(path);
    if (unit.empty()) return handle;
    auto it = unitEpoch.find(foldName(unit));
    if (it == unitEpoch.end() || opened >= it->second) return handle;
    std::string at = "\\";
    Handle again = resolve(root, at, path);
    // A key that is gone since keeps its old handle, which reads as deleted.
    return again ? again : handle;
}

}  // namespace zel::reg
