#pragma once
// The registry as the read-only subcommands (list, export) see it: the file at
// reg::Hive::defaultPath(), or none when that file does not exist yet (nothing is created).
#include <memory>

#include "platform/registry/Registry.h"

namespace zel::cli {

// The hive, or nullptr when the registry file does not exist. Raises reg::RegistryError when the
// file is not a hive.
std::shared_ptr<reg::Hive> openExistingRegistry();

}  // namespace zel::cli
