#pragma once
// A combo edit: an entry field with an ellipsis ("...") button at its right end. The field stays
// a QLineEdit marked with the property "zelComboEdit", which the OK handler's trimming skips.
//
// Contract: AddEllipsisButton makes the field a combo edit and returns its button (owned by the
// field), named objectName() + "Button", with the given tool tip. The button takes no focus of
// its own: while the field has the focus, F4 or Alt+Down presses it, as they drop down an
// editable combo box. The tool tip names the keys; the button's accessible name is the tool tip
// (or "Browse"), and its accessible description and the field's name the keys.
#include <QString>

class QAction;
class QLineEdit;

namespace zel {

QAction* AddEllipsisButton(QLineEdit* field, const QString& toolTip = {});

}  // namespace zel
