// A process's creation time tells it from a later process that was given the same id.
#include "platform/process/ProcessStamp.h"

#include <windows.h>

namespace zel::platform {

namespace {

uint64_t creationTime(HANDLE process) {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

ProcessStamp currentProcessStamp() {
    return ProcessStamp{GetCurrentProcessId(), creationTime(GetCurrentProcess())};
}

bool processRunning(const ProcessStamp& stamp) {
    if (stamp.id == 0 || stamp.id > MAXDWORD) return false;
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(stamp.id));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process: ended
    bool running = true;
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) running = false;
    if (running && stamp.started != 0) {
        const uint64_t started = creationTime(process);
        if (started != 0 && started != stamp.started) running = false;
    }
    CloseHandle(process);
    return running;
}

}  // namespace zel::platform
