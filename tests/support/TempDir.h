#pragma once
// A private temporary folder for one test, removed with everything in it when the object dies.
#include <filesystem>
#include <string>

namespace zeltest {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Full path of a file name inside the folder (the file is not created).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // A registry location that belongs to this folder, for Hive::open: the file of that name
    // inside it (POSIX), or a key of that name below a private key of HKEY_CURRENT_USER that goes
    // with the folder (Win32).
    std::string hive(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// The permission bits (mode & 0777) of a file; 0 when it does not exist.
unsigned fileMode(const std::string& path);

}  // namespace zeltest
