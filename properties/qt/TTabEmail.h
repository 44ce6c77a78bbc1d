#pragma once
// The Email tab: notification e-mail of the session, through the machine's Simple MAPI or an SMTP
// server, with the sender's name and address and a reply address.
//
// Contract
// - Without MAPI (mapiInstalled false when the dialog opened) "MAPI" cannot be chosen: SMTP is
//   checked whatever the session holds, and no MAPI function is called from this tab.
// - chkEmailClick / rbMapiClick / rbSmtpClick keep the enabling and colours of the fields (an
//   enabled field the window colour, a disabled one grey RGB(229,229,229)). With MAPI the reply
//   field and its label are hidden, the "..." button shows and the address field is disabled; it
//   is filled from the address book or by the OK name check only. With SMTP the button is hidden
//   and the name field reaches over its place.
// - cmdRecipientListClick picks the sender from the MAPI address book: an optional logon on the
//   default profile, MAPIAddress, then the recipients released and the session logged off,
//   whatever happened. Messages go through uiServices() ("Error", error symbol, OK).
// - okCheck (only with MAPI chosen): the name is resolved through MAPI; a resolved name replaces
//   name and address; an ambiguous name fails OK with its message and lets the later checks run;
//   any other result changes nothing.
#include <memory>

#include "properties/qt/TConfigTab.h"

namespace Ui {
class TTabEmail;
}

namespace zel {

class TTabEmail : public TConfigTab {
    Q_OBJECT
  public:
    TTabEmail(TfrmConfigure& frame, QWidget* parent);
    ~TTabEmail() override;

    TSessionTab tab() const override { return TSessionTab::Email; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;
    std::optional<TOkFailure> okCheck() override;

    void chkEmailClick();
    void rbMapiClick();
    void rbSmtpClick();
    void tbSmtpTimeoutChange();
    void cmdRecipientListClick();

  private:
    // The fields of one transport: MAPI (true) or SMTP (false).
    void showTransport(bool mapi);

    std::unique_ptr<Ui::TTabEmail> ui;
    bool mapi_ = false;
};

}  // namespace zel
