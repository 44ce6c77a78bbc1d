// The hive over the real registry of Windows. The registry has no transaction across keys (Wine
// has none at all), so a Transaction here orders its changes instead: a key it creates is built
// under a hidden pending name and renamed into place at commit (a rename is one atomic step), a
// key it deletes is first renamed out of the way, and value changes to existing keys are logged
// so that a Transaction ending without commit can undo them. A journal key lists the pending
// names, so that a killed process's leftovers are put right at the next open.
#include "platform/registry/Registry.h"
#include "platform/registry/OutsideChanges.h"
#include "platform/registry/RegistryLocation.h"
#include "platform/registry/VisitLimit.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/fs/FileSystem.h"
#include "platform/win32/WideText.h"

namespace zel::reg {

namespace {

using win32::narrow;
using win32::widen;
using Handle = std::shared_ptr<void>;

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::wstring_view kPendingPrefix = L"{zel-pending ";
// The journal lies outside every hive root (a test's private root included), so that it never
// stands in the way of a pending key's final name.
constexpr const wchar_t* kJournalKey = L"Software\\ZEL Session Manager\\Pending Keys";

HKEY journalRoot() {
    return HKEY_CURRENT_USER;
}

// The process that made a pending key, from its name "{zel-pending PID-N}"; 0 when unknown.
DWORD pendingOwner(std::wstring_view name) {
    DWORD pid = 0;
    for (size_t i = kPendingPrefix.size(); i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i)
        pid = pid * 10 + static_cast<DWORD>(name[i] - L'0');
    return pid;
}

bool processAlive(DWORD pid) {
    if (pid == GetCurrentProcessId()) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

HKEY hkey(const Handle& h) {
    return static_cast<HKEY>(h.get());
}

Handle adopt(HKEY key) {
    return Handle(key, [](void* k) { RegCloseKey(static_cast<HKEY>(k)); });
}

RegError errorOf(LONG rc) {
    switch (rc) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return RegError::fileNotFound;
        case ERROR_ACCESS_DENIED:
            return RegError::accessDenied;
        case ERROR_KEY_DELETED:
            return RegError::keyDeleted;
        case ERROR_INVALID_DATA:
            return RegError::invalidData;
        default:
            return RegError::ioError;
    }
}

[[noreturn]] void fail(LONG rc, const std::string& what) {
    throw RegistryError(errorOf(rc), what + ": " + win32::systemMessage(static_cast<DWORD>(rc)));
}

bool isPending(std::wstring_view name) {
    return name.size() >= kPendingPrefix.size() &&
           name.compare(0, kPendingPrefix.size(), kPendingPrefix) == 0;
}

bool keyDeleted(const Handle& h) {
    return RegQueryInfoKeyW(hkey(h), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_KEY_DELETED;
}

// The stored spelling of an open key's last name (NtQueryKey, KeyBasicInformation); empty when
// the system cannot tell.
std::string storedName(const Handle& h) {
    using NtQueryKeyFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<NtQueryKeyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    if (!query) return {};
    alignas(8) unsigned char buffer[16 + 2 * 256];
    ULONG length = 0;
    if (query(h.get(), 0, buffer, sizeof buffer, &length) != 0) return {};
    ULONG nameBytes = 0;
    std::memcpy(&nameBytes, buffer + 12, 4);
    nameBytes = std::min<ULONG>(nameBytes, sizeof buffer - 16);
    std::wstring name(nameBytes / 2, L'\0');
    std::memcpy(name.data(), buffer + 16, name.size() * 2);
    return narrow(name);
}

// Registry data as the client applications store it (UTF-16 strings with their terminating
// zero) from our raw form (UTF-8 strings without it), and back.
bool isStringType(uint32_t type) {
    return type == regSz || type == regExpandSz || type == regMultiSz;
}

std::vector<uint8_t> toStored(uint32_t type, const std::vector<uint8_t>& data) {
    if (!isStringType(type)) return data;
    std::wstring wide =
        widen(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (type != regMultiSz || wide.empty()) wide.push_back(L'\0');
    std::vector<uint8_t> out(wide.size() * 2);
    std::memcpy(out.data(), wide.data(), out.size());
    return out;
}

std::vector<uint8_t> fromStored(uint32_t type, const uint8_t* data, size_t size) {
    if (!isStringType(type)) return std::vector<uint8_t>(data, data + size);
    std::wstring wide(size / 2, L'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    // One terminating zero belongs to the registry's form, not to the text.
    if (type != regMultiSz && !wide.empty() && wide.back() == L'\0') wide.pop_back();
    const std::string text = narrow(wide);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A raw value as the registry holds it (for the undo log).
struct StoredValue {
    bool exists = false;
    DWORD type = 0;
    std::vector<uint8_t> data;
};

StoredValue readStored(HKEY key, const std::wstring& name) {
    StoredValue v;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return v;
    v.data.resize(size);
    for (;;) {
        DWORD got = static_cast<DWORD>(v.data.size());
        LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, v.data.data(), &got);
        if (rc == ERROR_MORE_DATA) {
            v.data.resize(got);
            continue;
        }
        if (rc != ERROR_SUCCESS) return StoredValue{};
        v.data.resize(got);
        break;
    }
    v.exists = true;
    v.type = type;
    return v;
}

// Every value of an open key in the registry's order; an empty list for a deleted key.
std::vector<RegValue> readValues(HKEY key) {
    std::vector<RegValue> out;
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return out;
    std::wstring name(maxName + 1, L'\0');
    std::vector<uint8_t> data(maxData + 2);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG rc =
            RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        if (rc == ERROR_MORE_DATA) {
            // Another program made a value larger meanwhile: grow and read this one again.
            name.resize(std::max<size_t>(name.size() * 2, 16384));
            data.resize(std::max<size_t>(data.size() * 2, dataLength + 2));
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        out.push_back({narrow(std::wstring_view(name.data(), nameLength)), type,
                       fromStored(type, data.data(), dataLength)});
    }
    return out;
}

// The subkey names of an open key as stored, pending ones included.
std::vector<std::wstring> readSubkeys(HKEY key) {
    std::vector<std::wstring> out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        out.emplace_back(name, length);
    }
    return out;
}

// Copies every value and subkey of one open key into another, as the registry stores them. Our
// own walk rather than RegCopyTreeW, whose Wine version copied stale data in our tests.
LONG copyKeyTree(HKEY from, HKEY to) {
    DWORD count = 0, maxName = 0, maxData = 0;
    LONG rc = RegQueryInfoKeyW(from, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                               &maxName, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    std::wstring name(maxName + 1, L'\0');
    std::vector<uint8_t> data(maxData + 2);
    for (DWORD i = 0; i < count; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        rc = RegEnumValueW(from, i, name.data(), &nameLength, nullptr, &type, data.data(),
                           &dataLength);
        if (rc != ERROR_SUCCESS) return rc;
        rc = RegSetValueExW(to, std::wstring(name.data(), nameLength).c_str(), 0, type,
                            data.data(), dataLength);
        if (rc != ERROR_SUCCESS) return rc;
    }
    for (const auto& sub : readSubkeys(from)) {
        if (isPending(sub)) continue;
        HKEY source = nullptr, target = nullptr;
        rc = RegOpenKeyExW(from, sub.c_str(), 0, KEY_READ, &source);
        if (rc != ERROR_SUCCESS) return rc;
        Handle sourceGuard = adopt(source);
        rc = RegCreateKeyExW(to, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite,
                             nullptr, &target, nullptr);
        if (rc != ERROR_SUCCESS) return rc;
        Handle targetGuard = adopt(target);
        rc = copyKeyTree(source, target);
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

// Windows lists subkeys by their upper-cased names.
void sortNames(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return foldName(a) < foldName(b);
    });
}

// Characters of a name as the hive counts them: every byte that does not continue a sequence.
size_t utf8Characters(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string parentPathOf(const std::vector<std::string>& segments) {
    std::string p;
    for (size_t i = 0; i + 1 < segments.size(); ++i) p = joinPath(p, segments[i]);
    return p;
}

std::string physicalJoin(const std::string& a, std::string_view b) {
    if (b.empty()) return a;
    return a.empty() ? std::string(b) : a + "\\" + std::string(b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hive::Impl

struct Hive::Impl {
    std::string location;
    std::string rootPath;  // below HKEY_CURRENT_USER; empty for HKEY_CURRENT_USER itself
    Handle root;
    int readDepth = 0;
    int depth = 0;  // open Transaction objects
    unsigned counter = 0;

    // A key built or deleted under a hidden name beside its final place.
    struct Pending {
        Handle parent;
        std::string parentPath;  // logical path of the parent, as RegKey::path() spells it
        std::wstring pendingName;
        std::wstring finalName;
        bool deleting = false;
        bool dropped = false;  // a new key deleted again in the same Transaction
        std::wstring journalName;
        std::string logicalPath() const { return joinPath(parentPath, narrow(finalName)); }
    };
    std::vector<Pending> pending;
    // The pending keys by the folded logical path, for lookups that stay fast when one
    // Transaction builds thousands of sessions.
    std::unordered_map<std::string, size_t> newKeys, deletedKeys;
    // Value changes to keys that existed before the Transaction, undone when it rolls back.
    struct Undo {
        Handle key;
        std::wstring name;
        StoredValue before;
    };
    std::vector<Undo> undo;
    std::vector<std::pair<size_t, size_t>> marks;  // sizes of pending and undo per Transaction

    // The watch behind outsideChangeCount(): an event the registry signals at the first change
    // below the root after each arming. A signal consumed before the next arming is no loss:
    // the caller re-reads after the count moved, and sees every change made until then.
    struct Watch {
        Handle key;
        Handle event;
        uint64_t count = 0;
        bool armed = false;
    };
    Watch watch;

    bool armWatch() {
        constexpr DWORD kFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
        // Thread-agnostic, so that the watch outlives the thread that armed it; a system that
        // does not know the flag ties it to the thread.
        LONG rc = RegNotifyChangeKeyValue(hkey(watch.key), TRUE,
                                          kFilter | REG_NOTIFY_THREAD_AGNOSTIC,
                                          watch.event.get(), TRUE);
        if (rc == ERROR_INVALID_PARAMETER)
            rc = RegNotifyChangeKeyValue(hkey(watch.key), TRUE, kFilter, watch.event.get(), TRUE);
        return rc == ERROR_SUCCESS;
    }

    uint64_t changeCount() {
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

    Handle openKey(HKEY parent, const std::wstring& name, bool mayFail = true) {
        HKEY key = nullptr;
        LONG rc = RegOpenKeyExW(parent, name.c_str(), 0, kReadWrite, &key);
        if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key);
        if (rc == ERROR_SUCCESS) return adopt(key);
        if (!mayFail || (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND &&
                         rc != ERROR_KEY_DELETED))
            fail(rc, "Cannot open the registry key " + narrow(name));
        return nullptr;
    }

    // Opens or makes a key; disposition (when given) says which.
    Handle createKey(HKEY parent, const std::wstring& name, const std::string& what,
                     DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  kReadWrite, nullptr, &key, disposition);
        if (rc == ERROR_ACCESS_DENIED && keyDeleted(adoptBorrowed(parent))) rc = ERROR_KEY_DELETED;
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot create the registry key " + what);
        return adopt(key);
    }

    static Handle adoptBorrowed(HKEY key) { return Handle(key, [](void*) {}); }

    // Opens or makes a child of an open key; spelled gets its name as stored.
    Handle createChild(const Handle& parent, const std::string& parentPath,
                       const std::string& name, std::string& spelled) {
        DWORD disposition = 0;
        Handle h = createKey(hkey(parent), widen(name), joinPath(parentPath, name), &disposition);
        spelled = disposition == REG_OPENED_EXISTING_KEY ? storedName(h) : name;
        if (spelled.empty()) spelled = name;
        return h;
    }

    void checkWrite(const std::string& what) {
        if (readDepth > 0 && depth == 0)
            throw RegistryError(RegError::accessDenied,
                                "Cannot change " + what + " inside a read transaction");
    }

    const Pending* pendingFor(std::string_view logicalPath, bool deleting) const {
        const auto& index = deleting ? deletedKeys : newKeys;
        auto it = index.find(foldName(logicalPath));
        return it == index.end() ? nullptr : &pending[it->second];
    }

    // True when the key is a pending key of that kind or lies below one.
    bool inside(const std::string& logicalPath, bool deleting) const {
        const auto& index = deleting ? deletedKeys : newKeys;
        if (index.empty()) return false;
        const std::string folded = foldName(logicalPath);
        for (size_t at = folded.find('\\', 1);; at = folded.find('\\', at + 1)) {
            if (index.count(folded.substr(0, at))) return true;
            if (at == std::string::npos) return false;
        }
    }

    // True when the key lies inside a key this Transaction is building: changes there need no
    // undo, the whole pending key goes at a rollback.
    bool insideNewKey(const std::string& logicalPath) const { return inside(logicalPath, false); }

    // A key this Transaction deleted is gone for its writers too, as on the hive file.
    void checkNotDeleted(const std::string& logicalPath, const std::string& what) const {
        if (inside(logicalPath, true))
            throw RegistryError(RegError::keyDeleted,
                                "Cannot write " + what + ": the key has been deleted");
    }

    // Opens one child of an open key by its logical name: a key this Transaction is building
    // answers under its final name.
    Handle openChild(const Handle& parent, const std::string& parentPath, const std::string& name,
                     std::string& spelled) {
        const std::wstring wide = widen(name);
        if (isPending(wide)) return nullptr;
        if (Handle h = openKey(hkey(parent), wide)) {
            spelled = storedName(h);
            if (spelled.empty()) spelled = name;
            return h;
        }
        if (!pending.empty()) {
            if (const Pending* p = pendingFor(joinPath(parentPath, name), false)) {
                spelled = narrow(p->finalName);
                return openKey(hkey(parent), p->pendingName);
            }
        }
        return nullptr;
    }

    // Walks a relative path from an open key; nullptr when a segment is missing.
    Handle resolve(Handle at, std::string& path, std::string_view relative) {
        for (const auto& segment : splitPath(relative)) {
            std::string spelled;
            at = openChild(at, path, segment, spelled);
            if (!at) return nullptr;
            path = joinPath(path == "\\" ? "" : path, spelled);
        }
        return at;
    }

    // Walks a relative path, creating what is missing. Inside a Transaction the first missing
    // key is built under a pending name.
    Handle create(Handle at, std::string& path, std::string_view relative) {
        for (const auto& segment : splitPath(relative)) {
            const std::string parentPath = path == "\\" ? "" : path;
            std::string spelled;
            if (depth > 0 && insideNewKey(parentPath) && !isPending(widen(segment))) {
                // Inside a key this Transaction builds nothing is pending or deleted: one call
                // opens the child or makes it (an import of many sessions saves a round trip
                // to the registry per key).
                at = createChild(at, parentPath, segment, spelled);
                path = joinPath(parentPath, spelled);
                continue;
            }
            Handle next = openChild(at, path, segment, spelled);
            if (!next) {
                checkWrite("the registry key " + joinPath(parentPath, segment));
                checkNotDeleted(path, "a subkey of " + path);
                if (isPending(widen(segment)))
                    throw RegistryError(RegError::invalidData,
                                        "The key name " + segment + " is reserved");
                if (depth > 0 && !insideNewKey(parentPath)) {
                    next = beginPending(at, parentPath, widen(segment), false);
                } else {
                    next = createKey(hkey(at), widen(segment), joinPath(parentPath, segment));
                }
                spelled = segment;
            }
            at = next;
            path = joinPath(parentPath, spelled);
        }
        return at;
    }

    // --- pending keys and their journal ---

    Handle journal() { return createKey(journalRoot(), kJournalKey, narrow(kJournalKey)); }

    Handle beginPending(const Handle& parent, const std::string& parentPath,
                        const std::wstring& finalName, bool deleting) {
        Pending p;
        p.parent = parent;
        p.parentPath = parentPath;
        p.finalName = finalName;
        p.deleting = deleting;
        p.pendingName = std::wstring(kPendingPrefix) + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(++counter) + L"}";
        // The journal names the pending key by its place below the root and says what to do
        // with it after a crash: remove a key being built, put a deleted one back.
        std::string below = physicalJoin(rootPath, physicalPathOf(parentPath));
        p.journalName = widen(physicalJoin(below, narrow(p.pendingName)));
        const std::wstring action = deleting ? L"restore:" + finalName : L"remove";
        {
            Handle j = journal();
            LONG rc = RegSetValueExW(hkey(j), p.journalName.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(action.c_str()),
                                     static_cast<DWORD>((action.size() + 1) * 2));
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry journal");
        }
        Handle key;
        if (deleting) {
            LONG rc = RegRenameKey(hkey(parent), finalName.c_str(), p.pendingName.c_str());
            if (rc != ERROR_SUCCESS) {
                dropJournal(p);
                fail(rc, "Cannot delete the registry key " + p.logicalPath());
            }
        } else {
            try {
                key = createKey(hkey(parent), p.pendingName, joinPath(parentPath, narrow(finalName)));
            } catch (...) {
                dropJournal(p);
                throw;
            }
        }
        // A key made again under the name of one this Transaction deleted is a new key: writes to
        // it go through.
        if (!deleting) deletedKeys.erase(foldName(p.logicalPath()));
        (deleting ? deletedKeys : newKeys)[foldName(p.logicalPath())] = pending.size();
        pending.push_back(std::move(p));
        return key;
    }

    // The path below HKEY_CURRENT_USER... below the root of a key named by a logical path whose
    // keys all exist under their own names (pending keys are only ever made beside such keys).
    std::string physicalPathOf(const std::string& logicalPath) const {
        std::string out;
        for (const auto& s : splitPath(logicalPath)) out = physicalJoin(out, s);
        return out;
    }

    void dropJournal(const Pending& p) noexcept {
        try {
            Handle j = openKey(journalRoot(), kJournalKey);
            if (!j) return;
            RegDeleteValueW(hkey(j), p.journalName.c_str());
            dropEmptyJournal(j);
        } catch (...) {
        }
    }

    // The journal key exists only while something is pending.
    void dropEmptyJournal(const Handle& j) noexcept {
        DWORD values = 0;
        if (RegQueryInfoKeyW(hkey(j), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            values == 0) {
            RegDeleteKeyW(journalRoot(), kJournalKey);
            RegDeleteKeyW(journalRoot(), L"Software\\ZEL Session Manager");  // only when empty
        }
    }

    void rollbackPending(const Pending& p) noexcept {
        if (p.deleting) {
            RegRenameKey(hkey(p.parent), p.pendingName.c_str(), p.finalName.c_str());
        } else {
            RegDeleteTreeW(hkey(p.parent), p.pendingName.c_str());
        }
        dropJournal(p);
    }

    // Renames a new key into place; when another program made a key of that name meanwhile, the
    // new content is copied into it instead.
    void commitNew(const Pending& p) {
        LONG rc = RegRenameKey(hkey(p.parent), p.pendingName.c_str(), p.finalName.c_str());
        if (rc != ERROR_SUCCESS) {
            Handle source = openKey(hkey(p.parent), p.pendingName, false);
            Handle target = createKey(hkey(p.parent), p.finalName, p.logicalPath());
            rc = copyKeyTree(hkey(source), hkey(target));
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry key " + p.logicalPath());
            RegDeleteTreeW(hkey(p.parent), p.pendingName.c_str());
        }
        dropJournal(p);
    }

    void commitDelete(const Pending& p) {
        RegDeleteTreeW(hkey(p.parent), p.pendingName.c_str());
        dropJournal(p);
    }

    void begin() {
        if (readDepth > 0 && depth == 0)
            throw std::logic_error("A registry change cannot start inside a read transaction");
        marks.emplace_back(pending.size(), undo.size());
        ++depth;
    }

    void commit() {
        if (depth == 1) {
            // New keys appear first, deleted ones go last: a crash between the two leaves a
            // moved key in both places, never in neither.
            for (const auto& p : pending)
                if (!p.deleting && !p.dropped) commitNew(p);
            for (const auto& p : pending)
                if (p.deleting) commitDelete(p);
            pending.clear();
            newKeys.clear();
            deletedKeys.clear();
            undo.clear();
        }
        marks.pop_back();
        --depth;
    }

    void rollback() noexcept {
        auto [pendingSize, undoSize] = marks.back();
        while (undo.size() > undoSize) {
            const Undo& u = undo.back();
            if (u.before.exists) {
                RegSetValueExW(hkey(u.key), u.name.c_str(), 0, u.before.type, u.before.data.data(),
                               static_cast<DWORD>(u.before.data.size()));
            } else {
                RegDeleteValueW(hkey(u.key), u.name.c_str());
            }
            undo.pop_back();
        }
        while (pending.size() > pendingSize) {
            Pending& p = pending.back();
            if (!p.dropped) rollbackPending(p);
            (p.deleting ? deletedKeys : newKeys).erase(foldName(p.logicalPath()));
            pending.pop_back();
        }
        marks.pop_back();
        --depth;
    }

    // Puts right what a killed process left: keys being built are removed, keys being deleted
    // come back (unless a key of that name exists again).
    void recover() {
        Handle j = openKey(journalRoot(), kJournalKey);
        if (!j) return;
        for (const RegValue& entry : readValues(hkey(j))) {
            const std::wstring place = widen(entry.name);
            const size_t slash = place.rfind(L'\\');
            const std::wstring parentPath = slash == std::wstring::npos ? L"" : place.substr(0, slash);
            const std::wstring name = slash == std::wstring::npos ? place : place.substr(slash + 1);
            // A process that is still running (this one included) finishes its own.
            if (!isPending(name) || processAlive(pendingOwner(name))) continue;
            if (Handle parent = openKey(journalRoot(), parentPath)) {
                const std::string action = entry.text();
                bool restored = false;
                if (action.rfind("restore:", 0) == 0) {
                    restored = RegRenameKey(hkey(parent), name.c_str(),
                                            widen(action.substr(8)).c_str()) == ERROR_SUCCESS;
                }
                if (!restored) {
                    RegDeleteTreeW(hkey(parent), name.c_str());
                }
            }
            RegDeleteValueW(hkey(j), place.c_str());
        }
        dropEmptyJournal(j);
    }

    // Deletes a child of an open key with everything below it, as one rename and a removal at
    // the end of the (outermost) Transaction.
    bool deleteChild(const Handle& parent, const std::string& parentPath, const std::string& name) {
        std::string spelled;
        Handle child = openChild(parent, parentPath, name, spelled);
        if (!child) return false;
        child.reset();
        const std::string logical = joinPath(parentPath, spelled);
        checkWrite("the registry key " + logical);
        if (const Pending* p = pendingFor(logical, false)) {
            // A key this Transaction built: it simply goes.
            Pending& built = pending[static_cast<size_t>(p - pending.data())];
            rollbackPending(built);
            built.dropped = true;
            newKeys.erase(foldName(logical));
            return true;
        }
        if (insideNewKey(parentPath)) {
            LONG rc = RegDeleteTreeW(hkey(parent), widen(spelled).c_str());
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot delete the registry key " + logical);
            return true;
        }
        begin();
        try {
            beginPending(parent, parentPath, widen(spelled), true);
            commit();
        } catch (...) {
            rollback();
            throw;
        }
        return true;
    }

    void setValue(const Handle& key, const std::string& keyPath, std::string_view name,
                  uint32_t type, const std::vector<uint8_t>& data) {
        checkWrite("the value " + std::string(name) + " of " + keyPath);
        checkNotDeleted(keyPath, "value '" + std::string(name) + "' of " + keyPath);
        const std::wstring wide = widen(name);
        if (depth > 0 && !insideNewKey(keyPath))
            undo.push_back({key, wide, readStored(hkey(key), wide)});
        const std::vector<uint8_t> stored = toStored(type, data);
        LONG rc = RegSetValueExW(hkey(key), wide.c_str(), 0, type, stored.data(),
                                 static_cast<DWORD>(stored.size()));
        if (rc != ERROR_SUCCESS) {
            if (depth > 0 && !insideNewKey(keyPath)) undo.pop_back();
            if (keyDeleted(key)) rc = ERROR_KEY_DELETED;
            if (rc == ERROR_KEY_DELETED)
                throw RegistryError(RegError::keyDeleted, "Cannot write value '" + std::string(name) +
                                                              "' of " + keyPath +
                                                              ": the key has been deleted");
            fail(rc, "Cannot write value '" + std::string(name) + "' of " + keyPath);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Hive

Hive::Hive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Hive::~Hive() = default;

std::string Hive::defaultPath() {
    std::string env = platform::environmentVariable("ZEL_REGISTRY");
    return env.empty() ? std::string(kRootName) : env;
}

namespace {

// The key below HKEY_CURRENT_USER that a location names; std::nullopt for another location.
std::optional<std::string> rootPathOf(const std::string& location) {
    if (location.size() < kRootName.size() ||
        !namesEqual(std::string_view(location).substr(0, kRootName.size()), kRootName))
        return std::nullopt;
    std::string_view rest = std::string_view(location).substr(kRootName.size());
    if (!rest.empty() && rest[0] != '\\') return std::nullopt;
    std::string out;
    for (const auto& s : splitPath(rest)) out = physicalJoin(out, s);
    return out;
}

}  // namespace

bool isRegistryLocation(const std::string& location) {
    return rootPathOf(location).has_value();
}

bool Hive::locationExists(const std::string& location) {
    auto below = rootPathOf(location);
    if (!below) return false;
    HKEY key = nullptr;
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
    auto impl = std::make_unique<Impl>();
    impl->location = location;
    impl->rootPath = *below;
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, widen(*below).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, kReadWrite, nullptr, &key, nullptr);
    if (rc == ERROR_ACCESS_DENIED)
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, widen(*below).c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot open the registry " + location);
    impl->root = adopt(key);
    try {
        impl->recover();
    } catch (const RegistryError&) {
        // A registry the user may only read keeps its journal; reading works all the same.
    }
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
    auto segments = splitPath(path);
    if (segments.empty())
        throw RegistryError(RegError::accessDenied, "The registry root cannot be deleted");
    const std::string leaf = segments.back();
    segments.pop_back();
    std::string parentPath;
    for (const auto& s : segments) parentPath = joinPath(parentPath, s);
    auto parent = RegKey::open(shared_from_this(), parentPath);
    if (!parent) return false;
    return impl_->deleteChild(parent->handle_, parent->path_ == "\\" ? "" : parent->path_, leaf);
}

namespace {

bool within(std::string_view inner, std::string_view outer) {
    auto a = splitPath(inner);
    auto b = splitPath(outer);
    if (a.size() < b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (!namesEqual(a[i], b[i])) return false;
    return true;
}

}  // namespace

namespace {

// The source of a copy or move, which must exist and may not receive itself.
RegKey sourceKey(const std::shared_ptr<Hive>& hive, std::string_view source,
                 std::string_view target, const char* verb, bool sameKeyAllowed) {
    auto from = RegKey::open(hive, source);
    if (!from)
        throw RegistryError(RegError::fileNotFound, std::string("Cannot ") + verb + " " +
                                                        std::string(source) +
                                                        ": the key does not exist");
    const bool sameKey = within(target, source) && within(source, target);
    if (within(target, source) && !(sameKey && sameKeyAllowed))
        throw RegistryError(RegError::accessDenied, std::string("Cannot ") + verb + " " +
                                                        std::string(source) + " into itself (" +
                                                        std::string(target) + ")");
    return *from;
}

}  // namespace

void Hive::copyTree(std::string_view source, std::string_view target) {
    auto self = shared_from_this();
    std::optional<RegKey> from = sourceKey(self, source, target, "copy", false);
    Transaction t(*this);
    RegKey to = RegKey::create(self, target);
    if (impl_->insideNewKey(to.path_)) {
        // A new key: the whole tree goes into the pending key, which appears at commit.
        LONG rc = copyKeyTree(hkey(from->handle_), hkey(to.handle_));
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot copy " + from->path_ + " to " + to.path_);
    } else {
        // Into an existing key: value by value, so that each overwritten value can be undone.
        std::function<void(const RegKey&, RegKey&)> copy = [&](const RegKey& a, RegKey& b) {
            for (const auto& v : a.values()) b.setValue(v.name, v.type, v.data);
            for (const auto& name : a.subkeyNames()) {
                auto child = a.openSubkey(name);
                if (!child) continue;
                RegKey made = b.createSubkey(name);
                copy(*child, made);
            }
        };
        copy(*from, to);
    }
    t.commit();
}

void Hive::moveKey(std::string_view source, std::string_view target) {
    auto self = shared_from_this();
    std::optional<RegKey> from = sourceKey(self, source, target, "move", true);
    const bool sameKey = within(target, source) && within(source, target);
    if (!sameKey && RegKey::open(self, target))
        throw RegistryError(RegError::accessDenied,
                            "Cannot move " + from->path_ + ": " + std::string(target) + " exists");
    const auto fromSegments = splitPath(from->path_);
    const auto toSegments = splitPath(target);
    if (toSegments.empty())
        throw RegistryError(RegError::accessDenied, "The registry root cannot be replaced");
    const bool sameParent = fromSegments.size() == toSegments.size() &&
                            namesEqual(parentPathOf(fromSegments), parentPathOf(toSegments));
    if (sameParent && impl_->depth == 0) {
        impl_->checkWrite("the registry key " + from->path_);
        auto parent = RegKey::open(self, parentPathOf(fromSegments));
        const std::wstring oldName = widen(fromSegments.back());
        const std::wstring newName = widen(toSegments.back());
        from.reset();
        // One rename: the key never exists twice nor not at all. Windows refuses a rename that
        // only changes the case, which therefore goes through a hidden name.
        if (sameKey) {
            const std::wstring hidden = std::wstring(kPendingPrefix) + L"rename}";
            LONG rc = RegRenameKey(hkey(parent->handle_), oldName.c_str(), hidden.c_str());
            if (rc == ERROR_SUCCESS)
                rc = RegRenameKey(hkey(parent->handle_), hidden.c_str(), newName.c_str());
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot rename " + std::string(source));
            return;
        }
        LONG rc = RegRenameKey(hkey(parent->handle_), oldName.c_str(), newName.c_str());
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot rename " + std::string(source));
        return;
    }
    // Elsewhere: the copy appears whole under its new name before the source goes.
    Transaction t(*this);
    copyTree(source, target);
    deleteTree(source);
    t.commit();
}

void Hive::beginRead() {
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
    try {
        impl_->commit();
    } catch (...) {
        // The commit failed half-way: this level is over all the same.
        impl_->marks.pop_back();
        --impl_->depth;
        throw;
    }
}

void Hive::rollbackTransaction() noexcept {
    impl_->rollback();
}

// ---------------------------------------------------------------------------------------------
// RegKey

std::optional<RegKey> RegKey::open(const std::shared_ptr<Hive>& hive, std::string_view path) {
    return root(hive).openSubkey(path);
}

RegKey RegKey::create(const std::shared_ptr<Hive>& hive, std::string_view path) {
    return root(hive).createSubkey(path);
}

RegKey RegKey::root(const std::shared_ptr<Hive>& hive) {
    return RegKey(hive, 0, "\\", hive->impl().root);
}

std::optional<RegKey> RegKey::openSubkey(std::string_view relativePath) const {
    std::string path = path_;
    Handle h = hive_->impl().resolve(handle_, path, relativePath);
    if (!h) return std::nullopt;
    return RegKey(hive_, 0, path.empty() ? "\\" : path, h);
}

RegKey RegKey::createSubkey(std::string_view relativePath, bool* created) const {
    if (created) {
        if (auto existing = openSubkey(relativePath)) {
            *created = false;
            return *existing;
        }
        *created = true;
    }
    std::string path = path_;
    Handle h = hive_->impl().create(handle_, path, relativePath);
    return RegKey(hive_, 0, path.empty() ? "\\" : path, h);
}

bool RegKey::exists() const {
    return !keyDeleted(handle_);
}

std::vector<std::string> RegKey::subkeyNames() const {
    auto& impl = hive_->impl();
    const std::string self = path_ == "\\" ? "" : path_;
    std::vector<std::string> out;
    for (const auto& name : readSubkeys(hkey(handle_))) {
        if (!isPending(name)) {
            out.push_back(narrow(name));
            continue;
        }
        // This Transaction's new keys count under their final names.
        for (const auto& p : impl.pending)
            if (!p.deleting && !p.dropped && p.pendingName == name && namesEqual(p.parentPath, self))
                out.push_back(narrow(p.finalName));
    }
    sortNames(out);
    return out;
}

bool RegKey::hasSubkey(std::string_view name) const {
    return openSubkey(name).has_value();
}

std::vector<RegValue> RegKey::values() const {
    return readValues(hkey(handle_));
}

std::vector<std::string> RegKey::valueNames() const {
    std::vector<std::string> out;
    for (auto& v : values()) out.push_back(std::move(v.name));
    return out;
}

std::optional<RegValue> RegKey::value(std::string_view name) const {
    StoredValue v = readStored(hkey(handle_), widen(name));
    if (!v.exists) return std::nullopt;
    return RegValue{std::string(name), v.type, fromStored(v.type, v.data.data(), v.data.size())};
}

bool RegKey::hasValue(std::string_view name) const {
    return RegQueryValueExW(hkey(handle_), widen(name).c_str(), nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

KeyInfo RegKey::info() const {
    // Counted from the names and data as this layer gives them (UTF-8), not from the registry's
    // UTF-16 sizes.
    KeyInfo info;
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
    checkVisitedNames(wanted.size());
    std::vector<std::wstring> wideNames;
    for (const auto& w : wanted) wideNames.push_back(widen(w));
    // Each subkey's wanted values are asked for by name, not listed: a session has many more.
    std::array<std::vector<uint8_t>, kMostVisitedNames> data;
    std::array<RegValueView, kMostVisitedNames> views;
    std::array<const RegValueView*, kMostVisitedNames> present{};
    for (const auto& name : subkeyNames()) {
        auto child = openSubkey(name);
        if (!child) continue;
        for (size_t i = 0; i < wanted.size(); ++i) {
            StoredValue v = readStored(hkey(child->handle_), wideNames[i]);
            if (!v.exists) {
                present[i] = nullptr;
                continue;
            }
            data[i] = fromStored(v.type, v.data.data(), v.data.size());
            views[i] = {v.type, {reinterpret_cast<const char*>(data[i].data()), data[i].size()}};
            present[i] = &views[i];
        }
        visit(name, std::span<const RegValueView* const>(present.data(), wanted.size()));
    }
}

void RegKey::setValue(std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    hive_->impl().setValue(handle_, path_, name, type, data);
}

void RegKey::setValues(std::span<const ValueWrite> writes) {
    // All or none, as one Transaction.
    std::optional<Hive::Transaction> t;
    if (writes.size() > 1) t.emplace(*hive_);
    for (const auto& w : writes)
        setValue(w.name, w.type, std::vector<uint8_t>(w.data.begin(), w.data.end()));
    if (t) t->commit();
}

bool RegKey::deleteValue(std::string_view name) {
    auto& impl = hive_->impl();
    impl.checkWrite("the value " + std::string(name) + " of " + path_);
    impl.checkNotDeleted(path_, "value '" + std::string(name) + "' of " + path_);
    const std::wstring wide = widen(name);
    StoredValue before = readStored(hkey(handle_), wide);
    if (!before.exists) return false;
    LONG rc = RegDeleteValueW(hkey(handle_), wide.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot delete value '" + std::string(name) + "' of " + path_);
    if (impl.depth > 0 && !impl.insideNewKey(path_)) impl.undo.push_back({handle_, wide, before});
    return true;
}

bool RegKey::deleteSubkeyTree(std::string_view name) const {
    return hive_->impl().deleteChild(handle_, path_ == "\\" ? "" : path_, std::string(name));
}

}  // namespace zel::reg
