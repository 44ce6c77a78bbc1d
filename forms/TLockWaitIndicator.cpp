// The observer is called from inside the registry's busy handler, with the write in the middle of
// its statement; nothing here may run the event loop (a timer could read the registry on the
// same connection), so the cursor is set directly and windows repaint what they change.
#include "forms/TLockWaitIndicator.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace zel {

namespace {

TLockWaitIndicator* installed = nullptr;

}  // namespace

TLockWaitIndicator::TLockWaitIndicator(QObject* parent) : QObject(parent) {
    previousInstance_ = installed;
    installed = this;
    previous_ = reg::Hive::setLockWaitObserver([this](bool waiting) { observe(waiting); });
}

TLockWaitIndicator::~TLockWaitIndicator() {
    reg::Hive::setLockWaitObserver(std::move(previous_));
    installed = previousInstance_;
    if (waiting_) QGuiApplication::restoreOverrideCursor();
}

TLockWaitIndicator* TLockWaitIndicator::instance() {
    return installed;
}

void TLockWaitIndicator::observe(bool waiting) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    if (waiting == waiting_) return;
    waiting_ = waiting;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    emit waitingChanged(waiting);
}

}  // namespace zel
