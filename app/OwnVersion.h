#pragma once
// The utility's own version resource as a locator (internal name "zelSetupDesk", its file
// description and product version), read once and kept for the program's lifetime.
// Empty fields when the program carries no version resource.
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "store/TSessionLocator.h"

namespace zel {

const TSessionLocator& OwnVersionInfo();
// Replaces what OwnVersionInfo returns (tests, and start-up once it has read the program file).
void SetOwnVersionInfo(const TSessionLocator& locator);

// OwnVersionInfo().versionKeyPath(): "\Software\Veltrane Systems Inc.\SetupDesk\" + version key;
// empty without a version resource.
std::string OwnVersionKeyPath();
// ReadCurrentSession of the own locator.
std::string OwnCurrentSession(std::shared_ptr<reg::Hive> hive = reg::Hive::current());

}  // namespace zel
