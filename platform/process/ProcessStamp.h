#pragma once
// Who a process is, in a form that outlives it: its id and its start time, so that a record a
// process leaves behind can be checked later without taking a new process that got the same id
// for the one that wrote it.
//
// Contract
// - currentProcessStamp(): this process. POSIX: the process id and the start time in clock ticks
//   after boot (/proc/self/stat; 0 where the system does not tell it). Win32: the process id and
//   its creation time (FILETIME).
// - processRunning(stamp): whether the process of the stamp still runs: a process of that id
//   exists, has not ended (a zombie has), and, when the stamp has a start time, started then.
//   When the system cannot tell (no right to ask), the answer is true, so that a caller never
//   removes anything of a live process on a guess.
#include <cstdint>

namespace zel::platform {

struct ProcessStamp {
    uint64_t id = 0;
    uint64_t started = 0;
};

ProcessStamp currentProcessStamp();
bool processRunning(const ProcessStamp& stamp);

}  // namespace zel::platform
