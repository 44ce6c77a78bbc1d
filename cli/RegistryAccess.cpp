// Listing or exporting must not leave an empty registry file behind on a machine that has none.
#include "cli/RegistryAccess.h"

namespace zel::cli {

std::shared_ptr<reg::Hive> openExistingRegistry() {
    const std::string path = reg::Hive::defaultPath();
    if (!reg::Hive::locationExists(path)) return nullptr;
    return reg::Hive::open(path);
}

}  // namespace zel::cli
