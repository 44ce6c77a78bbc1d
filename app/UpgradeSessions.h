#pragma once
// Carrying the sessions of the previous installed version of a product over to a new version.
//
// Contract: when the locator's product key exists and has no key for the locator's version key
// yet, the version keys of the product (subkey names with exactly two ".") are ordered as text
// without regard to case, and the one just before the new version is the previous version. For the
// utility itself (InternalName "zelSetupDesk") the copy happens silently; for any other product
// the user is asked through uiServices() (caption "Upgrade Question", Yes/No). On yes the whole
// previous version key (values and subkeys at every depth) is copied to the new version key in one
// transaction, leaving the previous key as it was; on no nothing changes. Missing keys, empty
// fields or no earlier version do nothing. A failed copy raises reg::RegistryError. The signature
// is the settings object's upgrade hook (SetUpgradeSessionsHook), which start-up installs.
#include <memory>

#include "store/TSessionLocator.h"
#include "platform/registry/Registry.h"

namespace zel {

void UpgradeSessions(const TSessionLocator& locator,
                     const std::shared_ptr<reg::Hive>& hive = reg::Hive::current());

}  // namespace zel
