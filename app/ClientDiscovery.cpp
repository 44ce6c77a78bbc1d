// Discovery reads each candidate's version resource once (the reader takes only the headers and
// the resource it needs), so a folder of a few thousand files is listed in milliseconds. The
// running program is recognised by its canonical path: file names on this system are case
// sensitive, so a differently cased name is a different file.
#include "app/ClientDiscovery.h"

#include <filesystem>
#include <system_error>

#include "app/AppPaths.h"
#include "app/UpgradeSessions.h"
#include "app/VersionInfo.h"
#include "platform/text/AsciiText.h"
#include "platform/registry/Registry.h"

namespace zel {

namespace {

std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

bool isMakersName(const std::string& internalName) {
    return StartsWithTextAscii(trimLeft(internalName), "ZEL");
}

}  // namespace

std::vector<TSessionLocator> DiscoverClientsIn(const std::string& folder,
                                               const std::string& runningProgram) {
    std::vector<TSessionLocator> clients;
    const std::string self = runningProgram.empty() ? std::string() : canonical(runningProgram);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        const std::string path = it->path().string();
        if (!self.empty() && canonical(path) == self) continue;
        TSessionLocator loc;
        if (!ReadVersionInfo(path, loc)) continue;
        if (!isMakersName(loc.internalName())) continue;
        clients.push_back(loc);
    }
    return clients;
}

std::vector<TSessionLocator> DiscoverClients() {
    return DiscoverClientsIn(ProgramDirectory(), ProgramFile());
}

std::string LocatorKeyPath(const TSessionLocator& loc) {
    std::string path(kMakerRootKey);
    if (!loc.InternalName[0]) return path;
    path = reg::joinPath(path, loc.productKey());
    if (!loc.ProductVersion[0]) return path;
    path = reg::joinPath(path, loc.versionKey());
    if (loc.SessionName[0]) path = reg::joinPath(path, "Sessions");
    return path;
}

void CheckLocators(std::span<TSessionLocator> locators) {
    auto hive = reg::Hive::current();
    for (auto& loc : locators) loc.Found = hive->keyExists(LocatorKeyPath(loc)) ? 1 : 0;
}

void EnsureLocators(std::span<TSessionLocator> locators) {
    auto hive = reg::Hive::current();
    for (auto& loc : locators) {
        if (loc.InternalName[0] && loc.ProductVersion[0]) UpgradeSessions(loc, hive);
        try {
            reg::RegKey::create(hive, LocatorKeyPath(loc));
            loc.Found = 1;
        } catch (const reg::RegistryError&) {
            // The key cannot be created: Found stays as it was, as for a key that is missing.
        }
    }
}

}  // namespace zel
