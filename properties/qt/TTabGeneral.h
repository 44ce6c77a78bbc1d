#pragma once
// The General tab: application and version, the logon (user, stored password, password mask),
// the comment, the utility's confirm-on-exit choice and the time zone.
//
// Contract
// - The time-zone box lists every zone of SystemTimeZones() in its order and cannot be changed;
//   loading selects the zone whose standard name equals the record's zone's (ignoring case). When
//   none does, the record's zone itself is added as the last entry and selected, so that storing
//   keeps the machine's own zone record.
// - Unchecking "Store Password" empties the password field at once; the field is enabled only
//   while the box is checked. It shows every character of the password as "*".
// - The logon name (32), password (64), mask (8) and comment (128) limit what is typed; a longer
//   stored logon name or mask is shown and kept whole (FieldText.h).
// - The mask field (label lblMask, field txtPwdMask) shows only for the products whose row says
//   so; its ellipsis action "txtPwdMaskButton" opens the password mask dialog.
#include <memory>
#include <optional>

#include "platform/timezones/TimeZoneInformation.h"
#include "properties/qt/TConfigTab.h"

class QAction;

namespace Ui {
class TTabGeneral;
}

namespace zel {

class TTabGeneral : public TConfigTab {
    Q_OBJECT
  public:
    TTabGeneral(TfrmConfigure& frame, QWidget* parent);
    ~TTabGeneral() override;

    TSessionTab tab() const override { return TSessionTab::General; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;

    void setApplication(const QString& name, const QString& version);
    // Fails storing for a password the stored form cannot hold: page, field and message.
    QWidget* passwordField() const;

    void chkSavePwdClick();
    void txtPwdMaskButtonClick();

  private:
    void fillTimeZones();
    void selectTimeZone(const std::optional<TTimeZoneInformation>& zone);

    std::unique_ptr<Ui::TTabGeneral> ui;
    QAction* txtPwdMaskButton = nullptr;
    std::optional<TTimeZoneInformation> extraZone_;
};

}  // namespace zel
