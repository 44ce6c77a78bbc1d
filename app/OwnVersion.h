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
// The identity the build writes into the utility's version resource (internal name, file
// description, product version), without reading any file. zelsession carries no version
// resource (start-up would take a program beside the utility that carries one for a client of
// its own product) and sets this as its own at start, so that both programs read the utility's
// settings under the same version key.
TSessionLocator BuiltVersionInfo();
// Replaces what OwnVersionInfo returns (tests, and start-up once it has read the program file).
void SetOwnVersionInfo(const TSessionLocator& locator);

// OwnVersionInfo().versionKeyPath(): "\Software\Veltrane Systems Inc.\SetupDesk\" + version key;
// empty without a version resource.
std::string OwnVersionKeyPath();
// ReadCurrentSession of the own locator.
std::string OwnCurrentSession(std::shared_ptr<reg::Hive> hive = reg::Hive::current());

}  // namespace zel
