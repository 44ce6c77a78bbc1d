#pragma once
// The colours of entry fields: an enabled field has the window colour, a disabled one the grey
// RGB(229,229,229), whatever state the toolkit's palette would give it.
#include <QColor>

class QWidget;

namespace zel {

inline const QColor kFieldGrey{229, 229, 229};
// The window (entry field) colour of the application's palette.
QColor WindowColour();
// The button-face colour of the application's palette.
QColor ButtonFaceColour();
// Paints the field's background in every palette state.
void SetFieldColour(QWidget* field, const QColor& colour);
QColor FieldColour(const QWidget* field);

}  // namespace zel
