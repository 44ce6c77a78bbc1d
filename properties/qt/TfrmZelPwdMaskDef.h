#pragma once
// The password mask dialog: eight choice lists, one per password position, each holding the mask
// letters A, c, C, N, v, V, S or "None" (no character: the mask ends there).
//
// Contract
// - The controls carry their names as objectName (cbo1st ... cbo8th, cmdOk, cmdCancel, img,
//   grpPwdMask, grpDesc, lblDesc); the lists allow no typing.
// - A list k (1 to 7) showing "None" forces every later list to "None" and disables it; a list
//   showing a letter enables the next one.
// - loadMask(mask): trims the mask and keeps its first eight characters ("AAAAAAAA" when nothing
//   is left); each character selects the entry with that letter (exact case), a letter not in the
//   table selects "None"; the positions after the mask show "None".
// - composedMask(): the letters of lists 1 to 8 in order, "None" entries skipped.
// - OK with "None" in the first list shows the "Password Mask Error" message and keeps the
//   dialog open; otherwise the dialog is accepted.
// - The dialog keeps its context section "frmZelPwdMaskDef" in "nskCache" but neither loads nor
//   saves its placement.
#include <QString>
#include <array>
#include <memory>

#include "forms/TZelCtxForm.h"

class QComboBox;

namespace Ui {
class TfrmZelPwdMaskDef;
}

namespace zel {

class TfrmZelPwdMaskDef : public TZelCtxForm {
    Q_OBJECT
  public:
    static constexpr int kPositions = 8;

    explicit TfrmZelPwdMaskDef(QWidget* owner = nullptr);
    ~TfrmZelPwdMaskDef() override;

    void loadMask(const QString& mask);
    QString composedMask() const;

    // The list of position p (1 to 8).
    QComboBox* list(int position) const;

    QString helpFile() const { return helpFile_; }
    int helpContext() const { return helpContext_; }

    void cboChange(int position);
    void cmdOkClick();

  private:
    void ZelCtxFormCreate();

    std::unique_ptr<Ui::TfrmZelPwdMaskDef> ui;
    std::array<QComboBox*, kPositions> lists_{};
    QString helpFile_;
    int helpContext_ = 61;
};

// Fills the dialog from currentMask, shows it modally and returns the composed mask after OK, or
// currentMask unchanged (untrimmed) after Cancel. The caller owns the dialog.
QString EditPasswordMask(TfrmZelPwdMaskDef& dialog, const QString& currentMask);

}  // namespace zel
