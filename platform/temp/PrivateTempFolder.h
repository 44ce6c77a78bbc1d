#pragma once
// A private temporary folder (mode 0700) for files that other programs read after we hand them
// over (a mail attachment, a file dragged to a file manager), removed with everything in it when
// the object dies; the program-wide one dies when the program ends.
//
// Contract: path() creates the folder on first use below $TMPDIR (else /tmp) and raises
// std::runtime_error when it cannot. newSubfolder() gives a fresh, empty folder inside it, so that
// two files of the same name never replace each other while a reader may still hold the first.
#include <string>
#include <string_view>

namespace zel::platform {

class PrivateTempFolder {
  public:
    explicit PrivateTempFolder(std::string prefix = "zel");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::string& path();
    std::string newSubfolder();

  private:
    std::string prefix_;
    std::string path_;
    unsigned counter_ = 0;
};

PrivateTempFolder& programTempFolder();

// A name that stays one file name inside a folder: "/" and control characters become "_"; an
// empty name, "." or ".." becomes "_".
std::string safeFileName(std::string_view name);

}  // namespace zel::platform
