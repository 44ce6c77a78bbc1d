#pragma once
// How much history the program keeps, from the utility's own settings: the values
// "HistoryEntries" (the newest entries kept) and "HistoryDays" (entries younger than this many
// days are kept) of the "Window" key under the utility's own version key, in the settings
// object's integer form (decimal text). zelConfig reads them at start, zelsession before each
// command that changes sessions.
//
// Contract: a missing value, one that is not a decimal number, or a missing key or registry keeps
// that limit's default (history::HistoryRetention); values below 0 count as 0. Reading creates
// nothing. Registry errors raise reg::RegistryError.
#include <memory>

#include "platform/registry/Registry.h"
#include "store/history/HistoryRetention.h"

namespace zel {

history::HistoryRetention ReadHistoryRetention(const std::shared_ptr<reg::Hive>& hive);
// ReadHistoryRetention, handed to history::setHistoryRetention. Without a hive (no registry
// file yet) the defaults are set.
void ApplyHistorySettings(const std::shared_ptr<reg::Hive>& hive);

}  // namespace zel
