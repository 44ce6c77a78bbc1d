/*
 * Supplies the help text on registry locations, which must agree with what Hive::defaultPath and
 * Hive::open accept.
 */
#include "platform/registry/RegistryLocation.h"

namespace zel::reg {

const char* registryLocationHelp() {
    return "The registry is the Windows registry of the current user (HKEY_CURRENT_USER), or\n"
           "the key below it that the environment variable ZEL_REGISTRY names\n"
           "(\"HKEY_CURRENT_USER\\Some\\Key\", which then stands for HKEY_CURRENT_USER).\n";
}

}  // namespace zel::reg
