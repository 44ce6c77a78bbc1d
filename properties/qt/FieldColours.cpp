// The colour is set for the active, inactive and disabled groups alike, so that a disabled field
// keeps the grey the dialog gave it instead of the style's own disabled look.
#include "properties/qt/FieldColours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace zel {

QColor WindowColour() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor ButtonFaceColour() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void SetFieldColour(QWidget* field, const QColor& colour) {
    if (!field) return;
    QPalette p = field->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    field->setPalette(p);
}

QColor FieldColour(const QWidget* field) {
    return field ? field->palette().color(QPalette::Active, QPalette::Base) : QColor();
}

}  // namespace zel
