// The time-zone box keeps an index into SystemTimeZones() as item data; -1 marks the machine's own
// zone when the list holds no zone of its standard name.
#include "properties/qt/TTabGeneral.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

#include "platform/qt/TimeZoneList.h"
#include "properties/ProductTabs.h"
#include "properties/qt/ComboEdit.h"
#include "properties/qt/FieldColours.h"
#include "properties/qt/FieldText.h"
#include "properties/qt/TfrmConfigure.h"
#include "properties/qt/TfrmZelPwdMaskDef.h"
#include "store/StringUtils.h"
#include "ui_TTabGeneral.h"

namespace zel {

namespace {

// The password shows as "*" on every platform, not as the style's own mask character (a
// bullet on most).
class TPasswordStyle : public QProxyStyle {
  public:
    // The proxy style takes ownership of the base style given to it.
    explicit TPasswordStyle(QStyle* base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // The hint is returned as a character code, so the literal converts directly; every other
        // hint goes to the base style.
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

TTabGeneral::TTabGeneral(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabGeneral>()) {
    ui->setupUi(this);
    // The mask field is a combo edit: an entry with an ellipsis button, not a plain edit (the
    // OK handler trims only plain edits).
    txtPwdMaskButton = AddEllipsisButton(ui->txtPwdMask, QStringLiteral("Password Mask"));
    connect(txtPwdMaskButton, &QAction::triggered, this, &TTabGeneral::txtPwdMaskButtonClick);
    connect(ui->chkSavePwd, &QCheckBox::clicked, this, &TTabGeneral::chkSavePwdClick);
    for (QLineEdit* field : {ui->txtSessUserId, ui->txtUserPwd, ui->txtPwdMask, ui->txtComments})
        LimitTyping(field);
    // A fresh style is created by name because the proxy owns and deletes its base, which must not
    // happen to the application's own style. setStyle does not take ownership, so the tab is made
    // the parent and the proxy lives as long as the field needs it.
    auto* passwordStyle = new TPasswordStyle(QStyleFactory::create(QApplication::style()->name()));
    passwordStyle->setParent(this);
    ui->txtUserPwd->setStyle(passwordStyle);

    SetFieldColour(ui->txtAppName, kFieldGrey);
    SetFieldColour(ui->txtAppVersion, kFieldGrey);
    SetFieldColour(ui->txtUserPwd, kFieldGrey);
    SetFieldColour(ui->cboTimeZone, ButtonFaceColour());
    // The list has to be filled before loadFrom, as selectTimeZone selects by position in it.
    fillTimeZones();
}

TTabGeneral::~TTabGeneral() = default;

// Row i holds zone i and carries i as its data. selectTimeZone relies on the equal positions and
// storeTo on the data, so sorting or filtering the rows here would break the first.
void TTabGeneral::fillTimeZones() {
    ui->cboTimeZone->clear();
    const auto& zones = SystemTimeZones();
    for (size_t i = 0; i < zones.size(); ++i)
        ui->cboTimeZone->addItem(QString::fromStdString(zones[i].displayName),
                                 static_cast<int>(i));
}

// Only the visibility changes. The mask is still loaded and stored while hidden, so a product
// without the field keeps the stored mask.
void TTabGeneral::customizeForProduct(const TProductTabs& row) {
    ui->lblMask->setVisible(row.showMask);
    ui->txtPwdMask->setVisible(row.showMask);
}

void TTabGeneral::setApplication(const QString& name, const QString& version) {
    ShowText(ui->txtAppName, name);
    ShowText(ui->txtAppVersion, version);
}

QWidget* TTabGeneral::passwordField() const {
    return ui->txtUserPwd;
}

// Also called by loadFrom, which is why the focus moves only if the field is visible. The field is
// enabled first, since a disabled widget cannot take the focus.
void TTabGeneral::chkSavePwdClick() {
    const bool on = ui->chkSavePwd->isChecked();
    ui->txtUserPwd->setEnabled(on);
    if (on) {
        SetFieldColour(ui->txtUserPwd, WindowColour());
        ui->txtUserPwd->setFocusPolicy(Qt::StrongFocus);
        if (ui->txtUserPwd->isVisible()) ui->txtUserPwd->setFocus();
    } else {
        ui->txtUserPwd->setFocusPolicy(Qt::NoFocus);
        SetFieldColour(ui->txtUserPwd, kFieldGrey);
        ui->txtUserPwd->clear();
    }
}

void TTabGeneral::txtPwdMaskButtonClick() {
    TfrmZelPwdMaskDef dialog(&frame());
    ShowText(ui->txtPwdMask, EditPasswordMask(dialog, ui->txtPwdMask->text()));
}

// The extra row and extraZone_ exist together or not at all. Both are dropped first, so loading a
// second record does not leave the zone of the first in the list.
void TTabGeneral::selectTimeZone(const std::optional<TTimeZoneInformation>& zone) {
    QComboBox* box = ui->cboTimeZone;
    if (extraZone_) {
        // The extra row is found by its data, -1, which no row from fillTimeZones carries.
        box->removeItem(box->findData(-1));
        extraZone_.reset();
    }
    if (!zone) {
        // Without a zone the first row is selected. In an empty list -1 selects nothing, and
        // storeTo then resets the record's zone.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    const std::string name = zone->standardName();
    const auto& zones = SystemTimeZones();
    for (size_t i = 0; i < zones.size(); ++i)
        if (SameTextAscii(zones[i].info.standardName(), name)) {
            // The zone index serves as the row index, which holds because the extra row was
            // removed above. The first zone with a matching name wins.
            box->setCurrentIndex(static_cast<int>(i));
            return;
        }
    // A machine zone the list does not know: show and keep that zone rather than another one.
    extraZone_ = zone;
    // Added at the end so that the rows before it keep their positions. storeTo recognises the
    // data -1 and returns the kept zone whole, not just its name.
    box->addItem(QString::fromStdString(TimeZoneDisplayName(*zone)), -1);
    box->setCurrentIndex(box->count() - 1);
}

void TTabGeneral::loadFrom(const TSessionRecord& r) {
    ShowText(ui->txtComments, QString::fromStdString(r.Comment_Remarks));
    ui->cbConfirmOnExit->setChecked(r.ConfirmOnExit);
    ShowText(ui->txtSessUserId, QString::fromStdString(r.User));
    ui->chkSavePwd->setChecked(r.PasswordStored);
    // setChecked does not emit clicked, so the handler is called here. It comes before the
    // password is shown because, with the box unchecked, it empties the field.
    chkSavePwdClick();
    ShowText(ui->txtUserPwd, r.PasswordStored ? QString::fromStdString(r.Password) : QString());
    ShowText(ui->txtPwdMask, QString::fromStdString(r.PasswordMask));
    selectTimeZone(r.TimeZone);
}

// An unchecked box has already emptied the password field, so an empty password is stored with it.
void TTabGeneral::storeTo(TSessionRecord& r) const {
    r.Comment_Remarks = ui->txtComments->text().toStdString();
    r.ConfirmOnExit = ui->cbConfirmOnExit->isChecked();
    r.User = ui->txtSessUserId->text().toStdString();
    r.PasswordStored = ui->chkSavePwd->isChecked();
    r.Password = ui->txtUserPwd->text().toStdString();
    r.PasswordMask = ui->txtPwdMask->text().toStdString();
    // -2 stands for no selected row and stays distinct from -1, the mark of the extra zone. For
    // example, data 5 stores the sixth system zone, -1 stores extraZone_, and -2 resets the
    // record's zone.
    const int index = ui->cboTimeZone->currentData().isValid()
                          ? ui->cboTimeZone->currentData().toInt()
                          : -2;
    const auto& zones = SystemTimeZones();
    if (index == -1 && extraZone_)
        r.TimeZone = extraZone_;
    else if (index >= 0 && index < static_cast<int>(zones.size()))
        r.TimeZone = zones[static_cast<size_t>(index)].info;
    else
        r.TimeZone.reset();
}

}  // namespace zel
