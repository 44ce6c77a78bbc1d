// The signals are caught only for the life of the work, so that Ctrl+C at a question still ends
// the program as usual.
#include "platform/process/Interruption.h"

#include <csignal>

namespace zel::platform {

namespace {

volatile std::sig_atomic_t gRequested = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];

void onSignal(int) {
    gRequested = 1;
}

}  // namespace

InterruptibleWork::InterruptibleWork() {
    gRequested = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
}

InterruptibleWork::~InterruptibleWork() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

bool InterruptibleWork::requested() const {
    return gRequested != 0;
}

}  // namespace zel::platform
