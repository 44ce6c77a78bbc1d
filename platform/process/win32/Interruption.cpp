// A console control handler runs on a thread of its own. For Ctrl+C and Ctrl+Break it only says
// that a stop was asked; for a closed console, a log-off or a shutdown the process ends when the
// handler returns, so it waits for the work to end first.
#include "platform/process/Interruption.h"

#include <windows.h>

#include <atomic>

namespace zel::platform {

namespace {

std::atomic<bool> gRequested{false};
HANDLE gDone = nullptr;  // set when the work has ended

BOOL WINAPI onControl(DWORD event) {
    gRequested = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(gDone, 4500);
    return TRUE;
}

}  // namespace

InterruptibleWork::InterruptibleWork() {
    gRequested = false;
    if (!gDone) gDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(gDone);
    SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptibleWork::~InterruptibleWork() {
    SetEvent(gDone);
    SetConsoleCtrlHandler(onControl, FALSE);
}

bool InterruptibleWork::requested() const {
    return gRequested;
}

}  // namespace zel::platform
