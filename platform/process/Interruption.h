#pragma once
// Ctrl+C, a closed console window, a log-off or a shutdown while work that must not stop half-way
// runs.
//
// Contract
// - While an InterruptibleWork lives, such a request does not end the process: requested() turns
//   true, and the work stops at its next safe point (or finishes). POSIX: SIGINT, SIGTERM and
//   SIGHUP. Win32: every console control event; a closed console, a log-off or a shutdown (after
//   which the system ends the process within a few seconds) waits for the work to end, up to
//   four and a half seconds.
// - Outside one, the requests do what they do by default. Only one may live at a time; the
//   object belongs to the thread that made it.
namespace zel::platform {

class InterruptibleWork {
  public:
    InterruptibleWork();
    ~InterruptibleWork();
    InterruptibleWork(const InterruptibleWork&) = delete;
    InterruptibleWork& operator=(const InterruptibleWork&) = delete;
    bool requested() const;
};

}  // namespace zel::platform
