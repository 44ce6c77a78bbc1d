#pragma once
// The rules by which text that names an object on a NonStop host is checked: systems, disk
// volumes, subvolumes and files, processes and subprocesses, devices and subdevices, spooler
// output files, and the names and numbers of users, aliases and groups.
//
// Every check takes the text as it stands (UTF-8 bytes; only ASCII letters and digits count as
// such), answers valid or not, never changes the text, keeps no state and never raises. The
// object-name rules are the state tables of GuardianNameTables.h.

#include <string_view>

#include "guardian/NameScope.h"
#include "guardian/ObjectType.h"

namespace zel {

// \NAME (a letter and up to 6 letters or digits) or, with stars allowed, \*; blanks may surround
// it. Any text that stops early is valid: the empty text, blanks only and a lone backslash.
bool isValidSystemName(std::string_view text, bool starsAllowed);

// Dispatches by object kind: 1 volume and 4 device: isValidProcessName without keywords, limit 8;
// 2 subvolume: isValidSubvolumeName; 3 disk file: isValidFileName; 5 subdevice: isValidDeviceName,
// limit 8; 6 process: isValidProcessName with keywords, limit 6; 7 subprocess: isValidDeviceName,
// limit 6. Every other kind (0, 8 and above, negative) is not valid.
bool isValidGuardianName(int objectKind, std::string_view text, tONameType scope);

// [\system.]$name, the dollar and the name together at most lengthLimit characters; or, when
// keywordsAllowed, [\system.]NAMED or [\system.]UNNAMED.
bool isValidProcessName(std::string_view text, tONameType scope, bool keywordsAllowed,
                        int lengthLimit);

// [\system.]$name[.#qualifier], the dollar and the name at most lengthLimit characters.
bool isValidDeviceName(std::string_view text, tONameType scope, int lengthLimit);

// [\system.][$volume.]subvolume
bool isValidSubvolumeName(std::string_view text, tONameType scope);

// [\system.][$volume.]subvolume.file
bool isValidFileName(std::string_view text, tONameType scope);

// [\system.]$volume[.subvolume[.file]], [\system.]subvolume[.file] or $collector.#location[.report]
bool isValidOutputFileName(std::string_view text);

// Without leading and trailing blanks: 1 to 32 characters, each a letter, a digit or one of
// ". - _ * ?".
bool isValidUserName(std::string_view text);

// A number of the standard text-to-integer conversion (TextToInt.h) from 0 to 65535.
bool isValidIdNumber(std::string_view text);

}  // namespace zel
