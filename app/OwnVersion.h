#pragma once
// The utility's own version resource as a locator (internal name "zelSetupDesk", its file
// description and product version), read once and kept for the program's lifetime.
// Empty fields when the program carries no version resource.
#include "app/TSessionLocator.h"

namespace zel {

const TSessionLocator& OwnVersionInfo();
// Replaces what OwnVersionInfo returns (tests, and start-up once it has read the program file).
void SetOwnVersionInfo(const TSessionLocator& locator);

}  // namespace zel
