/*
 * Gives the calling thread the lowest non-idle priority; a failure is ignored.
 */
#include "platform/process/ThreadPriority.h"

#include <windows.h>

namespace zel::platform {

void lowerThisThreadPriority() {
    (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace zel::platform
