// The button is drawn rather than taken from the style, so it reads "..." on every platform as
// the classic combo edit does.
#include "properties/qt/ComboEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>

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
    const QString name = toolTip.isEmpty() ? QStringLiteral("Browse") : toolTip;
    const QString keys = QStringLiteral("F4 or Alt+Down");
    button->setToolTip(name + QStringLiteral(" (") + keys + QLatin1Char(')'));
    // The field's own shortcuts: they act only while the field has the focus, and not while it
    // is disabled.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto* shortcut = new QShortcut(key, field);
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAction::trigger);
    }
    for (QToolButton* shown : field->findChildren<QToolButton*>())
        if (shown->defaultAction() == button) {
            shown->setAccessibleName(name);
            shown->setAccessibleDescription(QStringLiteral("Press ") + keys +
                                            QStringLiteral(" in the field"));
        }
    field->setAccessibleDescription(keys + QStringLiteral(": ") + name);
    return button;
}

}  // namespace zel
