// Qt shows a selection in the inactive colours only when the whole window is inactive; inside an
// active window every view would look the same. The focus is followed through the application's
// focusChanged signal, which also reports the focus leaving the window.
#include "explorer/TPaneFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace zel {

namespace {

// Used for the pen and for its inset, which must agree for the stroke to fit.
constexpr int kFrameWidth = 2;

// A frame around the focused pane, drawn above its neighbours.
class FocusFrame : public QWidget {
  public:
    explicit FocusFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("paneFocusFrame"));
        // The frame covers the whole pane, so mouse events have to pass through it and its
        // background must stay unpainted, or the pane could be neither clicked nor seen.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on the outline it draws. Moving the rectangle in by half the width, 1
        // pixel here, keeps the full stroke inside the widget instead of clipping its outer half.
        p.drawRect(QRectF(rect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0,
                                           -kFrameWidth / 2.0, -kFrameWidth / 2.0));
    }
};

}  // namespace

// The window's palette is copied before any pane is recoloured; both selection colours are worked
// out from that copy, so repeated focus changes do not build on each other.
TPaneFocus::TPaneFocus(QWidget* window, const QList<QWidget*>& panes)
    : QObject(window), window_(window), frame_(new FocusFrame(window)), base_(window->palette()) {
    for (QWidget* pane : panes) {
        panes_ << pane;
        // The frame follows the pane when the pane or anything around it moves or resizes.
        for (QWidget* w = pane; w && w != window; w = w->parentWidget())
            w->installEventFilter(this);
        apply(pane, false);
    }
    connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
    // Focus may already be in a pane, and no signal would report that.
    follow();
}

// The unfocused selection is the button colour at 100/112 of its brightness, so a value of 240
// becomes about 214.
QColor TPaneFocus::selectionColour(bool focused) const {
    return focused ? base_.color(QPalette::Active, QPalette::Highlight)
                   : base_.color(QPalette::Active, QPalette::Button).darker(112);
}

QColor TPaneFocus::selectionTextColour(bool focused) const {
    return focused ? base_.color(QPalette::Active, QPalette::HighlightedText)
                   : base_.color(QPalette::Active, QPalette::ButtonText);
}

// The pane may be an item view itself or only contain some; findChildren leaves out the pane, so
// it heads the list.
void TPaneFocus::apply(QWidget* pane, bool focused) {
    pane->setProperty(kFocusedProperty, focused);
    QList<QWidget*> targets{pane};
    for (QAbstractItemView* v : pane->findChildren<QAbstractItemView*>()) targets << v;
    for (QWidget* w : targets) {
        QPalette pal = w->palette();
        // Both groups get the same colours, so the look depends on the pane's focus and not on
        // whether the window is active.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(g, QPalette::Highlight, selectionColour(focused));
            pal.setColor(g, QPalette::HighlightedText, selectionTextColour(focused));
        }
        w->setPalette(pal);
    }
}

// With no focus widget, or one outside the panes, the result is null: the old pane loses its
// colours and the frame is hidden.
void TPaneFocus::follow() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* now = nullptr;
    for (const QPointer<QWidget>& pane : panes_)
        if (pane && focus && (pane == focus || pane->isAncestorOf(focus))) now = pane;
    // Focus moving between widgets of one pane ends here, without new palettes.
    if (now == focused_) return;
    if (focused_) apply(focused_, false);
    focused_ = now;
    if (now) apply(now, true);
    placeFrame();
}

void TPaneFocus::placeFrame() {
    if (!focused_ || !focused_->isVisible()) {
        frame_->hide();
        return;
    }
    // The frame is a child of the window, so the pane's corner is needed in window coordinates,
    // however deeply the pane is nested.
    const QPoint topLeft = focused_->mapTo(window_, QPoint(0, 0));
    frame_->setGeometry(QRect(topLeft, focused_->size()));
    frame_->raise();
    frame_->show();
    frame_->update();
}

// Only observes: the event goes on to its widget. Ancestors count as well, because a pane gets no
// move event of its own when a container around it moves.
bool TPaneFocus::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (focused_ && widget && (widget == focused_ || widget->isAncestorOf(focused_))) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                placeFrame();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zel
