#pragma once
// The Spooler tab: the form of spooler jobs attached to e-mail, the default collector and
// "Output on Hold". The group " Spooler Job Visibility " and "Show Grid Lines:" never show, for
// any product, but their boxes are loaded and stored with the tab so their values pass through.
//
// Contract: the OK check refuses a collector that, trimmed, is not empty and is not a local
// process name of at most 8 characters without keywords; the failure is the application's
// standard error report "Invalid default collector name".
#include <memory>

#include "properties/qt/TConfigTab.h"

namespace Ui {
class TTabSpooler;
}

namespace zel {

class TTabSpooler : public TConfigTab {
    Q_OBJECT
  public:
    TTabSpooler(TfrmConfigure& frame, QWidget* parent);
    ~TTabSpooler() override;

    TSessionTab tab() const override { return TSessionTab::Spooler; }
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;
    std::optional<TOkFailure> okCheck() override;

  private:
    std::unique_ptr<Ui::TTabSpooler> ui;
};

}  // namespace zel
