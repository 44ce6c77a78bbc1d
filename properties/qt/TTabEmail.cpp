// The field layout follows the transport: with MAPI the name field stops short of the "..."
// button and the address field takes the whole row (the reply field is hidden); with SMTP the
// button is hidden, the name field takes its place and the address shares its row with the reply
// field. The grid is rearranged rather than resized by hand so the fonts of the platform decide
// the widths.
#include "properties/qt/TTabEmail.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "properties/ProductTabs.h"
#include "properties/qt/FieldColours.h"
#include "properties/qt/FieldText.h"
#include "properties/qt/TTabTcpIp.h"
#include "properties/qt/TfrmConfigure.h"
#include "platform/UiServices.h"
#include "transfer/Mail.h"
#include "ui_TTabEmail.h"

namespace zel {

using namespace mapi;

namespace {

// Shared by the address book pick and the OK name check. It ends in a line break, so the
// explanation appended to it starts on a line of its own.
const char* const kRecipientHeading = "Error Specifying Email Recipient:\r\n";

void errorBox(const std::string& text) {
    uiServices().messageBox("Error", text, MsgIcon::error, MsgButtons::ok);
}

}  // namespace

// mapi_ is still false here, so the closing chkEmailClick starts the tab with SMTP checked and
// MAPI disabled. The two handlers are called by hand because connecting a signal does not fire it,
// and without the calls the timeout label and the field layout would stay as setupUi left them.
TTabEmail::TTabEmail(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabEmail>()) {
    ui->setupUi(this);
    ui->tbSmtpTimeout->setRange(kSmtpTimeoutMinPosition, kSmtpTimeoutMaxPosition);
    connect(ui->chkEmail, &QCheckBox::clicked, this, &TTabEmail::chkEmailClick);
    connect(ui->rbMapi, &QRadioButton::clicked, this, &TTabEmail::rbMapiClick);
    connect(ui->rbSmtp, &QRadioButton::clicked, this, &TTabEmail::rbSmtpClick);
    connect(ui->tbSmtpTimeout, &QSlider::valueChanged, this, &TTabEmail::tbSmtpTimeoutChange);
    connect(ui->cmdRecipientList, &QPushButton::clicked, this, &TTabEmail::cmdRecipientListClick);
    tbSmtpTimeoutChange();
    chkEmailClick();
}

TTabEmail::~TTabEmail() = default;

// Only the flag is set; the controls follow at the next chkEmailClick. It therefore has to run
// before loadFrom, which would otherwise show SMTP for a record that holds MAPI.
void TTabEmail::customizeForProduct(const TProductTabs&) {
    mapi_ = frame().mapiInstalledAtOpen();
}

// Combines two states: the transport decides which fields apply, and the Enable box decides
// whether they can be used at all. Besides answering the click, it is called by the constructor
// and twice by loadFrom, so it must give the same result however often it runs.
void TTabEmail::chkEmailClick() {
    const bool on = ui->chkEmail->isChecked();
    if (mapi_) {
        ui->rbMapi->setEnabled(on);
    } else {
        // setChecked does not emit clicked, so the SMTP layout is not applied by this branch
        // itself but by the rbSmtp test below.
        ui->rbMapi->setEnabled(false);
        ui->rbSmtp->setChecked(true);
    }
    // The transport handler has to run before the Enable state is applied. showTransport(false)
    // enables the server fields and gives them the window colour without looking at chkEmail; run
    // last, it would undo the disabling below.
    if (ui->rbMapi->isChecked()) rbMapiClick();
    if (ui->rbSmtp->isChecked()) {
        rbSmtpClick();
        ui->tbSmtpTimeout->setEnabled(on);
        ui->fraServerInfo->setEnabled(on);
    }
    ui->rbSmtp->setEnabled(on);
    ui->fraUserInfo->setEnabled(on);
    if (on) {
        // The focus moves only when the field is on screen, so a call during construction or
        // loading does not take it. Only name and reply are coloured in this branch, since
        // showTransport has already coloured the address, server and port fields to suit the
        // transport.
        if (ui->txtName->isVisible()) ui->txtName->setFocus();
        SetFieldColour(ui->txtName, WindowColour());
        SetFieldColour(ui->txtReply, WindowColour());
    } else {
        for (QWidget* w : {static_cast<QWidget*>(ui->txtSmtpAddress),
                           static_cast<QWidget*>(ui->spnSmtpPort),
                           static_cast<QWidget*>(ui->txtEmail), static_cast<QWidget*>(ui->txtName),
                           static_cast<QWidget*>(ui->txtReply)})
            SetFieldColour(w, kFieldGrey);
    }
}

void TTabEmail::rbMapiClick() {
    showTransport(true);
}

void TTabEmail::rbSmtpClick() {
    showTransport(false);
}

// Sets the layout, enabling and colours for one transport without regard to the Enable box. That
// is enough for a click on a radio button, as chkEmailClick disables both buttons while e-mail is
// off; other callers follow it with chkEmailClick.
void TTabEmail::showTransport(bool mapi) {
    ui->lblReply->setVisible(!mapi);
    ui->txtReply->setVisible(!mapi);
    ui->cmdRecipientList->setVisible(mapi);
    QGridLayout* grid = ui->layUserInfo;
    // A widget's span is fixed when it is added, so each field is taken out and added again; it
    // stays a child of its parent meanwhile. From column 1 the name covers columns 1 to 3 with
    // MAPI, leaving column 4 free, and 1 to 4 with SMTP. The address covers 1 to 4 with MAPI and
    // column 1 alone with SMTP.
    grid->removeWidget(ui->txtName);
    grid->addWidget(ui->txtName, 0, 1, 1, mapi ? 3 : 4);
    grid->removeWidget(ui->txtEmail);
    grid->addWidget(ui->txtEmail, 1, 1, 1, mapi ? 4 : 1);
    for (QWidget* w : {static_cast<QWidget*>(ui->txtSmtpAddress),
                       static_cast<QWidget*>(ui->spnSmtpPort),
                       static_cast<QWidget*>(ui->tbSmtpTimeout),
                       static_cast<QWidget*>(ui->fraServerInfo),
                       static_cast<QWidget*>(ui->txtEmail)})
        w->setEnabled(!mapi);
    const QColor colour = mapi ? kFieldGrey : WindowColour();
    SetFieldColour(ui->txtEmail, colour);
    SetFieldColour(ui->txtSmtpAddress, colour);
    SetFieldColour(ui->spnSmtpPort, colour);
}

void TTabEmail::tbSmtpTimeoutChange() {
    showTimeout(ui->tbSmtpTimeout, ui->lblSmtpTimeout);
}

void TTabEmail::cmdRecipientListClick() {
    TMapiLoader& loader = mapiLoader();
    // Whatever happens below, the recipients are released and a session logged off, in that
    // order.
    struct Release {
        TMapiLoader& loader;
        // Zero means that no session is open, and the destructor then skips the logoff.
        MapiSession session = 0;
        std::vector<MapiRecipDesc> picked;
        // Runs on every way out of the click handler, exceptions included. Nothing may escape from
        // it, because an exception leaving a destructor ends the program.
        ~Release() {
            try {
                if (!picked.empty()) loader.MAPIFreeBuffer(&picked);
                if (session != 0) loader.MAPILogoff(session, 0, 0, 0);
            } catch (...) {
            }
        }
    } held{loader, 0, {}};

    std::string profile;
    if (defaultMapiProfile(profile)) {
        // The logon is optional. If it fails, the error is shown and the method still goes on to
        // the address book, now without a session.
        const MapiResult r = loader.MAPILogon(0, profile, "", mapiNewSession, 0, held.session);
        if (r != mapiSuccess) {
            // Reset so that neither the choice of flags below nor the destructor takes a failed
            // logon for an open session.
            held.session = 0;
            errorBox(mapiErrorMessage(r));
        }
    }
    // With a session from the default profile only the address dialog is asked for. With session 0
    // the flags also request the logon dialog and a new session.
    const uint32_t flags =
        held.session != 0 ? mapiDialog : mapiLogonUi | mapiNewSession | mapiDialog;
    const MapiResult r = loader.MAPIAddress(held.session, 0, "", 1, "", {}, flags, 0, held.picked);
    // Success alone is not enough: any count other than one goes to the next branch and leaves
    // both fields unchanged. A cancelled dialog matches none of the branches and ends without a
    // message.
    if (r == mapiSuccess && held.picked.size() == 1) {
        ui->txtName->setText(QString::fromStdString(held.picked[0].name));
        ui->txtEmail->setText(QString::fromStdString(held.picked[0].address));
    } else if (r == mapiSuccess) {
        errorBox(std::string(kRecipientHeading) +
                 "Only one recipient may be specified, although you may specify a distribution "
                 "list to be the recipient if more than one destination email address is "
                 "required.");
    } else if (r != mapiUserAbort) {
        errorBox(mapiErrorMessage(r));
    }
}

// The Enable box is not consulted, so the name is resolved whenever MAPI is the chosen transport,
// even with e-mail switched off. Session 0 and no dialog flags are passed.
std::optional<TOkFailure> TTabEmail::okCheck() {
    if (!ui->rbMapi->isChecked()) return std::nullopt;
    MapiRecipDesc recipient;
    const MapiResult r =
        mapiLoader().MAPIResolveName(0, 0, ui->txtName->text().toStdString(), 0, 0, recipient);
    if (r == mapiSuccess) {
        ui->txtName->setText(QString::fromStdString(recipient.name));
        ui->txtEmail->setText(QString::fromStdString(recipient.address));
        // Released only after both texts have been copied into the fields.
        mapiLoader().MAPIFreeBuffer(&recipient);
    } else if (r == mapiErrorAmbiguousRecipient) {
        return TOkFailure{TOkFailure::Kind::goOn, ui->txtName,
                          std::string(kRecipientHeading) +
                              "The recipient specified has not been or could not be resolved to "
                              "a unique address list entry."};
    }
    return std::nullopt;
}

// Setting a box or button from code does not emit clicked, so each handler is called explicitly
// after its control is set.
void TTabEmail::loadFrom(const TSessionRecord& r) {
    ui->chkEmail->setChecked(r.EmailEnabled);
    chkEmailClick();
    // Without MAPI a record that holds it is shown as SMTP, and storeTo then writes TransportMapi
    // as false.
    if (mapi_ && r.TransportMapi) {
        ui->rbMapi->setChecked(true);
        rbMapiClick();
    } else {
        ui->rbSmtp->setChecked(true);
        rbSmtpClick();
    }
    ShowText(ui->txtName, QString::fromStdString(r.EmailName));
    ShowText(ui->txtEmail, QString::fromStdString(r.EmailAddrOrig));
    ShowText(ui->txtReply, QString::fromStdString(r.EmailAddrReply));
    ShowText(ui->txtSmtpAddress, QString::fromStdString(r.SmtpAddr));
    // A negative stored port is shown as 0.
    ui->spnSmtpPort->showStored(std::max(r.SmtpPort, 0));
    ui->tbSmtpTimeout->setValue(r.SmtpTimeoutPosition);
    // The slider signals only a changed value; this call keeps the label right when the stored
    // position equals the current one.
    tbSmtpTimeoutChange();
    // The state after loading is the one the Enable box gives (the dialog runs it once more when
    // the session is open).
    chkEmailClick();
}

// Hidden and disabled fields are stored too, so the server, port and reply address survive a
// switch to MAPI.
void TTabEmail::storeTo(TSessionRecord& r) const {
    r.EmailEnabled = ui->chkEmail->isChecked();
    r.TransportMapi = ui->rbMapi->isChecked();
    r.EmailName = ui->txtName->text().toStdString();
    r.EmailAddrOrig = ui->txtEmail->text().toStdString();
    r.EmailAddrReply = ui->txtReply->text().toStdString();
    r.SmtpAddr = ui->txtSmtpAddress->text().toStdString();
    r.SmtpPort = ui->spnSmtpPort->value();
    r.SmtpTimeoutPosition = ui->tbSmtpTimeout->value();
}

}  // namespace zel
