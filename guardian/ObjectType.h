#pragma once
// The Safeguard object type keywords, indexed from 0, and the object kinds of the name checks
// (the same numbers). -1 stands for "ALL". Both functions are pure and never raise.

#include <array>
#include <string_view>

namespace zel {

enum TObjectKind : int {
    okAll = -1,
    okUnknown = 0,
    okVolume = 1,
    okSubvolume = 2,
    okDiskFile = 3,
    okDevice = 4,
    okSubdevice = 5,
    okProcess = 6,
    okSubprocess = 7,
    okObjectType = 8,
    okSecurityAdmin = 9,
    okSysOperator = 10,
    okUser = 11,
    okAlias = 12,
    okGroup = 13,
};

inline constexpr std::array<std::string_view, 14> kObjectTypeKeywords = {
    "UNKNOWN",    "VOLUME",     "SUBVOLUME",     "DISKFILE",    "DEVICE", "SUBDEVICE", "PROCESS",
    "SUBPROCESS", "OBJECTTYPE", "SECURITYADMIN", "SYSOPERATOR", "USER",   "ALIAS",     "GROUP",
};

// Keyword lookup without regard to case: "DISCFILE" gives 3, "ALL" gives -1, a full keyword its
// index, a prefix of exactly one keyword that index (a prefix of "UNKNOWN" does not count), an
// ambiguous prefix or anything else 0.
int objectTypeFromName(std::string_view text);

// -1 gives "ALL", 0 to 13 the keyword, anything else the empty text.
std::string_view objectTypeName(int index);

}  // namespace zel
