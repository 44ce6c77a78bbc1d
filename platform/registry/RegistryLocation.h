#pragma once
// Where the registry lies, as the command-line tools tell the user, for each backend.
#include <string>

namespace zel::reg {

// Lines (each ending in "\n", at most 80 columns) saying what the registry is and how the
// environment variable ZEL_REGISTRY chooses another one: POSIX, the hive file; Win32, the
// registry of the current user (HKEY_CURRENT_USER) or a key below it.
const char* registryLocationHelp();

// Whether Hive::open can use location at all. POSIX: every file name (a missing file is an empty
// registry not made yet). Win32: "HKEY_CURRENT_USER" and the keys below it; a file name or
// another root is none.
bool isRegistryLocation(const std::string& location);

}  // namespace zel::reg
