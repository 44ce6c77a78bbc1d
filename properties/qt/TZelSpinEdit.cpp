// QSpinBox refuses a key stroke that takes its text above the maximum, so 40000 typed in a port
// field of 0..32767 would silently become 4000. Here such text is "intermediate": it stays as
// typed, and QAbstractSpinBox brings it into the range through fixup when the field is left.
#include "properties/qt/TZelSpinEdit.h"

#include <QLineEdit>
#include <algorithm>

namespace zel {

namespace {

bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

TZelSpinEdit::TZelSpinEdit(QWidget* parent) : QSpinBox(parent) {}

int TZelSpinEdit::maxDigits() const {
    return static_cast<int>(QString::number(std::max(maximum(), 0)).size());
}

QValidator::State TZelSpinEdit::validate(QString& text, int&) const {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return QValidator::Intermediate;
    if (digits.size() > maxDigits() || !allDigits(digits)) return QValidator::Invalid;
    const qlonglong n = digits.toLongLong();
    return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

int TZelSpinEdit::rangedValue(const QString& text) const {
    const QString digits = text.trimmed();
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || !allDigits(digits)) return minimum();  // not a number counts as the lower bound
    return static_cast<int>(std::clamp<qlonglong>(n, minimum(), maximum()));
}

void TZelSpinEdit::fixup(QString& text) const {
    text = textFromValue(rangedValue(text));
}

void InterpretTypedNumbers(const QWidget* root) {
    for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>()) spin->interpretText();
}

}  // namespace zel
