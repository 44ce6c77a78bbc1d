// How values and keys are read and copied as the registry holds them, for the Win32 backend.
#include <algorithm>
#include <cstring>

#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg::win32hive {

using win32::narrow;
using win32::widen;

// The key is closed when the last copy of the Handle goes, so RegKeys can share one. The caller
// must not close it as well.
Handle adopt(HKEY key) {
    return Handle(key, [](void* k) { RegCloseKey(static_cast<HKEY>(k)); });
}

// For a key that someone else closes: the deleter does nothing, and the key must stay open as long
// as the Handle is used.
Handle borrowed(HKEY key) {
    return Handle(key, [](void*) {});
}

namespace {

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

bool isStringType(uint32_t type) {
    // The mark is masked off first, so a marked type still counts as a string; toStored tests for
    // the mark on its own.
    type &= ~kStoredStringForm;
    return type == regSz || type == regExpandSz || type == regMultiSz;
}

}  // namespace

void fail(LONG rc, const std::string& what) {
    throw RegistryError(errorOf(rc), what + ": " + win32::systemMessage(static_cast<DWORD>(rc)));
}

// True for "{zel-stage ...}" and also for " {zel-via ...}", the name with a leading space that
// renameKey uses in passing.
bool isOurs(std::wstring_view name) {
    if (!name.empty() && name[0] == L' ') name.remove_prefix(1);  // a rename's passing name
    return name.size() >= 5 && name.compare(0, 5, L"{zel-") == 0;
}

bool keyDeleted(const Handle& h) {
    // Nothing is asked for but the result code. Any other error counts as not deleted.
    return RegQueryInfoKeyW(hkey(h), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_KEY_DELETED;
}

// NtQueryKey with KeyBasicInformation gives the name as stored.
std::string storedName(const Handle& h) {
    using NtQueryKeyFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // Looked up in ntdll.dll at the first call and kept; without it the name is reported as empty.
    static const auto query = reinterpret_cast<NtQueryKeyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    if (!query) return {};
    // Room for the fixed head of KEY_BASIC_INFORMATION, 16 bytes with the name's length in bytes
    // at offset 12, and for 256 UTF-16 units of name. A key name has at most 255.
    alignas(8) unsigned char buffer[16 + 2 * 256];
    ULONG length = 0;
    if (query(h.get(), 0, buffer, sizeof buffer, &length) != 0) return {};
    ULONG nameBytes = 0;
    std::memcpy(&nameBytes, buffer + 12, 4);
    // Keeps the copy below inside the buffer whatever length was reported.
    nameBytes = std::min<ULONG>(nameBytes, sizeof buffer - 16);
    std::wstring name(nameBytes / 2, L'\0');
    std::memcpy(name.data(), buffer + 16, name.size() * 2);
    return narrow(name);
}

std::vector<uint8_t> toStored(uint32_t type, const uint8_t* data, size_t size) {
    // Binary data and marked strings are written byte for byte; the mark says that the bytes are
    // already in stored form.
    if (!isStringType(type) || (type & kStoredStringForm))
        return std::vector<uint8_t>(data, data + size);
    std::wstring wide = widen(std::string_view(reinterpret_cast<const char*>(data), size));
    // "ab" as regSz becomes three units, 6 bytes with the terminating zero. A regMultiSz that is
    // not empty is taken with the zeros it brings; an empty one gets a single zero.
    if (type != regMultiSz || wide.empty()) wide.push_back(L'\0');
    std::vector<uint8_t> out(wide.size() * 2);
    std::memcpy(out.data(), wide.data(), out.size());
    return out;
}

std::vector<uint8_t> fromStored(uint32_t type, const uint8_t* data, size_t size) {
    // An odd number of bytes (see storedType) stays as stored.
    if (!isStringType(type) || size % 2) return std::vector<uint8_t>(data, data + size);
    return textOfStoredString(type, std::span<const uint8_t>(data, size));
}

uint32_t storedType(uint32_t type, size_t size) {
    // A regSz of 5 bytes cannot be whole UTF-16 units. It reads as marked with its bytes
    // unchanged, and toStored passes them through the same way, so a read and a write do not alter
    // it.
    return isStringType(type) && size % 2 ? type | kStoredStringForm : type;
}

StoredValue readStored(HKEY key, const std::wstring& name) {
    StoredValue v;
    DWORD type = 0;
    DWORD size = 0;
    // Asks for the size first. A missing value and any other error both come back with exists
    // false.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return v;
    v.data.resize(size);
    for (;;) {
        DWORD got = static_cast<DWORD>(v.data.size());
        LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, v.data.data(), &got);
        // The value grew between the two calls; got now holds the size needed. It may grow again,
        // hence a loop and not a second try.
        if (rc == ERROR_MORE_DATA) {
            v.data.resize(got);
            continue;
        }
        if (rc != ERROR_SUCCESS) return StoredValue{};
        // The value may have shrunk as well, so the buffer is cut to what was read.
        v.data.resize(got);
        break;
    }
    v.exists = true;
    v.type = type;
    return v;
}

LONG forEachStoredValue(HKEY key, const StoredValueVisitor& visit) {
    DWORD count = 0, maxName = 0, maxData = 0;
    LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                               &maxName, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    // The reported longest name leaves out the terminating zero, which RegEnumValueW needs room
    // for. The 2 spare bytes of data keep that buffer from being empty.
    std::wstring name(maxName + 1, L'\0');
    std::vector<uint8_t> data(maxData + 2);
    // Values are fetched by index, so visit must not add or delete values of this same key: the
    // indexes would shift and a value could be skipped or seen twice.
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        rc = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(),
                           &dataLength);
        if (rc == ERROR_MORE_DATA) {
            // Another program made a value larger meanwhile: grow and read this one again.
            name.resize(std::max<size_t>(name.size() * 2, 16384));
            data.resize(std::max<size_t>(data.size() * 2, dataLength + 2));
            // Undone by the loop's ++i. At i = 0 the unsigned count wraps round and comes back to
            // 0.
            --i;
            continue;
        }
        if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS) return rc;
        rc = visit(std::wstring_view(name.data(), nameLength), type, data.data(), dataLength);
        if (rc != ERROR_SUCCESS) return rc;
    }
}

std::vector<RegValue> readValues(HKEY key) {
    std::vector<RegValue> out;
    // On a deleted key the first query fails before any visit, which leaves the list empty.
    forEachStoredValue(key, [&](std::wstring_view name, DWORD type, const uint8_t* data,
                                DWORD size) -> LONG {
        out.push_back({narrow(name), storedType(type, size), fromStored(type, data, size)});
        return ERROR_SUCCESS;
    });
    return out;
}

std::vector<std::wstring> readSubkeys(HKEY key) {
    std::vector<std::wstring> out;
    // 255 characters, the longest key name, and the terminating zero.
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

Handle openExisting(HKEY parent, const std::wstring& name, LONG* error) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(parent, name.c_str(), 0, kReadWrite, &key);
    if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key);
    // After a refused write this is the result of the second try, so success may mean a handle for
    // reading only.
    if (error) *error = rc;
    return rc == ERROR_SUCCESS ? adopt(key) : nullptr;
}

void removeTree(HKEY parent, const std::wstring& name, const std::string& what) {
    LONG rc = RegDeleteTreeW(parent, name.c_str());
    // A key already gone is accepted so that a removal can be repeated after a crash.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        fail(rc, "Cannot remove the registry key " + what);
}

namespace {

bool sortsBefore(const std::wstring& a, const std::wstring& b) {
    // TRUE ignores letter case, as the registry does when it orders names.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

}  // namespace

LONG renameKey(HKEY parent, const std::wstring& from, const std::wstring& to) {
    // A name that sorts before the old one, or equal to it, is not the troublesome case and goes
    // directly.
    if (!sortsBefore(from, to)) return RegRenameKey(parent, from.c_str(), to.c_str());
    const std::vector<std::wstring> names = readSubkeys(parent);
    const std::wstring* next = nullptr;
    bool anyBefore = false;
    for (const auto& n : names) {
        // next becomes the nearest name after from, and anyBefore tells whether from has a
        // neighbour on the other side.
        if (sortsBefore(from, n) && (!next || sortsBefore(n, *next))) next = &n;
        if (sortsBefore(n, from)) anyBefore = true;
    }
    // With the keys A, C and F, renaming C to G passes F and goes directly. C to D would keep its
    // place, so it goes by way of a name starting with a space, before A. Were A not there, it
    // would go by way of "F {zel-via ...}", after F.
    if (!next || !sortsBefore(to, *next)) return RegRenameKey(parent, from.c_str(), to.c_str());
    // First to a name below every other key (or just past the next one when the key is the first),
    // then to the new name: both moves pass a neighbour.
    const std::wstring via =
        anyBefore ? L" " + uniqueName(L"via") : *next + L" " + uniqueName(L"via");
    LONG rc = RegRenameKey(parent, from.c_str(), via.c_str());
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegRenameKey(parent, via.c_str(), to.c_str());
    // Tries to give the key its old name back; the caller still gets the error of the failed
    // rename.
    if (rc != ERROR_SUCCESS) RegRenameKey(parent, via.c_str(), from.c_str());
    return rc;
}

// Our own walk rather than RegCopyTreeW, whose Wine version copied stale data in our tests.
LONG copyKeyTree(HKEY from, HKEY to) {
    // Types and bytes go over as stored, without toStored or fromStored, so damaged strings
    // survive unchanged. The name is copied into a wstring because RegSetValueExW needs a
    // terminating zero.
    LONG rc = forEachStoredValue(from, [&](std::wstring_view name, DWORD type,
                                           const uint8_t* data, DWORD size) {
        return RegSetValueExW(to, std::wstring(name).c_str(), 0, type, data, size);
    });
    if (rc != ERROR_SUCCESS) return rc;
    for (const auto& sub : readSubkeys(from)) {
        // Stage, pending and journal keys belong to a Transaction and not to the tree being
        // copied.
        if (isOurs(sub)) continue;
        HKEY source = nullptr, target = nullptr;
        rc = RegOpenKeyExW(from, sub.c_str(), 0, KEY_READ, &source);
        if (rc != ERROR_SUCCESS) return rc;
        // The guards close both keys on each way out. An error leaves a partial target behind,
        // which the caller has to discard.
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
    // Stable, so names that fold to the same text keep their order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return foldName(a) < foldName(b);
    });
}

// Characters of a name as the hive counts them: every byte that does not continue a sequence.
size_t utf8Characters(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // "é" is C3 A9: A9 masked with C0 gives 80 and is skipped, so the two bytes count as one
        // character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string parentPathOf(const std::vector<std::string>& segments) {
    std::string p;
    // Written as i + 1 < size so that an empty list does not wrap below zero; no segment or a
    // single one gives "".
    for (size_t i = 0; i + 1 < segments.size(); ++i) p = joinPath(p, segments[i]);
    return p;
}

std::string physicalJoin(const std::string& a, std::string_view b) {
    // An empty side adds no backslash, so joining "" and "A" gives "A", as a path directly below
    // HKEY_CURRENT_USER must be.
    if (b.empty()) return a;
    return a.empty() ? std::string(b) : a + "\\" + std::string(b);
}

}  // namespace zel::reg::win32hive
