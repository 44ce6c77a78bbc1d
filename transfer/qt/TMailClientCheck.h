#pragma once
// The machine's mail clients (whether Simple MAPI is installed, the clients, the default one),
// asked off the window's thread. Asking may start xdg-mime processes, which takes a few hundred
// milliseconds on a busy machine, so the program asks once, after its first window has been
// painted, and keeps the answer for its whole run; windows use the kept answer and enable their
// mail commands when it arrives.
//
// Contract
// - program(): the program-wide check (created on first use; needs a QCoreApplication, and is
//   destroyed with it). setProgram() installs another one (tests) and returns the previous one;
//   nullptr goes back to the built-in one.
// - askOnce() starts the first check unless one has been started; ask() starts another check in
//   the background (Refresh: the user may have set up a mail client meanwhile). While a check
//   runs the previous answer stays; an ask() during a check runs one more check after it.
// - answer() (installed or not) and clients() (the whole answer): none until the first check has
//   answered. answered(installed) is emitted on the object's thread once for every check, after
//   its answer is kept.
// - clientsNow() is for a window that cannot open without an answer (the Properties dialog reads
//   a session's transport by it): the kept answer at once when there is one, also while a later
//   check runs; otherwise it starts a check unless one runs, waits for it and keeps its answer
//   (answered for that check still follows through the event loop). On the object's thread only.
// - keepDefaultClient(name): the machine's default client was changed to name; the kept answer
//   shows it without asking again, and so does the answer of a check that was running meanwhile
//   (it may have read the old default).
// - The probe runs on a worker thread of the lowest priority (the programs it starts inherit it)
//   and must not touch widgets. The default probe asks the
//   mail backend that is installed when the check starts (readMailClients). A probe that throws
//   answers "not installed".
// - The destructor waits for a running probe to end (the worker never outlives the object).
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "transfer/Mail.h"

namespace zel {

class TMailClientCheck : public QObject {
    Q_OBJECT
  public:
    using Probe = std::function<TMailClients()>;

    // probe: empty = the mail layer's backend.
    explicit TMailClientCheck(Probe probe = {}, QObject* parent = nullptr);
    ~TMailClientCheck() override;

    static TMailClientCheck& program();
    static TMailClientCheck* setProgram(TMailClientCheck* check);

    void askOnce();
    void ask();
    TMailClients clientsNow();
    void keepDefaultClient(const std::string& name);

    std::optional<bool> answer() const {
        return answer_ ? std::optional<bool>(answer_->installed) : std::nullopt;
    }
    const std::optional<TMailClients>& clients() const { return answer_; }
    bool running() const { return running_; }
    // How many checks have been started.
    int asked() const { return asked_; }

  signals:
    void answered(bool installed);

  private:
    void start();
    void keep(int check, TMailClients found);
    void arrive(int check, const TMailClients& found);
    Probe probe_;
    std::optional<TMailClients> answer_;
    std::thread worker_;
    TMailClients workerFound_;  // written by the worker, read only after joining it
    bool running_ = false;
    bool again_ = false;
    int asked_ = 0;
    int kept_ = 0;  // the number of the check whose answer is kept
    // A default written while check writtenDuring_ ran, which that check's answer keeps.
    std::optional<std::string> written_;
    int writtenDuring_ = 0;
};

}  // namespace zel
