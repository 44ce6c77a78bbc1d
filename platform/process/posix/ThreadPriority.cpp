// Linux keeps a nice value per thread: setpriority with the thread's own id changes this thread
// only, and fork copies the calling thread's value into the child.
#include "platform/process/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zel::platform {

void lowerThisThreadPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 19);
}

}  // namespace zel::platform
