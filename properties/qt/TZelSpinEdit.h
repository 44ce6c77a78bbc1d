#pragma once
// A numeric spin edit whose typed digits stay as typed until the field is left.
//
// Contract
// - The field accepts digits only, at most as many as its maximum has (32767: five), whatever
//   their value: a number outside [minimum, maximum] stays in the field as typed while the user
//   edits it, and value() keeps the last number typed inside the range.
// - Leaving the field (or Enter, or interpretText()) brings the text into the range: a number
//   above the maximum becomes the maximum, one below the minimum the minimum, and an empty text
//   the minimum. No message is shown. A number typed inside the range is taken as it is.
// - showStored(value) shows a stored number as it stands, even outside the range: the field then
//   also accepts that one number, and OK writes it back unchanged. Any other number typed there
//   is brought into the range as above; an arrow first brings the stored number into the range.
// - setValue, the arrows and the range behave as QSpinBox's.
#include <QSpinBox>
#include <optional>
#include <utility>

namespace zel {

class TZelSpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit TZelSpinEdit(QWidget* parent = nullptr);

    void showStored(int value);
    void stepBy(int steps) override;

  protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

  private:
    // The range the field brings typed numbers into (the QSpinBox range without a stored
    // number outside it).
    int lowest() const;
    int highest() const;
    int maxDigits() const;
    // The number the text stands for once it is brought into the range.
    int rangedValue(const QString& text) const;

    // Set while a stored number outside the range is allowed: the range before it was widened.
    std::optional<std::pair<int, int>> ownRange_;
};

// Brings every spin edit below `root` into its range as leaving it would (interpretText), so
// that what is read next is what the fields will show.
void InterpretTypedNumbers(const QWidget* root);

}  // namespace zel
