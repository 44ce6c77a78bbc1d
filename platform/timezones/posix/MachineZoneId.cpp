// POSIX systems name their zone by an IANA id: in TZ, in /etc/timezone (Debian), or as the target
// of the /etc/localtime link.
#include "platform/timezones/MachineZoneId.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zel {

namespace {

std::string afterZoneinfo(const std::string& path) {
    const std::string marker = "zoneinfo/";
    const size_t at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

}  // namespace

std::string machineZoneId() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string id(tz[0] == ':' ? tz + 1 : tz);
        if (!id.empty() && id[0] == '/') return afterZoneinfo(id);
        return id;
    }
    std::ifstream file("/etc/timezone");
    std::string id;
    if (file && std::getline(file, id) && !id.empty()) return id;
    std::error_code ec;
    const auto link = std::filesystem::read_symlink("/etc/localtime", ec);
    return ec ? std::string() : afterZoneinfo(link.generic_string());
}

}  // namespace zel
