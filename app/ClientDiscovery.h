#pragma once
// Finding the maker's client applications beside the utility, and asking the registry whether
// what a locator names exists.
//
// Contract
// - DiscoverClients lists the folder of the running program in the order the system's listing
//   returns its entries and gives one zero-filled locator per client, filled by ReadVersionInfo:
//   a client is a regular file, other than the running program, whose version resource has an
//   InternalName that, trimmed, begins with "ZEL" in any case. Unreadable or malformed files and
//   files of other makers are skipped silently. Nothing raises.
// - LocatorKeyPath: the maker's root key, then the product key when InternalName is set, the
//   version key when ProductVersion is set too, and "Sessions" when SessionName is set as well
//   (the session's own key is never part of it).
// - CheckLocators sets Found to 1 when that key exists, else 0; it never creates anything.
// - EnsureLocators runs UpgradeSessions for each locator that names a version, then creates the
//   locator's key and sets Found to 1 (an existing 1 is never cleared). A key that cannot be
//   created leaves Found as it was, silently; a failed upgrade copy raises reg::RegistryError.
// Both work on reg::Hive::current().
#include <span>
#include <string>
#include <vector>

#include "store/TSessionLocator.h"

namespace zel {

std::vector<TSessionLocator> DiscoverClients();
// The same over any folder, skipping the file runningProgram (tests, benchmarks).
std::vector<TSessionLocator> DiscoverClientsIn(const std::string& folder,
                                               const std::string& runningProgram);

std::string LocatorKeyPath(const TSessionLocator& locator);
void CheckLocators(std::span<TSessionLocator> locators);
void EnsureLocators(std::span<TSessionLocator> locators);

}  // namespace zel
