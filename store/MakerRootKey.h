#pragma once
// The maker's root key: every product, version and session of the program lives below it.
//
// Contract
// - A registry path below HKEY_CURRENT_USER with a leading "\", as reg::RegKey takes it. A .reg
//   file names the same key with "HKEY_CURRENT_USER" in front (MakerRootFileKey in transfer/).
// - One object for the whole program (defined in MakerRootKey.cpp), constant-initialised, so it
//   can be read during static initialisation.

#include <string_view>

namespace zel {

extern const std::string_view kMakerRootKey;

}  // namespace zel
