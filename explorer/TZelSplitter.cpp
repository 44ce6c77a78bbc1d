// A plain bar rather than QSplitter: the pane width is a number the layout stores and restores
// exactly ("Split"), which a QSplitter only distributes once the window has a size.
#include "explorer/TZelSplitter.h"

#include <QMouseEvent>

namespace zel {

TZelSplitter::TZelSplitter(QWidget* parent) : QWidget(parent) {
    setFixedWidth(3);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TZelSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    startX_ = static_cast<int>(event->globalPosition().x());
    startWidth_ = paneWidth ? paneWidth() : 0;
}

void TZelSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !setPaneWidth) return;
    int w = startWidth_ + static_cast<int>(event->globalPosition().x()) - startX_;
    int limit = parentWidget() ? parentWidget()->width() - 30 : w;
    setPaneWidth(std::max(0, std::min(w, limit)));
}

}  // namespace zel
