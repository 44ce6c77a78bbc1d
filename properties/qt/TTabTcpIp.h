#pragma once
// The TCP / IP tab: the gateway's server name, IP family, host address and port, the link
// time-out, automatic log-off (for the products whose row shows it) and the "Internet Email"
// group with the machine's mail clients.
//
// Contract
// - OK checks, in order: server name empty; host address empty; an IPv4 address with "IPv6"
//   chosen or an IPv6 address with "IPv4" chosen (a host name passes either way). Each failure
//   focuses its field and stops the checks.
// - The server name limits what is typed to 32 characters; a longer stored name is shown and kept
//   whole (FieldText.h). The port (0..32767) and the minutes are spin edits that take a number
//   typed out of range as typed and bring it into range when they are left (TZelSpinEdit.h).
// - The time-out track bar holds positions 6 to 99; its label reads position x 10 + " sec.".
// - Automatic log-off: the minutes field is enabled only while the box is checked; checking it
//   raises the minutes to at least 5 (its lower bound while checked), unchecking sets them to 0.
// - The provider box (fillProviders) is enabled only with MAPI; it lists the mail clients sorted,
//   or only the machine's default when no client is listed, and selects the default (ignoring
//   case) or else the first entry.
#include <memory>
#include <string>
#include <vector>

#include "properties/qt/TConfigTab.h"

class QLabel;
class QSlider;

namespace Ui {
class TTabTcpIp;
}

namespace zel {

class TTabTcpIp : public TConfigTab {
    Q_OBJECT
  public:
    TTabTcpIp(TfrmConfigure& frame, QWidget* parent);
    ~TTabTcpIp() override;

    TSessionTab tab() const override { return TSessionTab::TcpIp; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;
    std::optional<TOkFailure> okCheck() override;

    void fillProviders(bool enabled, std::vector<std::string> clients,
                       const std::string& defaultClient);
    // The provider box's text ("" when it is empty).
    std::string providerText() const;

    void tbGateTimeoutChange();
    void chkEnableAutoOffClick();

  private:
    std::unique_ptr<Ui::TTabTcpIp> ui;
};

// The time-out label: position x 10 followed by " sec.".
void showTimeout(QSlider* trackBar, QLabel* label);
// 4 for an IPv4 address, 6 for an IPv6 address, 0 for anything else (a host name).
int ipFamilyOf(const QString& address);

}  // namespace zel
