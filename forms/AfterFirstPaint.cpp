// Qt paints a widget window while it handles the window's expose event (the backing store is
// synced and flushed there), so a call queued from a filter that sees that event runs once the
// first picture has been handed to the window system. Watching paint events of the widget itself
// would not do: a window whose children cover it wholly gets none.
#include "forms/AfterFirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace zel {

namespace {

class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(QWidget* window, std::function<void()> work)
        : QObject(window), window_(window), work_(std::move(work)) {
        window->installEventFilter(this);
        watchHandle();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show ||
                                   event->type() == QEvent::WinIdChange))
            watchHandle();
        if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed())
            finish();
        return false;
    }

  private:
    void watchHandle() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == handle_) return;
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        handle_->installEventFilter(this);
    }
    void finish() {
        window_->removeEventFilter(this);
        if (handle_) handle_->removeEventFilter(this);
        // Queued: the expose event is painted after this filter returns.
        QTimer::singleShot(0, window_, [work = std::move(work_)] { work(); });
        deleteLater();
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    std::function<void()> work_;
};

}  // namespace

void CallAfterFirstPaint(QWidget* window, std::function<void()> work) {
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (handle && handle->isExposed()) {
        QTimer::singleShot(0, top, std::move(work));
        return;
    }
    new FirstPaintWatch(top, std::move(work));
}

}  // namespace zel
