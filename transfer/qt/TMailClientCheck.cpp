// One worker thread per check, joined before the next one starts: checks are rare (start-up and
// Refresh), so a pool would buy nothing. The answer travels back as a queued call, so that the
// windows only ever see it on their own thread.
#include "transfer/qt/TMailClientCheck.h"

#include <QCoreApplication>
#include <QPointer>

#include "transfer/Mail.h"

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

void TMailClientCheck::start() {
    if (worker_.joinable()) worker_.join();  // it has posted its answer already
    Probe probe = probe_;
    if (!probe) {
        // The backend is chosen here, on the object's thread, so that the worker never races
        // the mail layer's lazy set-up.
        mapi::IMapiBackend* backend = &mapiLoader().backend();
        probe = [backend] { return backend->mapiInstalled(); };
    }
    running_ = true;
    ++asked_;
    worker_ = std::thread([this, probe = std::move(probe)] {
        bool installed = false;
        try {
            installed = probe();
        } catch (...) {
            installed = false;
        }
        QMetaObject::invokeMethod(
            this, [this, installed] { arrive(installed); }, Qt::QueuedConnection);
    });
}

void TMailClientCheck::arrive(bool installed) {
    running_ = false;
    answer_ = installed;
    if (again_) {
        again_ = false;
        start();
    }
    emit answered(installed);
}

}  // namespace zel
