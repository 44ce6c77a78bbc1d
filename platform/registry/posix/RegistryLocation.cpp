/*
 * Tells where the registry lives in a fixed help text, and accepts any non-empty string as a
 * location.
 */
#include "platform/registry/RegistryLocation.h"

namespace zel::reg {

const char* registryLocationHelp() {
    return "The registry is the file named by the environment variable ZEL_REGISTRY, or else\n"
           "$XDG_CONFIG_HOME/zel/registry.db (~/.config/zel/registry.db).\n";
}

bool isRegistryLocation(const std::string& location) {
    return !location.empty();
}

}  // namespace zel::reg
