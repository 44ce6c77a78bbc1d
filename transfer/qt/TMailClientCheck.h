#pragma once
// Whether a mail client is installed (Simple MAPI in the mail layer's terms), asked off the
// window's thread. Asking starts xdg-mime processes, which takes a few hundred milliseconds on a
// busy machine, so the program asks once when it starts and keeps the answer for its whole run;
// windows use the kept answer and enable their mail commands when it arrives.
//
// Contract
// - program(): the program-wide check (created on first use; needs a QCoreApplication, and is
//   destroyed with it). setProgram() installs another one (tests) and returns the previous one;
//   nullptr goes back to the built-in one.
// - askOnce() starts the first check unless one has been started; ask() starts another check in
//   the background (Refresh: the user may have set up a mail client meanwhile). While a check
//   runs the previous answer stays; an ask() during a check runs one more check after it.
// - answer(): none until the first check has answered. answered(installed) is emitted on the
//   object's thread for every answer that arrives.
// - The probe runs on a worker thread and must not touch widgets. The default probe asks the
//   mail backend that is installed when the check starts. A probe that throws answers false.
// - The destructor waits for a running probe to end (the worker never outlives the object).
#include <QObject>
#include <functional>
#include <optional>
#include <thread>

namespace zel {

class TMailClientCheck : public QObject {
    Q_OBJECT
  public:
    using Probe = std::function<bool()>;

    // probe: empty = the mail layer's backend.
    explicit TMailClientCheck(Probe probe = {}, QObject* parent = nullptr);
    ~TMailClientCheck() override;

    static TMailClientCheck& program();
    static TMailClientCheck* setProgram(TMailClientCheck* check);

    void askOnce();
    void ask();
    std::optional<bool> answer() const { return answer_; }
    bool running() const { return running_; }
    // How many checks have been started.
    int asked() const { return asked_; }

  signals:
    void answered(bool installed);

  private:
    void start();
    void arrive(bool installed);
    Probe probe_;
    std::optional<bool> answer_;
    std::thread worker_;
    bool running_ = false;
    bool again_ = false;
    int asked_ = 0;
};

}  // namespace zel
