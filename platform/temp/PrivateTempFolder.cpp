// The file layer's private folders: only this user can enter them, so files inside are safe from
// other users between the moment we write them and the moment a mail client or file manager reads
// them.
#include "platform/temp/PrivateTempFolder.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/fs/FileSystem.h"
#include "platform/process/ProcessStamp.h"

namespace zel::platform {

// Makes temporary folders that live as long as their object, and clears away those left behind by
// ended processes. The first call of path() creates the folder and writes the owner record;
// newSubfolder() goes through path(), so it needs no earlier call. A later run of
// removeOrphanedTempFolders reads such records to decide what may go. Both sides share the name
// pattern and the record format, so these must change together.
PrivateTempFolder::PrivateTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}

PrivateTempFolder::~PrivateTempFolder() {
    // path_ is empty when path() was never called or failed, and then there is nothing to delete.
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(pathOfText(path_), ec);
    }
}

namespace {

constexpr const char* kProgramPrefix = "zel";
constexpr size_t kMostOwnerBytes = 64;

std::string ownerRecord(const ProcessStamp& stamp) {
    return std::to_string(stamp.id) + " " + std::to_string(stamp.started) + "\n";
}

std::optional<ProcessStamp> readOwnerRecord(const std::string& folder) {
    std::string bytes, reason;
    if (!readWholeFile(folder + "/" + kOwnerFile, kMostOwnerBytes, bytes, reason))
        return std::nullopt;
    std::istringstream in(bytes);
    ProcessStamp stamp;
    if (!(in >> stamp.id >> stamp.started)) return std::nullopt;
    return stamp;
}

}  // namespace

const std::string& PrivateTempFolder::path() {
    if (path_.empty()) {
        std::string made = createPrivateTempFolder(prefix_);
        try {
            replaceFile(made + "/" + kOwnerFile, ownerRecord(currentProcessStamp()),
                        FileAccess::privateFile);
        } catch (...) {
            // path_ is still empty here, so the destructor would miss this folder, and the orphan
            // scan would keep it for want of an owner record.
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
            throw;
        }
        path_ = std::move(made);
    }
    return path_;
}

std::string PrivateTempFolder::newSubfolder() {
    const std::string& base = path();
    for (;;) {
        // Numbers start at 1 and are not reused by this object; a name that createPrivateFolder
        // answers with false is passed over.
        std::string candidate = base + "/" + std::to_string(++counter_);
        if (createPrivateFolder(candidate)) return candidate;
    }
}

PrivateTempFolder& programTempFolder() {
    static PrivateTempFolder folder(kProgramPrefix);
    return folder;
}

void removeOrphanedTempFolders(std::string_view prefix) {
    const std::string base = systemTempFolder();
    if (base.empty() || prefix.empty()) return;
    const std::string start = std::string(prefix) + "-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pathOfText(base), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = textOfPath(it->path().filename());
        // createPrivateTempFolder's names: the prefix, "-" and six characters.
        if (name.size() != start.size() + 6 || name.compare(0, start.size(), start) != 0)
            continue;
        const std::string folder = textOfPath(it->path());
        if (!isOwnFolder(folder)) continue;
        const std::optional<ProcessStamp> owner = readOwnerRecord(folder);
        if (!owner || processRunning(*owner)) continue;
        // Separate from ec, which ends the loop: one folder that cannot be removed must not stop
        // the scan.
        std::error_code removeError;
        std::filesystem::remove_all(folder, removeError);  // what cannot go stays
    }
}

void removeOrphanedProgramTempFolders() {
    removeOrphanedTempFolders(kProgramPrefix);
}

std::string safeFileName(std::string_view name) {
    std::string out;
    // c is unsigned so that UTF-8 bytes from 0x80 up do not count as below 0x20; "a/b" becomes
    // "a_b".
    for (unsigned char c : name) out.push_back(c == '/' || c < 0x20 || c == 0x7f ? '_' : char(c));
    if (out.empty() || out == "." || out == "..") out.assign(1, '_');
    return out;
}

}  // namespace zel::platform
