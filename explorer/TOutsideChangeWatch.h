#pragma once
// Tells a window when another program (a client application, `zelsession`, a second explorer)
// has changed the registry, so that it shows the change without any user action.
//
// Contract
// - check() asks the program's hive (reg::Hive::current()) for its outside-change count
//   (TStoreChangeCheck) and calls onChanged when it moved since the last look; it reads no key
//   otherwise. It runs every kIntervalMs on a timer and whenever the registry file or its
//   write-ahead log changes on disk (the watcher makes the delay short where the file system
//   reports changes; the timer keeps it under a second where it does not).
// - The first look at a hive (also after the program's hive was replaced) only takes its state.
// - Not while a modal window is open (a message box, the Properties dialog): the change is
//   reported at the first check after it closed. Never re-entered from inside onChanged.
// - A registry error makes check() report nothing; the next check tries again.
#include <QObject>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace zel {

class TStoreChangeCheck;

class TOutsideChangeWatch : public QObject {
  public:
    explicit TOutsideChangeWatch(QObject* parent);
    ~TOutsideChangeWatch() override;

    // Returns whether onChanged was called.
    bool check();
    // Takes the present state as seen (after a full read of one's own).
    void markSeen();
    void stop();

    std::function<void()> onChanged;
    static constexpr int kIntervalMs = 500;

  private:
    // The check of the program's hive, made again when the hive was replaced.
    TStoreChangeCheck* currentCheck();
    void watchFiles(const QString& file);

    std::unique_ptr<TStoreChangeCheck> check_;
    QTimer* timer_;
    QFileSystemWatcher* watcher_;
    bool running_ = false;
};

}  // namespace zel
