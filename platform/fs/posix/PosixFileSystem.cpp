// The POSIX backend of the file layer.
//
// replaceFile holds an exclusive flock on its temporary file while it writes it. That is how the
// clean-up of a later replacement tells the partial file of a killed run (no lock: the kernel
// dropped it with the process) from the temporary file of a replacement running at the same time
// (locked: left alone). flock locks belong to the open file description, so no other open or
// close of the file in this process can drop them.
#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zel::platform {

namespace {

// A descriptor closed when the guard goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The folder and file name of the file that path names, following a symbolic link at path (a
// link to a link too), so that the replacement lands where the link points.
void splitTarget(const std::string& path, std::string& folder, std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        auto resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    folder = target.parent_path().string();
    if (folder.empty()) folder = ".";
    name = target.filename().string();
}

std::string tempPattern(const std::string& folder, const std::string& name) {
    return folder + "/." + name + ".XXXXXX";
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool isStaleName(std::string_view entry, std::string_view name) {
    // "." + name + "." + six characters
    return entry.size() == name.size() + 8 && entry[0] == '.' &&
           entry.substr(1, name.size()) == name && entry[name.size() + 1] == '.';
}

// Removes the file when it is ours, a regular file, and nobody holds its lock.
void removeIfStale(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // a replacement is writing it now
    struct stat named {};
    // Still the same file under that name (not replaced between the open and the lock).
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino)
        ::unlink(path.c_str());
}

}  // namespace

void removeStaleReplaceFiles(const std::string& path) {
    std::string folder, name;
    splitTarget(path, folder, name);
    if (name.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (isStaleName(entry->d_name, name)) stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& entry : stale) removeIfStale(folder + "/" + entry);
}

void replaceFile(const std::string& path, std::string_view bytes, FileAccess access) {
    const std::string cannotCreate = "Cannot create file " + path;
    const std::string cannotWrite = "Cannot write file " + path;
    std::string folder, name;
    splitTarget(path, folder, name);
    struct stat existing {};
    const bool exists = ::stat((folder + "/" + name).c_str(), &existing) == 0;
    // Only a regular file is ever replaced: renaming over a pipe or a device node would put a
    // plain file in its place (run as root, over /dev/full).
    if (path.empty() || name.empty() || name == "." || name == ".." ||
        (exists && !S_ISREG(existing.st_mode)))
        throw FileError(cannotCreate);
    removeStaleReplaceFiles(path);

    // The temporary file, locked before anything is written; a clean-up that removed it between
    // its creation and the lock is noticed (its name then no longer names our file) and retried.
    std::string tmpPath;
    int locked = -1;
    for (int attempt = 0; attempt < 10 && locked < 0; ++attempt) {
        std::string pattern = tempPattern(folder, name);
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        Fd candidate(::mkostemp(buffer.data(), O_CLOEXEC));  // O_EXCL, mode 0600
        if (candidate.get() < 0) throw FileError(cannotCreate);
        struct stat mine {}, named {};
        if (::flock(candidate.get(), LOCK_EX) != 0 || ::fstat(candidate.get(), &mine) != 0) {
            ::unlink(buffer.data());
            throw FileError(cannotCreate);
        }
        if (::lstat(buffer.data(), &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev) {
            tmpPath = buffer.data();
            locked = candidate.release();
        }
    }
    Fd fd(locked);
    if (fd.get() < 0) throw FileError(cannotCreate);

    bool renamed = false;
    struct Cleanup {
        const std::string& path;
        const bool& renamed;
        ~Cleanup() {
            if (!renamed) ::unlink(path.c_str());
        }
    } cleanup{tmpPath, renamed};

    mode_t mode = 0600;
    if (access == FileAccess::shared) {
        if (exists) {
            mode = existing.st_mode & 07777;
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || ::fchmod(fd.get(), mode) != 0)
        throw FileError(cannotWrite);
    if (!fd.close()) throw FileError(cannotWrite);
    if (::rename(tmpPath.c_str(), (folder + "/" + name).c_str()) != 0) throw FileError(cannotCreate);
    renamed = true;
    // The rename itself is made durable by syncing the folder; a failure here loses nothing that
    // the file system had not already promised, so it is not reported.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void writeFileOrStream(const std::string& path, std::string_view bytes, FileAccess access) {
    struct stat named {};
    if (!path.empty() && ::stat(path.c_str(), &named) == 0 &&
        (S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode))) {
        // Neither O_CREAT nor O_TRUNC: the node is written into, never made or emptied. What was
        // opened is looked at again, since the name may have changed hands since the stat.
        Fd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0)
            throw FileError("Cannot write file " + path);
        if (S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode)) {
            if (!writeAll(fd.get(), bytes) || !fd.close())
                throw FileError("Cannot write file " + path);
            return;
        }
    }
    replaceFile(path, bytes, access);
}

bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& reason) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "is a folder, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        reason = "is not a regular file";
        return false;
    }
    const std::string tooLarge =
        "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes) {
        reason = tooLarge;
        return false;
    }
    // Blocking reads from here on (a pipe may be slow to fill).
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    std::string data;
    if (S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > maxBytes) {
            reason = tooLarge;
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    bytes = std::move(data);
    return true;
}

std::string systemTempFolder() {
    std::string dir = environmentVariable("TMPDIR");
    if (dir.empty()) dir = "/tmp";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string createPrivateTempFile(const std::string& folder, std::string_view prefix) {
    std::string pattern = folder;
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern.append(prefix).append("XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    Fd fd(::mkostemp(buffer.data(), O_CLOEXEC));  // O_EXCL, mode 0600
    if (fd.get() < 0 || ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
        if (fd.get() >= 0) ::unlink(buffer.data());
        throw FileError("Cannot create temporary file in " + folder);
    }
    return buffer.data();
}

std::string createPrivateTempFolder(std::string_view prefix) {
    std::string base = systemTempFolder();
    if (base.empty()) throw FileError("Cannot create temporary folder: there is no temporary folder");
    std::string pattern = base + "/" + std::string(prefix) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw FileError("Cannot create temporary folder in " + base);
    return buffer.data();
}

bool createPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    if (errno == EEXIST) return false;
    throw FileError("Cannot create folder " + path + ": " + std::strerror(errno));
}

bool isOwnFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool canCreateFileIn(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += "chk.tmp";
    Fd fd(::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return false;
    fd.reset();
    ::unlink(path.c_str());
    return true;
}

bool makePrivate(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & 077) == 0) return true;
    return ::chmod(path.c_str(), st.st_mode & 07700) == 0;
}

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void setEnvironmentVariable(const char* name, const std::string& value) {
    if (value.empty()) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value.c_str(), 1);
    }
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace zel::platform
