#pragma once
// Text fields of the Properties dialog: a loaded text is shown whole and from its start, and a
// field's length limit applies to what the user types, never to what was stored.
//
// Contract
// - LimitTyping(field) takes the field's maxLength as its typing limit. From then on:
//     * typing, pasting or dropping never makes the text longer than the limit, as a plain
//       maxLength does;
//     * a text longer than the limit that ShowText loads is kept whole; while it is longer than
//       the limit, edits may shorten it or replace characters, and the field takes no more
//       characters than that text had; once the text is within the limit, the limit holds again.
// - ShowText(field, text) sets the whole text (never cut by a limit) with the cursor at its start,
//   so that a text wider than the field shows its beginning.
#include <QString>

class QLineEdit;

namespace zel {

void LimitTyping(QLineEdit* field);
void ShowText(QLineEdit* field, const QString& text);

}  // namespace zel
