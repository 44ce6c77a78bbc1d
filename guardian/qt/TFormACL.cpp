// The dialog only moves values between its controls and the rules of guardian/AclEntryRules.h;
// everything the caller stores is decided there.
#include "guardian/qt/TFormACL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "forms/FocusFrames.h"
#include "forms/WindowHelp.h"
#include "guardian/qt/TZELCombo.h"
#include "platform/UiServices.h"
#include "platform/qt/ImageLibrary.h"
#include "ui_TFormACL.h"

namespace zel {

namespace {

// Runs the dialog that adds an ACL entry or a template entry, or changes an existing one. The
// constructor prepares the controls, setupEntry fits them to the case at hand, and getEntry reads
// the result from them after the dialog has closed. OK and Button1 close it only when checkEntry
// agrees. The "notApplicable" property on the authority boxes carries the object's limits from
// setupEntry to the later steps. The texts below are the owner choices in template mode.
const char* const kPlaceholders[] = {"newgroup,newmember", "newgroup,255", "newgroup,*", "*,*",
                                     "255,255"};

}  // namespace

TFormACL::TFormACL(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFormACL>()) {
    ui->setupUi(this);
    // A dialog border without a system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The order must match the index order of TAuthoritySet, because boxes and authorities are
    // paired by index alone; swapping two boxes would store the wrong letters.
    boxes_ = {ui->CBR, ui->CBW, ui->CBE, ui->CBP, ui->CBC, ui->CBO};

    for (const char* p : kPlaceholders) ui->cboOwner->addItem(QString::fromLatin1(p));
    ui->cboOwner->setEditText(QString::fromLatin1(kPlaceholders[0]));

    ui->ComboSystem->fromDesigner().setCType(cctNoEntry);
    ui->ComboSystem->setCOptions({ccoForceEdit});
    ui->ZELCombo1->fromDesigner().setCType(cctUserId);
    ui->ZELCombo1->setCOnameType(ONT_Local);
    ui->ZELCombo1->setCOptions({ccoForceEdit});
    ui->ZELCombo1->setSystemCombo(ui->ComboSystem);
    ui->ZELCombo1->setEditText(QStringLiteral("*,*"));

    const QPixmap lookUp = ImageLibrary::instance().bitmap(QStringLiteral("IDB_16_BROWSE_USER"));
    if (lookUp.isNull())
        ui->SpeedButton2->setText(QStringLiteral("..."));
    else
        ui->SpeedButton2->setIcon(QIcon(lookUp));

    connect(ui->OKBtn, &QPushButton::clicked, this, &TFormACL::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormACL::reject);
    connect(ui->Button1, &QPushButton::clicked, this, &TFormACL::Button1Click);
    // The toggled signal also fires when code changes the box, and setupEntry relies on that; it
    // stays silent when the state does not change.
    connect(ui->CBALL, &QCheckBox::toggled, this, &TFormACL::CBALLClick);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TFormACL::SpeedButton2Click);

    // The client area is at least 413 x 186 and never cuts a caption with the platform's fonts.
    setFixedSize(sizeHint().expandedTo(QSize(413, 186)));
    // The owner box takes the focus first, although Local and Remote stand above it in the tab
    // order (which follows the layout); focus rectangles show from the start.
    ui->cboOwner->setFocus();
    ShowFocusFrames(this);
    InstallHelpKey(this, [] { return std::pair{ProgramHelpFile(), kHelpContext}; });
}

// Defaulted here, where ui_TFormACL.h has made Ui::TFormACL a complete type, which the unique_ptr
// needs to delete it.
TFormACL::~TFormACL() = default;

// Reads back the marks that setupEntry left on the boxes; before that call the property is unset
// and each mark is false.
TAuthoritySet TFormACL::notApplicable() const {
    TAuthoritySet marks{};
    for (int i = 0; i < kAuthorityCount; ++i)
        marks[i] = boxes_[i]->property("notApplicable").toBool();
    return marks;
}

// An empty userId means a new entry, and authorities and grantOrDeny are then ignored. The
// controls locked for a change are not unlocked again here, so set up a dialog only once.
void TFormACL::setupEntry(bool templateMode, uint8_t value, const QString& systemName,
                          int16_t objectKind, const QString& authorities,
                          const QString& grantOrDeny, const QString& userId) {
    ui->ZELCombo1->setSystemName(systemName);
    systemName_ = systemName;
    value_ = value;

    const TAuthoritySet notApplies = notApplicableAuthorities(objectKind);
    for (int i = 0; i < kAuthorityCount; ++i) {
        QCheckBox* box = boxes_[i];
        box->setProperty("notApplicable", notApplies[i]);
        // Cleared as well as disabled, since getEntry reads the check marks and not whether a box
        // is enabled.
        if (notApplies[i]) {
            box->setChecked(false);
            box->setEnabled(false);
        } else {
            box->setEnabled(!ui->CBALL->isChecked());
        }
    }

    templateMode_ = templateMode;
    if (templateMode) {
        setWindowTitle(QStringLiteral("Add Template ACL Entry"));
    } else {
        setWindowTitle(QStringLiteral("Add ACL Entry"));
        // The constructor's placeholders serve template mode only; here they give way to a copy of
        // the list ZELCombo1 holds at this moment.
        ui->cboOwner->clear();
        ui->cboOwner->setEditText(QString());
        for (int i = 0; i < ui->ZELCombo1->count(); ++i)
            ui->cboOwner->addItem(ui->ZELCombo1->itemText(i));
        if (ui->cboOwner->count() > 0) ui->cboOwner->setCurrentIndex(0);
    }

    if (userId.isEmpty()) return;
    setWindowTitle(QStringLiteral("Modify ACL Entry"));
    // When an entry is changed its user is fixed, so the owner, the look-up button and the Local
    // and Remote choice are locked.
    ui->cboOwner->setEnabled(false);
    ui->SpeedButton2->setEnabled(false);
    // Any text other than "Deny", in whatever case, leaves the two buttons as they were.
    if (grantOrDeny.compare(QLatin1String("Deny"), Qt::CaseInsensitive) == 0)
        ui->RBDeny->setChecked(true);
    bool remote = false;
    // The result of withoutRemotePrefix is a view, so the string needs a name that outlives its
    // use below.
    const std::string id = userId.toStdString();
    const std::string_view shown = withoutRemotePrefix(id, remote);
    (remote ? ui->RBRemote : ui->RBLocal)->setChecked(true);
    ui->RBLocal->setEnabled(false);
    ui->RBRemote->setEnabled(false);
    ui->cboOwner->setEditText(QString::fromStdString(std::string(shown)));

    // Needed besides the next step: clearing CBALL reaches the boxes only if it was checked
    // before.
    for (QCheckBox* box : boxes_) box->setChecked(false);
    ui->CBALL->setChecked(false);
    const TAuthoritySet named = authoritiesFromText(authorities.toStdString());
    bool all = true;
    for (int i = 0; i < kAuthorityCount; ++i) {
        // An authority that does not apply to the object stays unchecked.
        if (named[i] && !notApplies[i]) boxes_[i]->setChecked(true);
        // One box that does not apply is enough to keep this false. CBALL is therefore checked
        // only when every box is, and checking it then disables them through CBALLClick.
        all = all && boxes_[i]->isChecked();
    }
    if (all) ui->CBALL->setChecked(true);
}

// Unchecking clears the boxes too; an earlier selection is not restored.
void TFormACL::CBALLClick(bool checked) {
    for (QCheckBox* box : boxes_) {
        if (box->property("notApplicable").toBool()) continue;
        box->setChecked(checked);
        box->setEnabled(!checked);
    }
}

// Both checks run even if the first fails, so the user may get two messages in a row.
bool TFormACL::checkEntry() {
    bool valid = true;
    bool any = false;
    for (QCheckBox* box : boxes_) any = any || box->isChecked();
    if (!any) {
        uiServices().messageBox("Error", "Please select at least one permission.", MsgIcon::error,
                                MsgButtons::ok);
        valid = false;
    }
    if (!isValidAclUserId(ui->cboOwner->currentText().toStdString(), ui->RBRemote->isChecked(),
                          templateMode_)) {
        uiServices().messageBox("Error", "Please enter a valid user ID.", MsgIcon::error,
                                MsgButtons::ok);
        valid = false;
    }
    return valid;
}

// Checks nothing itself, so the values are only as good as the last checkEntry.
TAclEntry TFormACL::getEntry() const {
    TAclEntry entry;
    entry.userId =
        aclEntryUserId(ui->cboOwner->currentText().toStdString(), ui->RBRemote->isChecked());
    // "Deny" is also the answer when neither button is checked.
    entry.grant = ui->RBGrant->isChecked() ? "Grant" : "Deny";
    TAuthoritySet checked{};
    for (int i = 0; i < kAuthorityCount; ++i) checked[i] = boxes_[i]->isChecked();
    entry.permission = authorityLetters(checked);
    return entry;
}

void TFormACL::OKBtnClick() {
    if (checkEntry()) done(mrOk);
}

void TFormACL::Button1Click() {
    // Differs from OK only in the result code, by which the caller tells the two apart. If the
    // check fails, the dialog stays open with its values.
    if (checkEntry()) done(mrIgnore);
}

// Qt also calls this for the Escape key, so that way out gives mrCancel too.
void TFormACL::reject() { done(mrCancel); }

void TFormACL::SpeedButton2Click() {
    uiServices().messageBox("Feature Not Available",
                            "Sorry, the user look up feature is not available.",
                            MsgIcon::information, MsgButtons::ok);
}

// The controls belong to the dialog, so the pointers from these getters are valid only while it
// exists.
QRadioButton* TFormACL::RBLocal() const { return ui->RBLocal; }
QRadioButton* TFormACL::RBRemote() const { return ui->RBRemote; }
QComboBox* TFormACL::cboOwner() const { return ui->cboOwner; }
QToolButton* TFormACL::SpeedButton2() const { return ui->SpeedButton2; }
QGroupBox* TFormACL::GroupBox1() const { return ui->GroupBox1; }
QRadioButton* TFormACL::RBGrant() const { return ui->RBGrant; }
QRadioButton* TFormACL::RBDeny() const { return ui->RBDeny; }
// Changing the state through this pointer runs CBALLClick as a user's click does.
QCheckBox* TFormACL::CBALL() const { return ui->CBALL; }
QPushButton* TFormACL::OKBtn() const { return ui->OKBtn; }
QPushButton* TFormACL::CancelBtn() const { return ui->CancelBtn; }
QPushButton* TFormACL::Button1() const { return ui->Button1; }
// Items added after setupEntry do not reach the owner box, which holds a copy.
TZELCombo* TFormACL::ZELCombo1() const { return ui->ZELCombo1; }
TZELCombo* TFormACL::ComboSystem() const { return ui->ComboSystem; }

}  // namespace zel
