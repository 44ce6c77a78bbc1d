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

  private:
    std::filesystem::path path_;
};

}  // namespace zeltest
