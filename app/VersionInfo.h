#pragma once
// Reading a program file's version resource into a session locator, and the version text of a
// fixed product version.
//
// Contract: ReadVersionInfo fills FileDescription (at most 127 bytes), InternalName (31) and
// ProductVersion (15) from the U.S. English / code page 1252 string table of the file's version
// resource; a value that is missing leaves its field as it was. It returns false, changing
// nothing, when the file has no readable version resource (missing, unreadable, not a PE file or
// one of our ELF executables, malformed). It never throws. Texts are cut at a character boundary.
#include <cstdint>
#include <string>

#include "store/TSessionLocator.h"

namespace zel {

bool ReadVersionInfo(const std::string& path, TSessionLocator& locator);

// The version text of a fixed product version (most significant half first): major (high 16
// bits of ms), ".", minor (low 8 bits of ms), release (high 16 bits of ls), with nothing between
// minor and release: 3.1.0 gives "3.10", 2.5.12 gives "2.512".
std::string VersionTextOf(uint32_t productVersionMS, uint32_t productVersionLS);
// The version text of a program file; empty when it has no version resource.
std::string FileVersionText(const std::string& path);

}  // namespace zel
