#pragma once
// Shows in every window of the program that a registry change waits for another program's lock
// (the registry's lock-wait observer, platform/registry/Registry.h): while it waits, the
// application's cursor is the busy cursor, and windows that say more (the explorer's status bar)
// follow waitingChanged.
//
// Contract
// - An object installs itself as the registry's lock-wait observer for its lifetime and puts the
//   previous observer back when it dies; instance() is the installed one (nullptr when none).
//   The program makes one at start-up; tests make their own.
// - Only waits of the GUI thread show (a read on a worker thread never blocks a window).
// - waiting() is true from the start of a wait to its end, also when the change then fails
//   after the busy timeout; the busy cursor is set at the start and taken back at the end.
//   waitingChanged(waiting) is emitted at both moments, while the write itself is still running:
//   receivers must not use the registry, and what they draw must be drawn at once (repaint).
#include <QObject>

#include "platform/registry/Registry.h"

namespace zel {

class TLockWaitIndicator : public QObject {
    Q_OBJECT
  public:
    explicit TLockWaitIndicator(QObject* parent = nullptr);
    ~TLockWaitIndicator() override;

    static TLockWaitIndicator* instance();
    bool waiting() const { return waiting_; }

  signals:
    void waitingChanged(bool waiting);

  private:
    void observe(bool waiting);

    bool waiting_ = false;
    reg::Hive::LockWaitObserver previous_;
    TLockWaitIndicator* previousInstance_ = nullptr;
};

}  // namespace zel
