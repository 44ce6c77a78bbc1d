// mkdtemp gives a folder only this user can enter; files inside it are safe from other users
// between the moment we write them and the moment a mail client or file manager reads them.
#include "platform/temp/PrivateTempFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zel::platform {

PrivateTempFolder::PrivateTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}

PrivateTempFolder::~PrivateTempFolder() {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

const std::string& PrivateTempFolder::path() {
    if (path_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::string pattern = base + "/" + prefix_ + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!::mkdtemp(buffer.data()))
            throw std::runtime_error("Cannot create temporary folder in " + base);
        path_ = buffer.data();
    }
    return path_;
}

std::string PrivateTempFolder::newSubfolder() {
    const std::string& base = path();
    for (;;) {
        std::string candidate = base + "/" + std::to_string(++counter_);
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST)
            throw std::runtime_error("Cannot create temporary folder " + candidate);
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
