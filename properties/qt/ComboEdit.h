#pragma once
// A combo edit: an entry field with an ellipsis ("...") button at its right end. The field stays
// a QLineEdit marked with the property "zelComboEdit", which the OK handler's trimming skips.
//
// Contract: AddEllipsisButton makes the field a combo edit and returns its button (owned by the
// field), named objectName() + "Button", with the given tool tip.
#include <QString>

class QAction;
class QLineEdit;

namespace zel {

QAction* AddEllipsisButton(QLineEdit* field, const QString& toolTip = {});

}  // namespace zel
