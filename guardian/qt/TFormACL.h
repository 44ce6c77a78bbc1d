#pragma once
// The ACL entry dialog: the user adds or changes one entry of a Safeguard-style access control
// list: who (a user id "group,member" or a template placeholder such as "newgroup,newmember"),
// Grant or Deny, and which of the authorities Read, Write, Execute, Purge, Create, Owner apply.
//
// Contract (for the windows that use it)
// - Make it (the owner window as parent), optionally check RBLocal() and disable RBRemote(), call
//   setupEntry, then run it modally (RunModal(dialog) or exec()) as often as it returns mrIgnore:
//   the result is mrOk (1, OK), mrIgnore (5, Apply: take the entry and show the dialog again) or
//   mrCancel (2, Cancel, Escape or closing the window). After mrOk and mrIgnore, getEntry() gives
//   the entry. Between two showings every control keeps its state.
// - setupEntry(templateMode, value, systemName, objectKind, authorities, grantOrDeny, userId):
//     the authorities that do not apply to objectKind (guardian/AclEntryRules.h) are unchecked,
//     disabled and marked; template mode: caption "Add Template ACL Entry" and the placeholder
//     items in cboOwner; otherwise "Add ACL Entry" and the owner list is ZELCombo1's items (none
//     in this utility). A non-empty userId is Modify: caption "Modify ACL Entry", the owner box,
//     the look-up button and both Local/Remote choices disabled, "Deny" checks RBDeny, a "\*."
//     prefix checks RBRemote and is removed from the shown id; the authority letters check their
//     boxes (never one that does not apply); all six checked checks CBALL.
// - CBALL (checked by the user or by setupEntry) checks and disables every applicable authority;
//   unchecked, it unchecks and enables them again.
// - OK and Apply run checkEntry(): no authority checked gives the error box "Please select at
//   least one permission.", a user id that isValidAclUserId refuses gives "Please enter a valid
//   user ID." (both can appear for one click); either keeps the dialog open.
// - getEntry(): the user id (trimmed; remote: "\*." + normal form), "Grant" or "Deny", and the
//   checked authorities' letters joined by "," in the order R, W, E, P, C, O.
// - SpeedButton2 (user look-up) shows "Sorry, the user look up feature is not available."
//   (caption "Feature Not Available", information symbol).
// - The hidden ZELCombo1 (cctUserId, ONT_Local, [ccoForceEdit], no button, text "*,*") and
//   ComboSystem (cctNoEntry, [ccoForceEdit]) only hold the system name and an optional list of
//   user ids; neither is ever shown.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "guardian/AclEntryRules.h"
#include "store/TSessionRecord.h"  // TAclEntry

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace Ui {
class TFormACL;
}

namespace zel {

class TZELCombo;

class TFormACL : public QDialog {
    Q_OBJECT
  public:
    // The dialog's results, as the caller reads them.
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrIgnore = 5 };
    static constexpr int kHelpContext = 172;

    explicit TFormACL(QWidget* owner = nullptr);
    ~TFormACL() override;

    void setupEntry(bool templateMode, uint8_t value, const QString& systemName, int16_t objectKind,
                    const QString& authorities, const QString& grantOrDeny, const QString& userId);
    TAclEntry getEntry() const;

    // The OK / Apply check with its messages; true when the entry may be taken.
    bool checkEntry();

    bool templateMode() const { return templateMode_; }
    uint8_t value() const { return value_; }
    QString systemName() const { return systemName_; }
    // The not-applicable marks of the authorities, in the order R, W, E, P, C, O.
    TAuthoritySet notApplicable() const;

    // The controls by their names.
    QRadioButton* RBLocal() const;
    QRadioButton* RBRemote() const;
    QComboBox* cboOwner() const;
    QToolButton* SpeedButton2() const;
    QGroupBox* GroupBox1() const;
    QRadioButton* RBGrant() const;
    QRadioButton* RBDeny() const;
    QCheckBox* CBALL() const;
    // The authority boxes CBR, CBW, CBE, CBP, CBC, CBO by index 0 to 5.
    QCheckBox* authorityBox(int index) const { return boxes_[index]; }
    QPushButton* OKBtn() const;
    QPushButton* CancelBtn() const;
    QPushButton* Button1() const;
    TZELCombo* ZELCombo1() const;
    TZELCombo* ComboSystem() const;

    void OKBtnClick();
    void Button1Click();
    void CBALLClick(bool checked);
    void SpeedButton2Click();

    void reject() override;  // Escape and closing the window give mrCancel

  private:
    std::unique_ptr<Ui::TFormACL> ui;
    std::array<QCheckBox*, kAuthorityCount> boxes_{};
    bool templateMode_ = false;
    uint8_t value_ = 0;
    QString systemName_;
};

}  // namespace zel
