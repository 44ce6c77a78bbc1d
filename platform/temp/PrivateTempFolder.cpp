// The file layer's private folders: only this user can enter them, so files inside are safe from
// other users between the moment we write them and the moment a mail client or file manager reads
// them.
#include "platform/temp/PrivateTempFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/FileSystem.h"

namespace zel::platform {

PrivateTempFolder::PrivateTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}

PrivateTempFolder::~PrivateTempFolder() {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

const std::string& PrivateTempFolder::path() {
    if (path_.empty()) path_ = createPrivateTempFolder(prefix_);
    return path_;
}

std::string PrivateTempFolder::newSubfolder() {
    const std::string& base = path();
    for (;;) {
        std::string candidate = base + "/" + std::to_string(++counter_);
        if (createPrivateFolder(candidate)) return candidate;
    }
}

PrivateTempFolder& programTempFolder() {
    static PrivateTempFolder folder("zel");
    return folder;
}

std::string safeFileName(std::string_view name) {
    std::string out;
    for (unsigned char c : name) out.push_back(c == '/' || c < 0x20 || c == 0x7f ? '_' : char(c));
    if (out.empty() || out == "." || out == "..") out.assign(1, '_');
    return out;
}

}  // namespace zel::platform
