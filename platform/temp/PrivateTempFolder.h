#pragma once
// A private temporary folder (mode 0700) for files that other programs read after we hand them
// over (a mail attachment, a file dragged to a file manager), removed with everything in it when
// the object dies; the program-wide one dies when the program ends.
//
// Contract: path() creates the folder (prefix + "-" + six characters) on first use below $TMPDIR
// (else /tmp) and raises std::runtime_error when it cannot. newSubfolder() gives a fresh, empty
// folder inside it, so that two files of the same name never replace each other while a reader
// may still hold the first.
//
// A process that is killed leaves its folder behind. So every folder holds the file kOwnerFile
// naming the process that made it (ProcessStamp: id and start time, "ID START"), and
// removeOrphanedTempFolders(prefix), run when the program starts, removes the folders of that
// prefix whose process has ended. It leaves alone the folders of running processes (this one's
// included), folders without a readable owner record, and anything that is not a folder of
// this user's own.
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

constexpr const char* kOwnerFile = "owner";
void removeOrphanedTempFolders(std::string_view prefix);
// The same for the program-wide folder's prefix.
void removeOrphanedProgramTempFolders();

// A name that stays one file name inside a folder: "/" and control characters become "_"; an
// empty name, "." or ".." becomes "_".
std::string safeFileName(std::string_view name);

}  // namespace zel::platform
