#pragma once
// Files as the core needs them: whole-file replacement that a crash cannot leave half-written,
// private temporary files and folders, and the write test of a folder. The core calls these
// instead of the operating system, so another backend (Win32) can be put beside the POSIX one.
//
// Contract (every backend)
// - Paths are UTF-8 text. Nothing here follows a symbolic link except where a function says so.
// - Failures raise FileError with a message for people that names the path (never file data).
// - "Private" means: only the user who runs the program can read or write it (POSIX 0600 for a
//   file, 0700 for a folder; Win32 a protected access list that grants the owner alone every
//   right).
// - Win32: paths may use "\" or "/"; the temporary file of replaceFile is hidden and renamed with
//   MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); a replacement that is still
//   writing keeps its temporary file open without sharing, which is how removeStaleReplaceFiles
//   leaves it alone. FileAccess::shared gives the new file the access list of the file it
//   replaces, or for a new file the entries it inherits from its folder.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zel::platform {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class FileAccess {
    // The permissions of the file it replaces; for a new file, what a new file gets by default.
    shared,
    // Private, also when it replaces an older file of wider permissions (the file may hold a
    // password).
    privateFile,
};

// The std::filesystem path of UTF-8 text, and the UTF-8 text of a path. A path made from a plain
// std::string is read in the ANSI code page on Win32, which loses every letter outside it.
inline std::filesystem::path pathOfText(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string textOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Replaces the file at path with bytes, or creates it, so that a reader or a crash sees either
// the old file or the whole new one: the bytes go to a private temporary file beside the target
// (the hidden name "." + file name + "." + six characters), are forced to disk, and the temporary
// file is renamed over the target. A symbolic link at path is followed (the link stays, the file
// it names is replaced). A partial temporary file that an earlier, killed replacement of the same
// target left behind is removed first. On failure the target is unchanged and no temporary file
// is left; FileError "Cannot create file PATH" when no file can be made there (a folder, a pipe,
// a device or anything else that is not a regular file of that name; a missing or read-only
// folder), "Cannot write file PATH" when writing or syncing fails.
void replaceFile(const std::string& path, std::string_view bytes, FileAccess access);

// Writes bytes to what path names, as a program's output file: a pipe (FIFO) or a character
// device (a terminal, POSIX /dev/null, Win32 NUL) is written into as a stream, in order, and stays
// what it was (opening a pipe waits for a program that reads it); anything else goes to
// replaceFile, so a regular file is replaced when complete and any other node is refused. Raises
// FileError as replaceFile does, and "Cannot write file PATH" when the stream cannot be opened or
// refuses the bytes (a full device, a pipe whose reader has gone); a stream may then have taken
// part of them.
void writeFileOrStream(const std::string& path, std::string_view bytes, FileAccess access);

// The hidden temporary names replaceFile uses beside path that an interrupted replacement left
// (owned by this user, regular files, exactly six characters after the last "."); removes them.
// Nothing is raised: a name that cannot be removed is left alone.
void removeStaleReplaceFiles(const std::string& path);

// Reads the whole file at path into bytes, refusing (false, with reason set to a short text for
// people) a folder, a device (anything but a regular file or a pipe), a regular file larger than
// maxBytes by its size before anything is read, and a pipe as soon as more than maxBytes came.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& reason);

// The system's folder for temporary files ($TMPDIR when it is set, else /tmp on POSIX; GetTempPathW on Win32); the empty
// text when that is not a folder.
std::string systemTempFolder();

// Creates a new, empty private file named prefix + six unique characters in folder and returns
// its full path; the caller removes it. Raises FileError "Cannot create temporary file in FOLDER".
std::string createPrivateTempFile(const std::string& folder, std::string_view prefix);

// Creates a new, empty private folder named prefix + "-" + six unique characters in the system's
// temporary folder and returns its full path. Raises FileError "Cannot create temporary folder in
// FOLDER".
std::string createPrivateTempFolder(std::string_view prefix);

// Creates the private folder path (its parent must exist); false when something of that name
// already exists. Raises FileError when it cannot be created for another reason.
bool createPrivateFolder(const std::string& path);

// True when path is a folder of this user's own (not a symbolic link or junction to one):
// POSIX, owned by the user the program runs as; Win32, any folder (the temporary folder is the
// user's own there).
bool isOwnFolder(const std::string& path);

// True when a new file can be created (and removed again) in folder. The probe is created
// exclusively, so an existing file or link under the probe's name fails the test instead of being
// opened or truncated.
bool canCreateFileIn(const std::string& folder);

// Takes the rights of other users off an existing file (group and others lose every right; the
// owner's rights stay). False when the file does not exist or its permissions cannot be changed.
bool makePrivate(const std::string& path);

// The value of an environment variable; the empty text when it is not set.
std::string environmentVariable(const char* name);
// Sets an environment variable of this process (and of the programs it starts); the empty text
// removes it.
void setEnvironmentVariable(const char* name, const std::string& value);

// True when this process's standard error is a terminal a person watches (POSIX: a tty; Win32: a
// console), false when it goes to a file or a pipe.
bool standardErrorIsTerminal();

}  // namespace zel::platform
