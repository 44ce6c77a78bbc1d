// Listing or exporting must not leave an empty registry file behind on a machine that has none.
#include "cli/RegistryAccess.h"

#include <filesystem>

namespace zel::cli {

std::shared_ptr<reg::Hive> openExistingRegistry() {
    const std::string path = reg::Hive::defaultPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return nullptr;
    return reg::Hive::open(path);
}

}  // namespace zel::cli
