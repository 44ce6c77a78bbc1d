#pragma once
// The Memory Pool tab: the machine's memory and the size of the client's event buffer.
//
// Contract
// - The memory figures are a snapshot: tabQmvMemoryShow reads the machine once, when the dialog
//   opens for a product whose row asks for it; until then every figure shows "0".
// - The load field and its label are hidden but filled (the printed summary shows the load).
// - The buffer size field holds 2500 to 1048575 entries in steps of 25; a value typed outside is
//   brought to the nearest bound when the field loses the focus. The estimate follows the text as
//   typed (not a number: the lower bound).
#include <memory>

#include "platform/memory/MemoryStatus.h"
#include "properties/qt/TConfigTab.h"

namespace Ui {
class TTabMemoryPool;
}

namespace zel {

class TTabMemoryPool : public TConfigTab {
    Q_OBJECT
  public:
    TTabMemoryPool(TfrmConfigure& frame, QWidget* parent);
    ~TTabMemoryPool() override;

    TSessionTab tab() const override { return TSessionTab::MemoryPool; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;

    // Reads the machine's memory status and shows it.
    void tabQmvMemoryShow();
    // Shows a given status (the one tabQmvMemoryShow read, kept as memoryStatus()).
    void showMemoryStatus(const platform::TMemoryStatus& status);
    const platform::TMemoryStatus& memoryStatus() const { return status_; }
    void spnMemoryChange();

  private:
    std::unique_ptr<Ui::TTabMemoryPool> ui;
    platform::TMemoryStatus status_;
};

}  // namespace zel
