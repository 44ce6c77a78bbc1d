#pragma once
// Background work that must not take the processor from the windows.
//
// Contract: lowerThisThreadPriority() gives the calling thread the lowest everyday priority
// (Linux: nice 19 for this thread alone, which the programs it starts inherit; Win32:
// THREAD_PRIORITY_LOWEST). It never raises; a system that refuses leaves the priority as it was.

namespace zel::platform {

void lowerThisThreadPriority();

}  // namespace zel::platform
