// The window stands in for a mail client's address book, which Linux desktops do not offer to
// other programs; it asks only what the E-mail tab takes from a recipient.
#include "platform/mapi/qt/TfrmMapiRecipient.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UiServices.h"

namespace zel {

// Builds a modal dialog that asks for one mail recipient and hands back a filled record, or
// nothing on cancel. The constructor lays out the fields and buttons; AskMapiRecipient runs the
// window and reads recipient() once it was accepted. OK goes through cmdOkClick, which accepts
// only an address that passes the plausibility check, while Cancel rejects at once.
TfrmMapiRecipient::TfrmMapiRecipient(const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMapiRecipient"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Select Recipient") : caption);
    txtRecipientName = new QLineEdit(this);
    txtRecipientName->setObjectName(QStringLiteral("txtRecipientName"));
    txtRecipientName->setToolTip(QStringLiteral("Recipient Name"));
    txtRecipientAddress = new QLineEdit(this);
    txtRecipientAddress->setObjectName(QStringLiteral("txtRecipientAddress"));
    txtRecipientAddress->setToolTip(QStringLiteral("Recipient E-Mail Address"));
    txtRecipientAddress->setPlaceholderText(QStringLiteral("name@example.com"));
    txtRecipientAddress->setMinimumWidth(260);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Dialog buttons become the default when they get the focus; with this off, Enter on Cancel
    // still goes to OK.
    cmdCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), txtRecipientName);
    form->addRow(QStringLiteral("&E-Mail Address:"), txtRecipientAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The size hint comes from the layout, so the size can be fixed only after all rows and
    // buttons are in.
    setFixedSize(sizeHint());

    connect(cmdOk, &QPushButton::clicked, this, &TfrmMapiRecipient::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

mapi::MapiRecipDesc TfrmMapiRecipient::recipient() const {
    mapi::MapiRecipDesc r;
    r.recipClass = 1;
    r.address = txtRecipientAddress->text().trimmed().toStdString();
    r.name = txtRecipientName->text().trimmed().toStdString();
    if (r.name.empty()) r.name = r.address;
    return r;
}

void TfrmMapiRecipient::cmdOkClick() {
    // Trimmed just as recipient() does it, so the text checked here is the text returned later.
    const QString address = txtRecipientAddress->text().trimmed();
    if (!mapi::IsPlausibleMailAddress(address.toStdString())) {
        txtRecipientAddress->setFocus();
        uiServices().messageBox(
            "Error",
            "Recipient Address Error:\r\nThe e-mail address \"" + address.toStdString() +
                "\" is not valid. Please enter an address such as name@example.com.",
            MsgIcon::error, MsgButtons::ok);
        // Leaving without accept() keeps the dialog running with the typed text intact.
        return;
    }
    accept();
}

std::optional<mapi::MapiRecipDesc> AskMapiRecipient(const std::string& caption,
                                                    const TRecipientRunner& run) {
    TfrmMapiRecipient window(QString::fromStdString(caption), QApplication::activeWindow());
    // An empty run falls back to exec(); a given one must return QDialog::Accepted for the fields
    // to be read.
    if ((run ? run(window) : window.exec()) != QDialog::Accepted) return std::nullopt;
    return window.recipient();
}

}  // namespace zel
