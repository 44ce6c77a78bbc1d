// Listing or exporting must not leave an empty registry file behind on a machine that has none.
#include "cli/RegistryAccess.h"

#include "platform/registry/RegistryLocation.h"

namespace zel::cli {

std::shared_ptr<reg::Hive> openExistingRegistry() {
    const std::string path = reg::Hive::defaultPath();
    // A location the backend cannot use at all (on Windows, no key of HKEY_CURRENT_USER) is an
    // error, not an empty registry: opening it raises the reason.
    if (reg::isRegistryLocation(path) && !reg::Hive::locationExists(path)) return nullptr;
    return reg::Hive::open(path);
}

}  // namespace zel::cli
