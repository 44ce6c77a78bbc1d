// The feature boxes keep their rules in their click handlers, and loading goes through the same
// handlers, so a box is never shown in a state that a click could not have produced.
#include "properties/qt/TTabOptions.h"

#include "properties/qt/FieldColours.h"
#include "properties/qt/FieldText.h"
#include "properties/qt/TfrmConfigure.h"
#include "ui_TTabOptions.h"

namespace zel {

namespace {

// The confirmation boxes and the flags they show.
struct ConfirmBox {
    // Pointers to members name a box and a flag without needing an object; loadFrom and storeTo
    // apply them to the tab's ui and to the record they are given.
    QCheckBox* Ui::TTabOptions::*box;
    bool TConfirmations::*flag;
};
// Loading and storing both walk this table, so a confirmation added as one row is handled in both
// directions. The names do not always agree: chkList shows the Continue flag.
constexpr ConfirmBox kConfirmBoxes[] = {
    {&Ui::TTabOptions::chkAdd, &TConfirmations::Add},
    {&Ui::TTabOptions::chkAlter, &TConfirmations::Alter},
    {&Ui::TTabOptions::chkDelete, &TConfirmations::Delete},
    {&Ui::TTabOptions::chkNextFile, &TConfirmations::NextFile},
    {&Ui::TTabOptions::chkRelease, &TConfirmations::Release},
    {&Ui::TTabOptions::chkFreeze, &TConfirmations::Freeze},
    {&Ui::TTabOptions::chkThaw, &TConfirmations::Thaw},
    {&Ui::TTabOptions::chkRestore, &TConfirmations::Restore},
    {&Ui::TTabOptions::chkList, &TConfirmations::Continue},
    {&Ui::TTabOptions::chkSubmit, &TConfirmations::Submit},
};

}  // namespace

// The default button is set from code, which emits no clicked signal, so showPolicyField is called
// directly to match the policy field to it.
TTabOptions::TTabOptions(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabOptions>()) {
    ui->setupUi(this);
    connect(ui->chkAll, &QCheckBox::clicked, this, &TTabOptions::chkAllClick);
    connect(ui->chkPolicyMgmt, &QCheckBox::clicked, this, &TTabOptions::chkPolicyMgmtClick);
    for (QRadioButton* rb :
         {ui->rbAlwaysOpenThisPolicy, ui->rbOpenLastPolicy, ui->rbNeverOpenPolicy})
        connect(rb, &QRadioButton::clicked, this, &TTabOptions::rbOpenPolicyClick);
    ui->rbNeverOpenPolicy->setChecked(true);
    showPolicyField();
}

TTabOptions::~TTabOptions() = default;

// Checking All checks the five feature boxes and locks them. Unchecking it only unlocks them; they
// stay checked until the user clears them.
void TTabOptions::chkAllClick() {
    const bool all = ui->chkAll->isChecked();
    for (QCheckBox* box :
         {ui->chkSfgMgmt, ui->chkPolicyMgmt, ui->chkLogsight, ui->chkRQX, ui->chkBellward}) {
        if (all) box->setChecked(true);
        box->setEnabled(!all);
    }
    // Has to come after the loop, which enables every box when All is unchecked. Policy management
    // is then usually still checked, and this call locks chkSfgMgmt again.
    chkPolicyMgmtClick();
}

// Policy management implies chkSfgMgmt, which is checked and locked while it is on. Turning it off
// unlocks the box but does not restore its earlier state: from unchecked, policy on and then off
// leaves chkSfgMgmt checked.
void TTabOptions::chkPolicyMgmtClick() {
    const bool policy = ui->chkPolicyMgmt->isChecked();
    ui->chkSfgMgmt->setEnabled(!policy);
    ui->chkSfgMgmt->setChecked(ui->chkSfgMgmt->isChecked() || policy);
}

// Kept apart from the click handler because that one returns early while the dialog is hidden; the
// constructor and loadFrom need the field set at that time too.
void TTabOptions::showPolicyField() {
    const bool always = ui->rbAlwaysOpenThisPolicy->isChecked();
    ui->edtLoadPolicy->setEnabled(always);
    SetFieldColour(ui->edtLoadPolicy, always ? WindowColour() : kFieldGrey);
}

void TTabOptions::rbOpenPolicyClick() {
    // Loading sets the buttons itself; only a click on the shown dialog moves the focus.
    if (!frame().isVisible()) return;
    showPolicyField();
    if (ui->rbAlwaysOpenThisPolicy->isChecked()) ui->edtLoadPolicy->setFocus();
}

void TTabOptions::loadFrom(const TSessionRecord& r) {
    const TMenuOptions& m = r.MenuOptions;
    // Every feature box starts unchecked and enabled, since an earlier record may have left some
    // locked and the branch without All does not unlock them.
    for (QCheckBox* box : {ui->chkAll, ui->chkSfgMgmt, ui->chkPolicyMgmt, ui->chkLogsight,
                           ui->chkRQX, ui->chkBellward}) {
        box->setChecked(false);
        box->setEnabled(true);
    }
    // With All set, the single flags of the record are not read: the handler checks all five
    // boxes, and storeTo later writes them all as true.
    if (m.all) {
        ui->chkAll->setChecked(true);
        chkAllClick();
    } else {
        ui->chkSfgMgmt->setChecked(m.sfgMgmt);
        ui->chkPolicyMgmt->setChecked(m.policyMgmt);
        ui->chkLogsight->setChecked(m.logsight);
        ui->chkRQX->setChecked(m.rqx);
        ui->chkBellward->setChecked(m.bellward);
        // A record with policyMgmt true and sfgMgmt false is shown, and later stored, with both
        // true. When policyMgmt is false there is nothing to do, as the reset above has left
        // chkSfgMgmt enabled.
        if (m.policyMgmt) chkPolicyMgmtClick();
    }
    // The parentheses are needed because -> binds more tightly than the .* operator.
    for (const ConfirmBox& c : kConfirmBoxes) ((*ui).*c.box)->setChecked(r.Confirm.*c.flag);
    ui->chkDisUserDel->setChecked(r.DisableUserDeletes);
    ui->chkDisObjectDel->setChecked(r.DisableObjectDeletes);
    ui->chkDelFromSfg->setChecked(r.CompleteDelete);
    switch (r.PolicyOpenMode) {
        case TPolicyOpenMode::alwaysOpenThis:
            ui->rbAlwaysOpenThisPolicy->setChecked(true);
            break;
        case TPolicyOpenMode::openLast: ui->rbOpenLastPolicy->setChecked(true); break;
        case TPolicyOpenMode::never: ui->rbNeverOpenPolicy->setChecked(true); break;
    }
    // The record holds the policy name only in mode 1 (it is read only then).
    ShowText(ui->edtLoadPolicy, QString::fromStdString(r.AlwaysOpenThisPolicy));
    // Called after the switch because the field is enabled and coloured from the button that is
    // now checked.
    showPolicyField();
    ui->cbSafeguardLookupFilter->setChecked(r.SafeguardLookupEntry);
}

// Locked boxes are read like the others, so a feature forced on by All or by policy management is
// stored as on.
void TTabOptions::storeTo(TSessionRecord& r) const {
    TMenuOptions& m = r.MenuOptions;
    m.all = ui->chkAll->isChecked();
    m.sfgMgmt = ui->chkSfgMgmt->isChecked();
    m.policyMgmt = ui->chkPolicyMgmt->isChecked();
    m.logsight = ui->chkLogsight->isChecked();
    m.rqx = ui->chkRQX->isChecked();
    m.bellward = ui->chkBellward->isChecked();
    for (const ConfirmBox& c : kConfirmBoxes) r.Confirm.*c.flag = ((*ui).*c.box)->isChecked();
    r.DisableUserDeletes = ui->chkDisUserDel->isChecked();
    r.DisableObjectDeletes = ui->chkDisObjectDel->isChecked();
    r.CompleteDelete = ui->chkDelFromSfg->isChecked();
    // Neither of the first two buttons checked means never. The mode is set before the policy name
    // because the test below reads it from the record.
    r.PolicyOpenMode = ui->rbAlwaysOpenThisPolicy->isChecked() ? TPolicyOpenMode::alwaysOpenThis
                       : ui->rbOpenLastPolicy->isChecked()     ? TPolicyOpenMode::openLast
                                                               : TPolicyOpenMode::never;
    // In the other modes the stored policy name stays as it was (the record passes it through).
    if (r.PolicyOpenMode == TPolicyOpenMode::alwaysOpenThis)
        r.AlwaysOpenThisPolicy = ui->edtLoadPolicy->text().trimmed().toStdString();
    r.SafeguardLookupEntry = ui->cbSafeguardLookupFilter->isChecked();
}

}  // namespace zel
