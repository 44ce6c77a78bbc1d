// One worker thread per check, joined before the next one starts: checks are rare (start-up and
// Refresh), so a pool would buy nothing. The answer travels back as a queued call, so that the
// windows only ever see it on their own thread. A dialog that cannot wait for that call joins
// the worker and keeps the answer itself; the checks are numbered so that the queued call that
// follows does not keep the same answer again over a newer one.
#include "transfer/qt/TMailClientCheck.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include "platform/process/ThreadPriority.h"

namespace zel {

namespace {

TMailClientCheck* g_installed = nullptr;
QPointer<TMailClientCheck> g_builtIn;

}  // namespace

TMailClientCheck::TMailClientCheck(Probe probe, QObject* parent)
    : QObject(parent), probe_(std::move(probe)) {}

TMailClientCheck::~TMailClientCheck() {
    if (worker_.joinable()) worker_.join();
    if (g_installed == this) g_installed = nullptr;
}

TMailClientCheck& TMailClientCheck::program() {
    if (g_installed) return *g_installed;
    if (!g_builtIn) g_builtIn = new TMailClientCheck({}, QCoreApplication::instance());
    return *g_builtIn;
}

TMailClientCheck* TMailClientCheck::setProgram(TMailClientCheck* check) {
    TMailClientCheck* previous = g_installed;
    g_installed = check;
    return previous;
}

void TMailClientCheck::askOnce() {
    if (asked_ == 0) start();
}

void TMailClientCheck::ask() {
    if (running_) {
        again_ = true;
        return;
    }
    start();
}

TMailClients TMailClientCheck::clientsNow() {
    Q_ASSERT(QThread::currentThread() == thread());
    if (answer_) return *answer_;
    if (!running_) start();
    worker_.join();
    keep(asked_, workerFound_);
    return *answer_;
}

void TMailClientCheck::keepDefaultClient(const std::string& name) {
    if (answer_) answer_->defaultClient = name;
    if (running_) {
        written_ = name;
        writtenDuring_ = asked_;
    }
}

void TMailClientCheck::start() {
    if (worker_.joinable()) worker_.join();  // it has posted its answer already
    Probe probe = probe_;
    if (!probe) {
        // The backend is chosen here, on the object's thread, so that the worker never races
        // the mail layer's lazy set-up.
        mapi::IMapiBackend* backend = &mapiLoader().backend();
        probe = [backend] { return readMailClients(*backend); };
    }
    running_ = true;
    const int check = ++asked_;
    worker_ = std::thread([this, check, probe = std::move(probe)] {
        // The check, and the programs it starts, give way to the windows.
        platform::lowerThisThreadPriority();
        TMailClients found;
        try {
            found = probe();
        } catch (...) {
            found = TMailClients{};
        }
        workerFound_ = found;
        QMetaObject::invokeMethod(
            this, [this, check, found = std::move(found)] { arrive(check, found); },
            Qt::QueuedConnection);
    });
}

void TMailClientCheck::keep(int check, TMailClients found) {
    if (written_) {
        if (check <= writtenDuring_ && found.installed) found.defaultClient = *written_;
        if (check >= writtenDuring_) written_.reset();
    }
    answer_ = std::move(found);
    kept_ = check;
    running_ = false;
    if (again_) {
        again_ = false;
        start();
    }
}

void TMailClientCheck::arrive(int check, const TMailClients& found) {
    if (check > kept_) keep(check, found);
    emit answered(found.installed);
}

}  // namespace zel
