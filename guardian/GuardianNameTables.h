#pragma once
// The state tables of the Guardian name rules, one per rule, as data. Each row reads
//     {state, character classes, next state, action, permission the name scope must grant}
// and the rows of a state follow the order in which the rule lists them. NameStateMachine.h
// explains the actions; GuardianNames.h says which rule uses which table.

#include "guardian/NameStateMachine.h"

namespace zel::nametables {

using enum TStateAction;
using enum TScopeNeed;

// ---- Disk file: [\system.][$volume.]subvolume.file, each part at most 8 characters (the
// backslash and the dollar count), trailing blanks allowed.
// States 0 to 7 are shared with the subvolume table.
inline constexpr TTransition kPathStates0To7[] = {
    {0, kBackslash, 1, Count, Remote},
    {0, kDollar, 5, Count},
    {0, kAsterisk | kQuestion, 8, Count, Wildcards},
    {0, kLetter, 8, Count},
    {0, kBlank, 0, GoOn},

    {1, kAsterisk, 3, Count, AllSystems},
    {1, kLetter, 2, Count, NamedSystem},

    {2, kPeriod, 4, RestartCount},
    {2, kLetter | kDigit, 2, Count},

    {3, kPeriod, 4, RestartCount},

    {4, kDollar, 5, Count},
    {4, kAsterisk | kQuestion, 8, Count, Wildcards},
    {4, kLetter, 8, Count},

    {5, kAsterisk | kQuestion, 6, Count, Wildcards},
    {5, kLetter, 6, Count},

    {6, kPeriod, 7, RestartCount},
    {6, kAsterisk | kQuestion, 6, Count, Wildcards},
    {6, kLetter | kDigit, 6, Count},

    {7, kAsterisk | kQuestion, 8, Count, Wildcards},
    {7, kLetter, 8, Count},
};

inline constexpr TTransition kDiskFileStates8To11[] = {
    {8, kPeriod, 9, RestartCount},
    {8, kAsterisk | kQuestion, 8, Count, Wildcards},
    {8, kLetter | kDigit, 8, Count},
    {8, kBlank, 11, GoOn},

    {9, kAsterisk | kQuestion, 10, Count, Wildcards},
    {9, kLetter, 10, Count},

    {10, kAsterisk | kQuestion, 10, Count, Wildcards},
    {10, kLetter | kDigit, 10, Count},
    {10, kBlank, 11, GoOn},
    {10, kEnd, 0, Accept},

    {11, kBlank, 11, GoOn},
    {11, kEnd, 0, Accept},
};

inline constexpr auto kDiskFile = compileStateTable<12>({kPathStates0To7, kDiskFileStates8To11});

// ---- Subvolume: [\system.][$volume.]subvolume. States 0 to 7 as the disk file.
inline constexpr TTransition kSubvolumeStates8To9[] = {
    {8, kAsterisk | kQuestion, 8, Count, Wildcards},
    {8, kLetter | kDigit, 8, Count},
    {8, kBlank, 9, GoOn},
    {8, kEnd, 0, Accept},

    {9, kBlank, 9, GoOn},
    {9, kEnd, 0, Accept},
};

inline constexpr auto kSubvolume = compileStateTable<10>({kPathStates0To7, kSubvolumeStates8To9});

// ---- Process, volume and device: [\system.]$name, the dollar and the name together at most the
// length limit; or, when keywords are allowed, [\system.]NAMED or [\system.]UNNAMED.
inline constexpr TTransition kProcessRows[] = {
    {0, kBackslash, 1, Count, Remote},
    {0, kDollar, 5, Count},
    {0, kLetter, 0, Keyword},
    {0, kBlank, 0, GoOn},

    {1, kAsterisk, 3, Count, AllSystems},
    {1, kLetter, 2, Count, NamedSystem},

    {2, kPeriod, 4, RestartCount},
    {2, kLetter | kDigit, 2, Count},

    {3, kPeriod, 4, RestartCount},

    {4, kDollar, 5, CountToLimit},
    {4, kLetter, 0, Keyword},

    {5, kAsterisk | kQuestion, 6, CountToLimit, Wildcards},
    {5, kLetter, 6, CountToLimit},

    {6, kAsterisk | kQuestion, 6, CountToLimit, Wildcards},
    {6, kLetter | kDigit, 6, CountToLimit},
    {6, kBlank, 7, GoOn},
    {6, kEnd, 0, Accept},

    {7, kBlank, 7, GoOn},
    {7, kEnd, 0, Accept},
};

inline constexpr auto kProcess = compileStateTable<8>({kProcessRows});

// ---- Subdevice and subprocess: [\system.]$name[.#qualifier], the dollar and the name together at
// most the length limit, the hash and the qualifier together at most 8; trailing blanks only after
// a qualifier.
inline constexpr TTransition kDeviceRows[] = {
    {0, kBackslash, 1, Count, Remote},
    {0, kDollar, 5, Count},
    {0, kBlank, 0, GoOn},

    {1, kAsterisk, 3, Count, AllSystems},
    {1, kLetter, 2, Count, NamedSystem},

    {2, kPeriod, 4, RestartCount},
    {2, kLetter | kDigit, 2, Count},

    {3, kPeriod, 4, RestartCount},

    {4, kDollar, 5, CountToLimit},

    {5, kAsterisk | kQuestion, 6, CountToLimit, Wildcards},
    {5, kLetter, 6, CountToLimit},

    {6, kPeriod, 7, RestartCount},
    {6, kAsterisk | kQuestion, 6, CountToLimit, Wildcards},
    {6, kLetter | kDigit, 6, CountToLimit},
    {6, kEnd, 0, Accept},

    {7, kHash, 8, Count},
    {7, kEnd, 0, Accept},

    {8, kAsterisk | kQuestion, 9, Count, Wildcards},
    {8, kLetter, 9, Count},
    {8, kEnd, 0, Accept},

    {9, kAsterisk | kQuestion, 9, Count, Wildcards},
    {9, kLetter | kDigit, 9, Count},
    {9, kBlank, 10, GoOn},
    {9, kEnd, 0, Accept},

    {10, kBlank, 10, GoOn},
    {10, kEnd, 0, Accept},
};

inline constexpr auto kDevice = compileStateTable<11>({kDeviceRows});

// ---- Output file (no name scope, no wildcards): [\system.]$volume[.subvolume[.file]],
// [\system.]subvolume[.file], or a spooler location $collector.#location[.report].
inline constexpr TTransition kOutputFileRows[] = {
    {0, kBackslash, 1, Count},
    {0, kDollar, 4, Count},
    {0, kLetter, 7, Count},
    {0, kBlank, 0, GoOn},

    {1, kLetter, 2, Count},

    {2, kPeriod, 3, RestartCount},
    {2, kLetter | kDigit, 2, Count},

    {3, kDollar, 4, Count},
    {3, kLetter, 7, Count},

    {4, kLetter, 5, Count},

    {5, kPeriod, 6, RestartCount},
    {5, kLetter | kDigit, 5, Count},
    {5, kEnd, 0, Accept},

    {6, kLetter, 7, Count},
    {6, kHash, 0, Count},

    {7, kPeriod, 8, RestartCount},
    {7, kLetter | kDigit, 7, Count},
    {7, kBlank, 10, GoOn},
    {7, kEnd, 0, Accept},

    {8, kLetter, 9, Count},

    {9, kLetter | kDigit, 9, Count},
    {9, kBlank, 10, GoOn},
    {9, kEnd, 0, Accept},

    {10, kBlank, 10, GoOn},
    {10, kEnd, 0, Accept},
};

inline constexpr auto kOutputFile = compileStateTable<11>({kOutputFileRows});

}  // namespace zel::nametables
