// QLineEdit's maxLength is the one limit that covers every way text comes in (keys, input
// methods, paste, drop), but it also cuts setText. So the field's maxLength is widened to the
// length of a longer loaded text and narrowed back to the typing limit, kept in a property, as
// soon as the text fits it again.
#include "properties/qt/FieldText.h"

#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace zel {

namespace {

const char* const kTypingLimit = "zelTypingLimit";

int typingLimit(const QLineEdit* field) {
    const QVariant limit = field->property(kTypingLimit);
    return limit.isValid() ? limit.toInt() : -1;
}

// Changing QLineEdit's maxLength sets its text anew, which moves the cursor to the end and drops
// the selection: both are put back.
void setMaxLengthKeepingCursor(QLineEdit* field, int length) {
    if (field->maxLength() == length) return;
    const int cursor = field->cursorPosition();
    const int start = field->selectionStart();
    const int selected = static_cast<int>(field->selectedText().size());
    field->setMaxLength(length);
    if (start < 0) {
        field->setCursorPosition(cursor);
    } else if (cursor == start) {  // selected from right to left
        field->setSelection(start + selected, -selected);
    } else {
        field->setSelection(start, selected);
    }
}

}  // namespace

void LimitTyping(QLineEdit* field) {
    const int limit = field->maxLength();
    field->setProperty(kTypingLimit, limit);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, limit](const QString& text) {
        if (text.size() <= limit) setMaxLengthKeepingCursor(field, limit);
    });
}

void ShowText(QLineEdit* field, const QString& text) {
    if (const int limit = typingLimit(field); limit >= 0)
        setMaxLengthKeepingCursor(field, std::max(limit, static_cast<int>(text.size())));
    field->setText(text);
    field->setCursorPosition(0);
}

}  // namespace zel
