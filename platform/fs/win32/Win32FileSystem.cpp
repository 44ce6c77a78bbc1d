// The Win32 backend of the file layer.
//
// replaceFile keeps its temporary file open without sharing while it writes it, so that the
// clean-up of a later replacement cannot delete the file of a replacement running at the same
// time (the delete fails with a sharing violation) but does delete the partial file of a killed
// run. MoveFileExW with MOVEFILE_WRITE_THROUGH returns only when the rename is on disk.
// "Private" is a protected access list that grants the file's owner every right and nobody else
// any.
#include <windows.h>

#include <accctrl.h>
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/win32/FileWrites.h"
#include "platform/win32/PrivateSecurity.h"
#include "platform/win32/WideText.h"

namespace zel::platform {

namespace {

using win32::narrow;
using win32::PrivateSecurity;
using win32::widen;

// A handle closed when the guard goes.
class FileHandle {
  public:
    // The guard owns the handle it is given. Copying is disabled because two guards on one handle
    // would close it twice.
    explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    // Reports whether CloseHandle succeeded, which the destructor cannot do, so writers call it
    // before they count their bytes as written. The member is emptied first so that the destructor
    // does not close the handle again; an empty guard reports success.
    bool close() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || CloseHandle(h);
    }
    void reset() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE h_;
};

bool writeAll(HANDLE file, std::string_view bytes) {
    return win32::writeAll(file, bytes.data(), bytes.size());
}

// Gives six characters out of 62 (sizeof letters also counts the ending zero, hence the minus
// one). The engine is seeded at the first call and keeps its state, so a caller that tries again
// draws a fresh suffix. Names can still collide, which is why the callers create only new files or
// folders and go round again when the name is taken.
std::string randomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 engine{std::random_device{}() ^
                                  (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                                  GetTickCount64()};
    std::string out;
    for (int i = 0; i < 6; ++i) out.push_back(letters[engine() % (sizeof letters - 1)]);
    return out;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits at the last separator of either kind. "a.ini" gives "." and "a.ini". "C:\a.ini" gives
// "C:", which gets its backslash back because "C:" alone means the current folder of that drive. A
// path that ends in a separator gives an empty name, which the callers must check for.
void splitTarget(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = path.substr(0, slash);
        if (folder.empty() || folder.back() == ':') folder += '\\';
        name = path.substr(slash + 1);
    }
}

std::string joinFile(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || !isSeparator(out.back())) out += '\\';
    out.append(name);
    return out;
}

// Matches the names replaceFile makes: a dot, the name, a dot and six characters, so eight more
// than the name. For "a.ini" (5) the entry ".a.ini.Xy12Zz" has 13 and matches, while ".a.ini.old"
// has 10 and does not. The size test comes first and keeps the indexes after it in range.
bool isStaleName(std::string_view entry, std::string_view name) {
    return entry.size() == name.size() + 8 && entry[0] == '.' &&
           entry.substr(1, name.size()) == name && entry[name.size() + 1] == '.';
}

// The access list of an existing file put on another; false when it cannot be read or set.
void copyAccess(const std::string& from, HANDLE to) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::wstring wide = widen(from);
    if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return;
    SetSecurityInfo(to, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    // dacl points into this descriptor, so the descriptor is freed only after SetSecurityInfo has
    // used the list, and dacl is not freed by itself.
    LocalFree(sd);
}

}  // namespace

void removeStaleReplaceFiles(const std::string& path) {
    std::string folder, name;
    splitTarget(path, folder, name);
    if (name.empty()) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widen(joinFile(folder, "." + name + ".*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // The names are collected first and deleted after FindClose, so the folder does not change
    // under the running search.
    std::vector<std::string> stale;
    do {
        const std::string entry = narrow(found.cFileName);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isStaleName(entry, name))
            stale.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // A replacement that is still writing holds its file open without sharing: the delete fails.
    for (const std::string& entry : stale) DeleteFileW(widen(joinFile(folder, entry)).c_str());
}

void writeFileOrStream(const std::string& path, std::string_view bytes, FileAccess access) {
    // A device (NUL, CON, a serial port) or a named pipe is written into; OPEN_EXISTING neither
    // creates nor empties anything, and a disk file opened this way is closed untouched and
    // replaced.
    {
        FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        // A failed open counts as FILE_TYPE_UNKNOWN and goes on to replaceFile, which creates the
        // file or raises the error.
        const DWORD type = file.ok() ? GetFileType(file.get()) : FILE_TYPE_UNKNOWN;
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
            if (!writeAll(file.get(), bytes) || !file.close())
                throw FileError("Cannot write file " + path);
            return;
        }
    }
    // The block above has closed its handle by now. That handle did not share deletion, so the
    // rename in replaceFile would fail if it were still open.
    replaceFile(path, bytes, access);
}

// Writes the bytes to a temporary file in the target's own folder and renames it over the target.
// The shared folder matters: the move is made without MOVEFILE_COPY_ALLOWED, so it cannot cross
// volumes.
void replaceFile(const std::string& path, std::string_view bytes, FileAccess access) {
    const std::string cannotCreate = "Cannot create file " + path;
    const std::string cannotWrite = "Cannot write file " + path;
    std::string folder, name;
    splitTarget(path, folder, name);
    const std::string target = joinFile(folder, name);
    const DWORD attributes = GetFileAttributesW(widen(target).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (path.empty() || name.empty() || name == "." || name == ".." ||
        (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)))
        throw FileError(cannotCreate);
    removeStaleReplaceFiles(path);

    PrivateSecurity security(false);
    std::string tmpPath;
    HANDLE created = INVALID_HANDLE_VALUE;
    // Only a taken name is worth another try; any other error raises at once. After 20 taken names
    // the handle is still invalid and the check below the loop raises.
    for (int attempt = 0; attempt < 20 && created == INVALID_HANDLE_VALUE; ++attempt) {
        tmpPath = joinFile(folder, "." + name + "." + randomSuffix());
        // GENERIC_WRITE does not include WRITE_DAC, which SetSecurityInfo needs on this handle.
        // The private list is given at creation, so the file does not start out with the folder's
        // inherited access.
        created = CreateFileW(widen(tmpPath).c_str(), GENERIC_WRITE | WRITE_DAC, 0,
                              security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            throw FileError(cannotCreate);
    }
    FileHandle file(created);
    if (!file.ok()) throw FileError(cannotCreate);
    bool renamed = false;
    struct Cleanup {
        const std::string& path;
        const bool& renamed;
        ~Cleanup() {
            if (!renamed) DeleteFileW(widen(path).c_str());
        }
    } cleanup{tmpPath, renamed};

    // The access is settled before the first byte is written. Any other access value keeps the
    // private list from the creation.
    if (access == FileAccess::shared) {
        if (exists) {
            copyAccess(target, file.get());
        } else {
            // What a new file of that folder gets: the folder's inherited entries.
            SetSecurityInfo(file.get(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, nullptr, nullptr);
        }
    }
    // The order counts. The flush comes before the rename so that the target's name does not pass
    // to data still in the cache, and the close comes before it because a file open without
    // sharing cannot be renamed.
    if (!writeAll(file.get(), bytes) || !FlushFileBuffers(file.get()) || !file.close())
        throw FileError(cannotWrite);
    // The rename carries the attributes along, so without this the target would end up hidden.
    SetFileAttributesW(widen(tmpPath).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(widen(tmpPath).c_str(), widen(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(cannotCreate);
    renamed = true;
}

// On failure the result is false with a reason, and bytes keeps its old content, since the data is
// gathered in a local string and moved over only at the end.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& reason) {
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Tested first because CreateFileW refuses a folder with a plain "access denied", which would
    // mislead the reader of the message.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "is a folder, not a file";
        return false;
    }
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        reason = win32::systemMessage(GetLastError());
        return false;
    }
    const DWORD type = GetFileType(file.get());
    // Pipes are let through besides disk files; a console or another character device is refused.
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        reason = "is not a regular file";
        return false;
    }
    const std::string tooLarge =
        "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
    std::string data;
    if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) {
            reason = win32::systemMessage(GetLastError());
            return false;
        }
        // Refuses a large disk file before reading any of it; a file of exactly maxBytes passes.
        if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
            reason = tooLarge;
            return false;
        }
        data.reserve(static_cast<size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
            // A pipe whose writer has closed its end reports this error, so it means end of data
            // here. A disk file ends with a successful read of 0 bytes instead.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            reason = win32::systemMessage(GetLastError());
            return false;
        }
        if (n == 0) break;
        // Checked for each block as well, because a pipe has no size to ask for beforehand and a
        // disk file can grow while it is read.
        if (data.size() + n > maxBytes) {
            reason = tooLarge;
            return false;
        }
        data.append(buffer, n);
    }
    bytes = std::move(data);
    return true;
}

std::string systemTempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    // On success n leaves out the ending zero, so it is at most MAX_PATH + 1; a larger n is the
    // size that would have been needed, and the buffer then holds no path.
    if (n == 0 || n > MAX_PATH + 1) return std::string();
    // Trailing separators go, but three characters stay so that a drive root keeps its own:
    // "C:\Temp\" becomes "C:\Temp", while "C:\" is left alone.
    std::string dir = narrow(std::wstring_view(buffer, n));
    while (dir.size() > 3 && isSeparator(dir.back())) dir.pop_back();
    // GetTempPathW does not check that the folder exists. An empty result tells the caller that
    // there is none.
    const DWORD attributes = GetFileAttributesW(widen(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return dir;
}

// Leaves an empty, closed file behind and returns its path; the caller has to delete it. Creating
// the file is what reserves the name.
std::string createPrivateTempFile(const std::string& folder, std::string_view prefix) {
    PrivateSecurity security(false);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = joinFile(folder, std::string(prefix) + randomSuffix());
        HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, security.attributes(),
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    throw FileError("Cannot create temporary file in " + folder);
}

std::string createPrivateTempFolder(std::string_view prefix) {
    std::string base = systemTempFolder();
    if (base.empty()) throw FileError("Cannot create temporary folder: there is no temporary folder");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = joinFile(base, std::string(prefix) + "-" + randomSuffix());
        // False means only that the name is taken, so another suffix is tried. Other errors raise
        // inside createPrivateFolder and end the loop.
        if (createPrivateFolder(path)) return path;
    }
    throw FileError("Cannot create temporary folder in " + base);
}

// Returns false when the name exists already, be it a folder or a file, and leaves that entry and
// its access as they are. The error code is saved before other calls can change it.
bool createPrivateFolder(const std::string& path) {
    PrivateSecurity security(true);
    if (CreateDirectoryW(widen(path).c_str(), security.attributes())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return false;
    throw FileError("Cannot create folder " + path + ": " + win32::systemMessage(error));
}

// Finds out by creating a file, which closing the handle deletes again. CREATE_NEW keeps an
// existing file of that name from being opened and deleted.
bool canCreateFileIn(const std::string& folder) {
    HANDLE h = CreateFileW(widen(joinFile(folder, "chk.tmp")).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The answer rests on the attributes alone. They describe a junction or symbolic link itself, not
// its target, so a link to a folder gives false.
bool isOwnFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool makePrivate(const std::string& path) {
    std::wstring wide = widen(path);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    PrivateSecurity security(false);
    PACL dacl = security.dacl();
    // Must not be skipped: setting a null list would give everyone full access instead of nobody.
    if (!dacl) return false;
    // The PROTECTED flag cuts off the entries inherited from the parent folder, which would
    // otherwise stay beside the private ones.
    return SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// An unset variable and an empty one both give an empty string.
std::string environmentVariable(const char* name) {
    const wchar_t* value = _wgetenv(widen(name).c_str());
    return value ? narrow(value) : std::string();
}

// An empty value removes the variable, as _wputenv_s defines it.
void setEnvironmentVariable(const char* name, const std::string& value) {
    // The C runtime's copy is what _wgetenv reads; it passes the change on to the process's.
    _wputenv_s(widen(name).c_str(), widen(value).c_str());
}

bool standardErrorIsTerminal() {
    // Only a console answers GetConsoleMode; a file, a pipe or the NUL device does not (the C
    // runtime's isatty counts NUL as a terminal).
    DWORD mode = 0;
    // Without a usable standard error handle the call fails too, and the answer is false.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace zel::platform
