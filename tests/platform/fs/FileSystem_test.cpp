// The file layer: whole-file replacement and its clean-up of killed runs, private files, the
// write test, and reading input files with a size limit.
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

using namespace zel::platform;

namespace {

using zeltest::fileMode;
using zeltest::readFile;

// Directory iteration has no fixed order, so the names are sorted before they are compared. Hidden
// files are included, which is how a leftover partial file would show up.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSystem, ReplaceFileKeepsOrSetsPermissionsAndFollowsLinks) {
    zeltest::TempDir dir;
    const std::string file = dir.file("Prod.reg");
    // The umask belongs to the whole process. Fixing it at 022 makes the expected mode certain,
    // 0666 less 022 being 0644, and the old mask is put back below.
    const mode_t mask = ::umask(022);
    replaceFile(file, "one", FileAccess::shared);
    EXPECT_EQ(fileMode(file), 0644u);
    ::chmod(file.c_str(), 0664);
    // 0664 differs from what a new file would get under this mask, so the check shows that the old
    // mode was carried over.
    replaceFile(file, "two", FileAccess::shared);
    EXPECT_EQ(fileMode(file), 0664u);  // a replaced file keeps its permissions
    replaceFile(file, "three", FileAccess::privateFile);
    EXPECT_EQ(fileMode(file), 0600u);  // a private one is private also when it replaces
    ::umask(mask);
    EXPECT_EQ(readFile(file), "three");

    const std::string link = dir.file("link.reg");
    std::filesystem::create_symlink(file, link);
    // The content must go to the link's target. Replacing the link itself would leave a regular
    // file there and the old text in Prod.reg.
    replaceFile(link, "through the link", FileAccess::shared);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(file), "through the link");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Prod.reg", "link.reg"}));

    try {
        replaceFile(dir.file("no/such/Prod.reg"), "x", FileAccess::shared);
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The message names the path the caller asked for, not that of a partial file.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir.file("no/such/Prod.reg"));
    }
    EXPECT_THROW(replaceFile(dir.path().string(), "x", FileAccess::shared), FileError);

    // Only a regular file is replaced: a pipe (or a link to one) is refused and stays a pipe.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, dir.file("pipe-link"));
    for (const std::string& target : {fifo, dir.file("pipe-link")}) {
        try {
            // An ordinary open for writing would wait here until somebody reads from the pipe. The
            // error names the link when the link was given.
            replaceFile(target, "x", FileAccess::shared);
            FAIL() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
}

TEST(FileSystem, PartialFilesOfKilledRunsGoButARunningReplacementsFileStays) {
    zeltest::TempDir dir;
    const std::string file = dir.file("Prod.reg");
    // What a killed run leaves: a hidden partial file nobody holds.
    std::ofstream(dir.file(".Prod.reg.a1B2c3")) << "half";
    // A replacement running at the same time: its file is locked.
    const std::string running = dir.file(".Prod.reg.Z9y8X7");
    int fd = ::open(running.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open descriptor, so another open of the file, even in the same
    // process, finds it taken.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Names that only look alike stay.
    std::ofstream(dir.file(".Prod.reg.toolong7")) << "other";
    std::ofstream(dir.file(".Other.reg.a1B2c3")) << "other";

    // Replacing also cleans up: the unlocked partial file goes. The look-alikes stay because one
    // has eight characters at the end where the partial file has six, and the other belongs to a
    // different target.
    replaceFile(file, "whole", FileAccess::shared);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".Other.reg.a1B2c3", ".Prod.reg.Z9y8X7",
                                                             ".Prod.reg.toolong7", "Prod.reg"}));
    ::close(fd);
    // Closing the descriptor released the lock, so the clean-up on its own now removes the file.
    removeStaleReplaceFiles(file);  // now nobody holds it
    EXPECT_FALSE(std::filesystem::exists(running));
}

TEST(FileSystem, PrivateTemporaryFilesAndFolders) {
    zeltest::TempDir dir;
    const std::string a = createPrivateTempFile(dir.path().string(), "zel");
    const std::string b = createPrivateTempFile(dir.path().string(), "zel");
    EXPECT_NE(a, b);
    EXPECT_EQ(fileMode(a), 0600u);
    // Three characters of prefix and six more that make the name unique.
    EXPECT_EQ(std::filesystem::path(a).filename().string().size(), 9u);
    EXPECT_THROW(createPrivateTempFile(dir.file("missing"), "zel"), FileError);

    const std::string folder = dir.file("sub");
    EXPECT_TRUE(createPrivateFolder(folder));
    EXPECT_EQ(fileMode(folder), 0700u);
    // An existing folder gives false and no exception, so the caller can tell that it did not make
    // this one.
    EXPECT_FALSE(createPrivateFolder(folder));  // exists already

    EXPECT_TRUE(canCreateFileIn(dir.path().string()));
    EXPECT_FALSE(canCreateFileIn(dir.file("missing")));
    // Files cannot be created there even by root, whom ordinary permission bits would not stop.
    EXPECT_FALSE(canCreateFileIn("/proc"));
    // The write test tries to create a file of this name. One that is already there makes the
    // answer false and must keep its content.
    std::ofstream(dir.file("chk.tmp")) << "planted";
    EXPECT_FALSE(canCreateFileIn(dir.path().string()));  // never opens what is there
    EXPECT_EQ(readFile(dir.file("chk.tmp")), "planted");

    ::chmod(a.c_str(), 0666);
    EXPECT_TRUE(makePrivate(a));
    EXPECT_EQ(fileMode(a), 0600u);
    EXPECT_FALSE(makePrivate(dir.file("missing")));
}

TEST(FileSystem, InputFilesAreRefusedByTheirSizeBeforeTheyAreRead) {
    zeltest::TempDir dir;
    std::string bytes, reason;
    const std::string small = dir.file("small.reg");
    std::ofstream(small) << "REGEDIT4\r\n";
    // The file has 8 + 2 = 10 bytes, below the limit of 16.
    ASSERT_TRUE(readWholeFile(small, 16, bytes, reason)) << reason;
    EXPECT_EQ(bytes, "REGEDIT4\r\n");

    const std::string large = dir.file("large.reg");
    std::ofstream(large).close();
    // That is 1 GB against the limit of 256 MB passed below.
    std::filesystem::resize_file(large, 1u << 30);  // sparse: a read would take long
    // The device has no end to read up to, so it has to be refused for its kind, not for its size.
    const struct {
        std::string path;
        std::string reason;
    } refused[] = {
        {large, "the file is larger than 256 MB"},
        {"/dev/zero", "is not a regular file"},
        {dir.path().string(), "is a folder, not a file"},
        {dir.file("missing.reg"), "No such file or directory"},
    };
    for (const auto& c : refused) {
        // Set again for every case: a refusal fills in the reason and must leave the caller's
        // bytes as they were.
        bytes = "untouched";
        EXPECT_FALSE(readWholeFile(c.path, 256u << 20, bytes, reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(bytes, "untouched");
    }
}

}  // namespace
