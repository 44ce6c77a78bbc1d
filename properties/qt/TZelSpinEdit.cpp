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

// A stored port of 40000 in a field of 0..32767 would otherwise be shown as 32767 and written
// back so by an OK that changed nothing: the range widens to hold the stored number, and
// validate() accepts it alone beyond the field's own range.
void TZelSpinEdit::showStored(int value) {
    if (ownRange_) setRange(ownRange_->first, ownRange_->second);
    ownRange_.reset();
    if (value < minimum() || value > maximum()) {
        ownRange_ = std::pair{minimum(), maximum()};
        setRange(std::min(value, minimum()), std::max(value, maximum()));
    }
    setValue(value);
}

void TZelSpinEdit::stepBy(int steps) {
    if (ownRange_) {
        const int inRange = std::clamp(value(), lowest(), highest());
        setRange(ownRange_->first, ownRange_->second);
        ownRange_.reset();
        setValue(inRange);
    }
    QSpinBox::stepBy(steps);
}

int TZelSpinEdit::lowest() const {
    return ownRange_ ? ownRange_->first : minimum();
}

int TZelSpinEdit::highest() const {
    return ownRange_ ? ownRange_->second : maximum();
}

int TZelSpinEdit::maxDigits() const {
    return static_cast<int>(QString::number(std::max(maximum(), 0)).size());
}

QValidator::State TZelSpinEdit::validate(QString& text, int&) const {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return QValidator::Intermediate;
    if (digits.size() > maxDigits() || !allDigits(digits)) return QValidator::Invalid;
    const qlonglong n = digits.toLongLong();
    const bool stored = ownRange_ && (n == minimum() || n == maximum());
    return stored || (n >= lowest() && n <= highest()) ? QValidator::Acceptable
                                                       : QValidator::Intermediate;
}

int TZelSpinEdit::rangedValue(const QString& text) const {
    const QString digits = text.trimmed();
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || !allDigits(digits)) return lowest();  // not a number counts as the lower bound
    if (ownRange_ && (n == minimum() || n == maximum())) return static_cast<int>(n);
    return static_cast<int>(std::clamp<qlonglong>(n, lowest(), highest()));
}

void TZelSpinEdit::fixup(QString& text) const {
    text = textFromValue(rangedValue(text));
}

void InterpretTypedNumbers(const QWidget* root) {
    for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>()) spin->interpretText();
}

}  // namespace zel
