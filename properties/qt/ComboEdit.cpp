// The button is drawn rather than taken from the style, so it reads "..." on every platform as
// the classic combo edit does.
#include "properties/qt/ComboEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace zel {

namespace {

QIcon ellipsisIcon(const QWidget* field) {
    const int h = field->sizeHint().height() - 6;
    QPixmap pm(h + 4, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(field->palette().color(QPalette::ButtonText));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("..."));
    return QIcon(pm);
}

}  // namespace

QAction* AddEllipsisButton(QLineEdit* field, const QString& toolTip) {
    field->setProperty("zelComboEdit", true);
    QAction* button = field->addAction(ellipsisIcon(field), QLineEdit::TrailingPosition);
    button->setObjectName(field->objectName() + QStringLiteral("Button"));
    if (!toolTip.isEmpty()) button->setToolTip(toolTip);
    return button;
}

}  // namespace zel
