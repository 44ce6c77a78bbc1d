// The journal of a Transaction's steps, and the repair of what a killed writer left.
//
// A journal is a key of its own below "Software\ZEL Session Manager\Journal" of HKEY_CURRENT_USER,
// outside every hive root, named after the writing process: its id and its start time, so that a
// later process that gets the same id (after a restart of the system or of Wine's server) is not
// taken for the writer. Each step is one value, written before the step's key exists; the value
// "committed" says that carrying the steps out has begun, and the next open of a hive by any
// process then finishes them. Without it the steps are undone: their new keys go.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <map>

#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg::win32hive {

using win32::narrow;
using win32::widen;

namespace {

constexpr const wchar_t* kOurKey = L"Software\\ZEL Session Manager";
constexpr const wchar_t* kJournals = L"Software\\ZEL Session Manager\\Journal";
constexpr const wchar_t* kCommitted = L"committed";

uint64_t startTimeOf(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

bool exists(HKEY parent, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Removes a key of ours that holds nothing any more.
void removeIfEmpty(HKEY parent, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD subkeys = 1, values = 1;
    const LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                     &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyW(parent, name);
}

// A step as one REG_MULTI_SZ: "P<parent>", "F<final>", then "N", "O", "R" where set.
std::wstring encode(const std::string& parentPhysical, const Step& step) {
    std::wstring out;
    auto add = [&](wchar_t tag, const std::wstring& text) {
        if (text.empty() && tag != L'P') return;
        out += tag;
        out += text;
        out += L'\0';
    };
    add(L'P', widen(parentPhysical));
    add(L'F', step.finalName);
    add(L'N', step.newName);
    add(L'O', step.oldName);
    add(L'R', step.restoreName);
    out += L'\0';
    return out;
}

bool decode(const std::vector<uint8_t>& data, std::wstring& parent, Step& step) {
    std::wstring all(data.size() / 2, L'\0');
    std::memcpy(all.data(), data.data(), all.size() * 2);
    bool haveFinal = false;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find(L'\0', at);
        const std::wstring item = all.substr(at, end == std::wstring::npos ? end : end - at);
        if (item.empty()) break;
        const std::wstring text = item.substr(1);
        switch (item[0]) {
            case L'P': parent = text; break;
            case L'F': step.finalName = text; haveFinal = true; break;
            case L'N': step.newName = text; break;
            case L'O': step.oldName = text; break;
            case L'R': step.restoreName = text; break;
            default: break;
        }
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return haveFinal;
}

}  // namespace

const std::wstring& runId() {
    static const std::wstring id = [] {
        wchar_t text[64];
        std::swprintf(text, 64, L"%lu-%llx", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long long>(startTimeOf(GetCurrentProcess())));
        return std::wstring(text);
    }();
    return id;
}

namespace {

unsigned long long nextNumber() {
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}

}  // namespace

bool ownerRuns(const std::wstring& name) {
    unsigned long pid = 0;
    unsigned long long start = 0;
    if (std::swscanf(name.c_str(), L"%lu-%llx", &pid, &start) != 2) return false;
    const std::wstring own = runId() + L"-";
    if (name == runId() || name.compare(0, own.size(), own) == 0) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = startTimeOf(process) == start && GetExitCodeProcess(process, &code) &&
                      code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

std::wstring uniqueName(std::wstring_view kind) {
    return L"{zel-" + std::wstring(kind) + L" " + runId() + L"-" + std::to_wstring(nextNumber()) +
           L"}";
}

void carryOut(HKEY parent, const Step& step, bool forward) {
    const std::wstring& fin = step.finalName;
    if (!forward) {
        if (step.newName.empty() || !exists(parent, step.newName)) return;
        if (!step.restoreName.empty() && !exists(parent, step.restoreName)) {
            LONG rc = renameKey(parent, step.newName, step.restoreName);
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot rename the registry key " + narrow(fin));
            return;
        }
        removeTree(parent, step.newName, narrow(fin));
        return;
    }
    const bool haveNew = !step.newName.empty() && exists(parent, step.newName);
    const bool replacing = haveNew || step.newName.empty();
    if (!step.oldName.empty() && replacing && exists(parent, fin) && !exists(parent, step.oldName)) {
        LONG rc = renameKey(parent, fin, step.oldName);
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot replace the registry key " + narrow(fin));
    }
    if (haveNew) {
        LONG rc = renameKey(parent, step.newName, fin);
        if (rc != ERROR_SUCCESS) {
            // Another program made a key of that name meanwhile: the new content goes into it.
            Handle source = openExisting(parent, step.newName);
            HKEY target = nullptr;
            rc = RegCreateKeyExW(parent, fin.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 kReadWrite, nullptr, &target, nullptr);
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry key " + narrow(fin));
            Handle guard = adopt(target);
            if (source) rc = copyKeyTree(hkey(source), target);
            if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry key " + narrow(fin));
            removeTree(parent, step.newName, narrow(fin));
        }
    }
    if (!step.oldName.empty()) removeTree(parent, step.oldName, narrow(fin));
}

Journal::Journal() {
    name_ = runId() + L"-" + std::to_wstring(nextNumber());
    HKEY key = nullptr;
    const std::wstring path = std::wstring(kJournals) + L"\\" + name_;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              kReadWrite, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry journal");
    key_ = adopt(key);
}

Journal::~Journal() = default;

namespace {

std::wstring stepValueName(size_t n) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%08zu", n);
    return text;
}

}  // namespace

void Journal::record(size_t n, const std::string& parentPhysical, const Step& step) {
    const std::wstring data = encode(parentPhysical, step);
    LONG rc = RegSetValueExW(hkey(key_), stepValueName(n).c_str(), 0, REG_MULTI_SZ,
                             reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size() * 2));
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry journal");
}

void Journal::forget(size_t n) {
    RegDeleteValueW(hkey(key_), stepValueName(n).c_str());
}

void Journal::markCommitted() {
    const DWORD one = 1;
    LONG rc = RegSetValueExW(hkey(key_), kCommitted, 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), sizeof one);
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot write the registry journal");
    RegFlushKey(hkey(key_));
}

void Journal::finish() noexcept {
    key_.reset();
    HKEY journals = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kJournals, 0, kReadWrite, &journals) != ERROR_SUCCESS)
        return;
    RegDeleteTreeW(journals, name_.c_str());
    RegCloseKey(journals);
    removeIfEmpty(HKEY_CURRENT_USER, kJournals);
    removeIfEmpty(HKEY_CURRENT_USER, kOurKey);
}

bool journalLeftBy(const std::wstring& run) {
    Handle journals = openExisting(HKEY_CURRENT_USER, kJournals);
    if (!journals) return false;
    const std::wstring prefix = run + L"-";
    for (const std::wstring& name : readSubkeys(hkey(journals)))
        if (name.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

void recoverJournals() {
    Handle journals = openExisting(HKEY_CURRENT_USER, kJournals);
    if (!journals) return;
    for (const std::wstring& name : readSubkeys(hkey(journals))) {
        if (ownerRuns(name)) continue;
        Handle journal = openExisting(hkey(journals), name);
        if (!journal) continue;
        bool committed = false;
        std::map<std::wstring, std::vector<uint8_t>> steps;  // in the order they were taken
        forEachStoredValue(hkey(journal), [&](std::wstring_view n, DWORD type,
                                              const uint8_t* data, DWORD size) -> LONG {
            if (n == kCommitted) {
                committed = true;
            } else if (type == REG_MULTI_SZ) {
                steps[std::wstring(n)].assign(data, data + size);
            }
            return ERROR_SUCCESS;
        });
        std::vector<std::pair<std::wstring, Step>> order;
        for (const auto& [n, data] : steps) {
            std::wstring parent;
            Step step;
            if (decode(data, parent, step)) order.emplace_back(parent, step);
        }
        // Undoing goes backwards: a key built inside another one goes before it.
        if (!committed) std::reverse(order.begin(), order.end());
        bool whole = true;
        for (const auto& [parent, step] : order) {
            Handle key = openExisting(HKEY_CURRENT_USER, parent);
            if (!key) continue;  // the parent went: so did everything below it
            try {
                carryOut(hkey(key), step, committed);
            } catch (const RegistryError&) {
                whole = false;
            }
        }
        journal.reset();
        // A step that could not be carried out stays for the next open to try again.
        if (whole) RegDeleteTreeW(hkey(journals), name.c_str());
    }
    journals.reset();
    removeIfEmpty(HKEY_CURRENT_USER, kJournals);
    removeIfEmpty(HKEY_CURRENT_USER, kOurKey);
}

}  // namespace zel::reg::win32hive
