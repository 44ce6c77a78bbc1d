// The family check only refuses an address of the other family: a host name is resolved by the
// client and may give either.
#include "properties/qt/TTabTcpIp.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "properties/ProductTabs.h"
#include "properties/qt/FieldText.h"
#include "store/IpAddress.h"
#include "store/StringUtils.h"
#include "ui_TTabTcpIp.h"

namespace zel {

void showTimeout(QSlider* trackBar, QLabel* label) {
    label->setText(QString::fromStdString(TimeoutLabel(trackBar->value())));
}

int ipFamilyOf(const QString& address) {
    const std::string text = address.trimmed().toStdString();
    if (IsIPv4Address(text)) return 4;
    if (IsIPv6Address(text)) return 6;
    return 0;
}

TTabTcpIp::TTabTcpIp(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabTcpIp>()) {
    ui->setupUi(this);
    LimitTyping(ui->txtServerProc);
    ui->tbGateTimeout->setRange(kGateTimeoutMinPosition, kGateTimeoutMaxPosition);
    ui->spnAutoLogoff->setMaximum(kAutoLogoffMaxMinutes);
    connect(ui->tbGateTimeout, &QSlider::valueChanged, this, &TTabTcpIp::tbGateTimeoutChange);
    connect(ui->chkEnableAutoOff, &QCheckBox::clicked, this, &TTabTcpIp::chkEnableAutoOffClick);
    // Sets the label explicitly, because the range was set before the signal was connected and the
    // slider may not move again before the tab shows.
    tbGateTimeoutChange();
}

TTabTcpIp::~TTabTcpIp() = default;

void TTabTcpIp::customizeForProduct(const TProductTabs& row) {
    ui->pnlAutoOff->setVisible(row.showAutoLogoff);
}

void TTabTcpIp::tbGateTimeoutChange() {
    showTimeout(ui->tbGateTimeout, ui->lblGateTimeout);
}

// Also called by loadFrom, since setChecked does not emit clicked.
void TTabTcpIp::chkEnableAutoOffClick() {
    const bool on = ui->chkEnableAutoOff->isChecked();
    ui->spnAutoLogoff->setEnabled(on);
    if (on) {
        // Read before the lower bound changes: 0 minutes become 5, while 12 stay 12.
        const int minutes = std::max(ui->spnAutoLogoff->value(), kAutoLogoffMinMinutes);
        ui->spnAutoLogoff->setMinimum(kAutoLogoffMinMinutes);
        ui->spnAutoLogoff->setValue(minutes);
    } else {
        // The bound has to drop first; with the minimum still at 5, setValue(0) would be raised
        // back to 5.
        ui->spnAutoLogoff->setMinimum(0);
        ui->spnAutoLogoff->setValue(0);
    }
}

// The list is taken by value, so sorting it does not disturb the caller's copy. The frame calls
// this when it opens a session, not on a reload, so a reload keeps the provider chosen in the box.
void TTabTcpIp::fillProviders(bool enabled, std::vector<std::string> clients,
                              const std::string& defaultClient) {
    QComboBox* box = ui->cboEmailProviders;
    box->clear();
    box->setEnabled(enabled);
    // The box is already empty at this point, so providerText() gives "" without MAPI.
    if (!enabled) return;
    std::sort(clients.begin(), clients.end(), [](const std::string& a, const std::string& b) {
        return QString::localeAwareCompare(QString::fromStdString(a), QString::fromStdString(b)) <
               0;
    });
    for (const std::string& c : clients) box->addItem(QString::fromStdString(c));
    if (clients.empty()) {
        if (!defaultClient.empty()) box->addItem(QString::fromStdString(defaultClient));
        // With no client and no default the box is empty, and -1 selects nothing.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    // Stays 0 when the default is not listed. With "Alpha", "Beta", "Gamma" and the default
    // "beta", the loop stops at 1.
    int index = 0;
    for (int i = 0; i < box->count(); ++i)
        if (SameTextAscii(box->itemText(i).toStdString(), defaultClient)) {
            index = i;
            break;
        }
    box->setCurrentIndex(index);
}

std::string TTabTcpIp::providerText() const {
    return ui->cboEmailProviders->currentText().toStdString();
}

void TTabTcpIp::loadFrom(const TSessionRecord& r) {
    ShowText(ui->txtServerProc, QString::fromStdString(r.Server));
    (r.IPv6Mode ? ui->rbIPv6 : ui->rbIPv4)->setChecked(true);
    ShowText(ui->txtGateAddress, QString::fromStdString(r.Host_IP_Addr));
    // Limited before the cast, as a stored value above INT_MAX would not fit an int: 4294967295 is
    // passed on as 2147483647. showStored then keeps a port outside the field's range as it
    // stands.
    ui->spnGatePort->showStored(static_cast<int>(std::min<uint32_t>(r.TcpIp_Port, INT_MAX)));
    ui->tbGateTimeout->setValue(r.TimeoutPosition);
    // setValue emits nothing when the position is unchanged, so the label is refreshed here in any
    // case.
    tbGateTimeoutChange();
    // An earlier load may have left the lower bound at 5, which would keep a stored 0 from being
    // shown.
    ui->spnAutoLogoff->setMinimum(0);
    ui->spnAutoLogoff->setValue(std::clamp(r.AutoLogoff, 0, kAutoLogoffMaxMinutes));
    ui->chkEnableAutoOff->setChecked(r.AutoLogoff > 0);
    // Raises small stored values: 3 minutes check the box and become 5. A stored 0 or a negative
    // number leaves it unchecked with 0.
    chkEnableAutoOffClick();
}

void TTabTcpIp::storeTo(TSessionRecord& r) const {
    r.Server = ui->txtServerProc->text().toStdString();
    r.IPv6Mode = ui->rbIPv6->isChecked();
    r.Host_IP_Addr = ui->txtGateAddress->text().toStdString();
    r.TcpIp_Port = static_cast<uint32_t>(ui->spnGatePort->value());
    r.TimeoutPosition = ui->tbGateTimeout->value();
    r.AutoLogoff = ui->chkEnableAutoOff->isChecked() ? ui->spnAutoLogoff->value() : 0;
    // The frame replaces this with the machine's default client when the tab is not visible.
    r.MailProvider = providerText();
}

// Each failure is of the kind stop, on which the frame shows the message and ends the OK, so the
// user sees one problem at a time.
std::optional<TOkFailure> TTabTcpIp::okCheck() {
    auto fail = [](QWidget* focus, const char* message) {
        return TOkFailure{TOkFailure::Kind::stop, focus, message};
    };
    if (ui->txtServerProc->text().isEmpty())
        return fail(ui->txtServerProc, "Please fill the Server Name field.");
    if (ui->txtGateAddress->text().isEmpty())
        return fail(ui->txtGateAddress, "Please fill the Host Address field.");
    const int family = ipFamilyOf(ui->txtGateAddress->text());
    if (family == 4 && ui->rbIPv6->isChecked())
        return fail(ui->txtGateAddress, "IPv6 family selected but IPv4 address entered.");
    if (family == 6 && ui->rbIPv4->isChecked())
        return fail(ui->txtGateAddress, "IPv4 family selected but IPv6 address entered.");
    return std::nullopt;
}

}  // namespace zel
