#pragma once
// The Options tab (BASTIONE): the product features the client offers, the Guardian commands it
// confirms, how deletions behave, the Safeguard policy it opens at logon and its lookup filter.
//
// Contract
// - Feature boxes: "All" checks and disables the five feature boxes; unchecking it enables them
//   again (they stay checked). "Policy Management" checked keeps "Safeguard Management" checked
//   and disabled. Loading applies the same rules to the stored codes; storing gives "SMPMLSRQBW"
//   with "All", else the codes of the checked boxes in the order SM, PM, LS, RQ, BW.
// - Open policy: edtLoadPolicy is enabled, in the window colour, exactly while "Always open this
//   policy:" is checked, and grey RGB(229,229,229) otherwise. Clicking that button while the
//   dialog shows gives the field the focus. Its text is stored (trimmed) only in that mode.
// - The "List" box is the CONFIRM_CONTINUE flag.
#include <memory>

#include "properties/qt/TConfigTab.h"

namespace Ui {
class TTabOptions;
}

namespace zel {

class TTabOptions : public TConfigTab {
    Q_OBJECT
  public:
    TTabOptions(TfrmConfigure& frame, QWidget* parent);
    ~TTabOptions() override;

    TSessionTab tab() const override { return TSessionTab::Options; }
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;

    void chkAllClick();
    void chkPolicyMgmtClick();
    void rbOpenPolicyClick();

  private:
    // Enables edtLoadPolicy and sets its colour by the checked open-policy button.
    void showPolicyField();

    std::unique_ptr<Ui::TTabOptions> ui;
};

}  // namespace zel
