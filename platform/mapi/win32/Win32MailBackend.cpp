// The mail system of Windows: the machine's mail clients and the default one from
// HKEY_LOCAL_MACHINE\Software\Clients\Mail, the MAPI test and the default profile from their
// registry places, and the Simple MAPI library "MAPI32.DLL" loaded on demand. The records passed
// to the library follow the published Simple MAPI layout (ANSI strings in the system code page).
#include <windows.h>

#include <memory>
#include <stdexcept>

#include "platform/mapi/SimpleMapi.h"
#include "platform/win32/WideText.h"

namespace zel::mapi {

namespace {

using win32::narrow;
using win32::widen;

// Answers questions about the machine's mail setup from the registry and turns exports of
// MAPI32.DLL into entries of a function table. Registry keys are held in Key, which closes them on
// each way out, exceptions included. loadLibrary has to succeed before lookup can fill anything;
// lookup then wraps an export in a lambda that converts text to ANSI and builds the raw records
// for one call. Those lambdas hold bare addresses into the library, which the destructor releases,
// so a filled table must not be called after the backend is gone.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

// The root may itself be an open key, with path relative to it; the handle lands in the caller's
// Key, which then closes it.
bool openKey(HKEY root, const wchar_t* path, REGSAM access, Key& key) {
    return RegOpenKeyExW(root, path, 0, access, &key.h) == ERROR_SUCCESS;
}

// A string value; std::nullopt when it is missing or not a string.
std::optional<std::string> readString(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the type and the size in bytes.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // The size is in bytes and a wchar_t takes two here: 8 bytes give 4 characters, plus one
    // spare.
    std::wstring text(size / 2 + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The second query may have changed size, so the text is cut to what was really written.
    // Stored strings usually count their terminator, which the loop below removes.
    text.resize(size / 2);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return narrow(text);
}

// Converts to the system code page in two passes, one to measure and one to write. Letters the
// code page lacks are replaced by its default character, so the result may not convert back.
std::string ansi(const std::string& utf8) {
    const std::wstring wide = widen(utf8);
    if (wide.empty()) return {};
    // An explicit length is passed, so n counts no terminator; std::string adds its own after the
    // n bytes.
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// The Simple MAPI records as the library reads them.
struct RawFileDesc {
    ULONG reserved, flags, position;
    char* pathName;
    char* fileName;
    void* fileType;
};
struct RawRecipDesc {
    ULONG reserved, recipClass;
    char* name;
    char* address;
    ULONG eidSize;
    void* entryId;
};
// The library reads this by position, so field order and types must stay as they are. Each count
// goes with the pointer after it.
struct RawMessage {
    ULONG reserved;
    char* subject;
    char* noteText;
    char* messageType;
    char* dateReceived;
    char* conversationId;
    ULONG flags;
    RawRecipDesc* originator;
    ULONG recipCount;
    RawRecipDesc* recips;
    ULONG fileCount;
    RawFileDesc* files;
};
using LogonFn = ULONG(WINAPI*)(ULONG_PTR, char*, char*, ULONG, ULONG, ULONG_PTR*);
using LogoffFn = ULONG(WINAPI*)(ULONG_PTR, ULONG_PTR, ULONG, ULONG);
using SendMailFn = ULONG(WINAPI*)(ULONG_PTR, ULONG_PTR, RawMessage*, ULONG, ULONG);

// An empty string is passed as a null pointer. Otherwise the result points into s, which must
// outlive the call and stay unchanged until then.
char* text(std::string& s) {
    return s.empty() ? nullptr : s.data();
}

class Win32MailBackend final : public IMapiBackend {
  public:
    ~Win32MailBackend() override {
        if (library_) FreeLibrary(library_);
    }

    bool mapiInstalled() override {
        Key key;
        if (!openKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows Messaging Subsystem",
                     KEY_READ, key))
            return false;
        // Only the string "1" counts: a missing value, or a number value of 1, which readString
        // turns down, gives false.
        return readString(key.h, L"MAPI").value_or("") == "1";
    }

    // Tells three cases apart: no Profiles key or a value that is not a string gives false, a
    // value that cannot be queried gives true with an empty name, and a readable string gives true
    // with that name.
    bool defaultMapiProfile(std::string& name) override {
        Key key;
        if (!openKey(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging "
                     L"Subsystem\\Profiles",
                     KEY_READ, key))
            return false;
        DWORD type = 0;
        if (RegQueryValueExW(key.h, L"DefaultProfile", nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            name.clear();
            return true;
        }
        auto value = readString(key.h, L"DefaultProfile");
        if (!value) return false;
        name = *value;
        return true;
    }

    bool listMailClients(std::vector<std::string>& list) override {
        Key key;
        if (!openKey(HKEY_LOCAL_MACHINE, L"Software\\Clients\\Mail", KEY_READ, key)) return false;
        // Cleared only once the key is open, so a false result leaves the caller's list as it was.
        list.clear();
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // Set again on each pass, because the call takes the buffer size in and writes the
            // name's length back over it.
            DWORD length = 256;
            if (RegEnumKeyExW(key.h, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            list.push_back(narrow(std::wstring_view(name, length)));
        }
        return true;
    }

    bool readDefaultMailClient(std::string& name) override {
        // Reading needs no right to change the machine's settings.
        Key key;
        if (!openKey(HKEY_LOCAL_MACHINE, L"Software\\Clients", KEY_READ, key)) return false;
        Key mail;
        // The unnamed value of the Mail key holds the client's name. If the key or a string value
        // is missing, name becomes empty and the result is still true; false means that the
        // Clients key could not be opened.
        name = openKey(key.h, L"Mail", KEY_READ, mail) ? readString(mail.h, L"").value_or("") : "";
        return true;
    }

    // Returns false only when the Clients key does not exist; other failures, such as missing
    // rights, raise an error with the system's text.
    bool writeDefaultMailClient(const std::string& name) override {
        Key key;
        LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Clients", 0, KEY_READ | KEY_WRITE,
                                &key.h);
        if (rc == ERROR_FILE_NOT_FOUND) return false;
        if (rc != ERROR_SUCCESS)
            throw std::runtime_error("Cannot change the default mail client: " +
                                     win32::systemMessage(static_cast<DWORD>(rc)));
        Key mail;
        // Opens the Mail key or creates it. A failure skips the write below, and its code reaches
        // the same error check.
        rc = RegCreateKeyExW(key.h, L"Mail", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &mail.h, nullptr);
        const std::wstring wide = widen(name);
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueExW(mail.h, nullptr, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(wide.c_str()),
                                static_cast<DWORD>((wide.size() + 1) * 2));
        if (rc != ERROR_SUCCESS)
            throw std::runtime_error("Cannot change the default mail client: " +
                                     win32::systemMessage(static_cast<DWORD>(rc)));
        RegFlushKey(key.h);
        return true;
    }

    bool loadLibrary() override {
        // A failed load leaves the handle null, so the next call tries again; after a success the
        // library is not loaded twice.
        if (!library_) library_ = LoadLibraryW(L"MAPI32.DLL");
        return library_ != nullptr;
    }

    // Fills just the entry that belongs to the name. Without a loaded library, or when the export
    // is missing, the table stays untouched.
    void lookup(const std::string& name, MapiFunctionTable& table) override {
        if (!library_) return;
        FARPROC proc = GetProcAddress(library_, name.c_str());
        if (!proc) return;
        void* address = reinterpret_cast<void*>(proc);
        if (name == "MAPILogon") {
            auto fn = reinterpret_cast<LogonFn>(address);
            table.logon = [fn](MapiWindow parent, const std::string& profile,
                               const std::string& password, uint32_t flags, uint32_t reserved,
                               MapiSession& session) {
                std::string p = ansi(profile), w = ansi(password);
                // Starts at 0, so a logon that fails without writing a handle gives session 0.
                ULONG_PTR handle = 0;
                MapiResult rc = fn(parent, text(p), text(w), flags, reserved, &handle);
                session = handle;
                return rc;
            };
        } else if (name == "MAPILogoff") {
            auto fn = reinterpret_cast<LogoffFn>(address);
            table.logoff = [fn](MapiSession session, MapiWindow parent, uint32_t flags,
                                uint32_t reserved) { return fn(session, parent, flags, reserved); };
        } else if (name == "MAPISendMail") {
            auto fn = reinterpret_cast<SendMailFn>(address);
            table.sendMail = [fn](MapiSession session, MapiWindow parent, const MapiMessage& m,
                                  uint32_t flags, uint32_t reserved) {
                std::string subject = ansi(m.subject), note = ansi(m.noteText);
                // All converted strings are stored before any pointer to them is taken: a later
                // push_back could move the strings and leave pointers in the file records
                // dangling. The two lists run parallel to m.files.
                std::vector<std::string> paths, names;
                for (const auto& f : m.files) {
                    paths.push_back(ansi(f.pathName));
                    names.push_back(ansi(f.fileName));
                }
                std::vector<RawFileDesc> files;
                for (size_t i = 0; i < m.files.size(); ++i)
                    files.push_back({m.files[i].reserved, m.files[i].flags, m.files[i].position,
                                     text(paths[i]), text(names[i]), nullptr});
                // The record only borrows the local strings and file list, so it is good for this
                // one call.
                RawMessage raw{m.reserved, text(subject), text(note), nullptr, nullptr, nullptr,
                               m.flags, nullptr, 0, nullptr,
                               static_cast<ULONG>(files.size()),
                               files.empty() ? nullptr : files.data()};
                return static_cast<MapiResult>(fn(session, parent, &raw, flags, reserved));
            };
        }
        // MAPIAddress, MAPIResolveName and MAPIFreeBuffer hand back memory the library owns;
        // they stay "not there" (result 1) in this build.
    }

  private:
    HMODULE library_ = nullptr;
};

}  // namespace

std::unique_ptr<IMapiBackend> makeSystemMailBackend() {
    return std::make_unique<Win32MailBackend>();
}

}  // namespace zel::mapi
