/*
 * Sets the keyboard focus attribute on a window at once, then again through an event filter at
 * each Show or WindowActivate, so the mark returns after Qt clears it.
 */
#include "forms/FocusFrames.h"

#include <QEvent>
#include <QWidget>

namespace zel {

namespace {

class FocusFrameKeeper final : public QObject {
  public:
    explicit FocusFrameKeeper(QWidget* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
            window_->setAttribute(Qt::WA_KeyboardFocusChange);
        // False lets the window still handle the event itself.
        return false;
    }

  private:
    QWidget* window_;
};

}  // namespace

void ShowFocusFrames(QWidget* window) {
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    window->installEventFilter(new FocusFrameKeeper(window));
}

}  // namespace zel
