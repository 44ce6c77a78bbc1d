// The figures are computed in the core (properties/MemoryPool.h); this tab only shows them. The
// estimate listens to the typed text rather than the value, so it follows every key stroke even
// while the text is outside the field's range.
#include "properties/qt/TTabMemoryPool.h"

#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "properties/MemoryPool.h"
#include "properties/ProductTabs.h"
#include "properties/qt/FieldColours.h"
#include "properties/qt/FieldText.h"
#include "store/TextToInt.h"
#include "ui_TTabMemoryPool.h"

namespace zel {

TTabMemoryPool::TTabMemoryPool(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabMemoryPool>()) {
    ui->setupUi(this);
    ui->spnMemory->setRange(kMemoryPoolMinEntries, kMemoryPoolMaxEntries);
    ui->spnMemory->setSingleStep(kMemoryPoolStep);
    // The editor signals every key stroke; the spin box signals the values that it sets itself
    // without a key stroke (the arrows, and the bound taken when the field is left), which its
    // editor does not.
    QLineEdit* typed = ui->spnMemory->findChild<QLineEdit*>();
    typed->setMaxLength(7);
    connect(typed, &QLineEdit::textChanged, this, &TTabMemoryPool::spnMemoryChange);
    connect(ui->spnMemory, &QSpinBox::valueChanged, this, &TTabMemoryPool::spnMemoryChange);
    for (QLineEdit* field : {ui->txtMemoryLoad, ui->txtAvailPhys, ui->txtAvailPageFile,
                             ui->txtAvailTotal, ui->txtTotalPhys, ui->txtTotalPageFile,
                             ui->txtTotalTotal, ui->txtMemAlloc}) {
        SetFieldColour(field, ButtonFaceColour());
        field->setCursorPosition(0);
    }
    ui->lblMemoryLoad->setVisible(false);
    ui->txtMemoryLoad->setVisible(false);
}

TTabMemoryPool::~TTabMemoryPool() = default;

void TTabMemoryPool::customizeForProduct(const TProductTabs& row) {
    if (row.refreshMemory) tabQmvMemoryShow();
}

void TTabMemoryPool::tabQmvMemoryShow() {
    showMemoryStatus(platform::ReadMemoryStatus());
}

void TTabMemoryPool::showMemoryStatus(const platform::TMemoryStatus& status) {
    status_ = status;
    const TMemoryFigures f = MemoryFigures(status);
    ShowText(ui->txtMemoryLoad, QString::fromStdString(f.memoryLoad));
    ShowText(ui->txtAvailPhys, QString::fromStdString(f.availPhys));
    ShowText(ui->txtAvailPageFile, QString::fromStdString(f.availPageFile));
    ShowText(ui->txtAvailTotal, QString::fromStdString(f.availTotal));
    ShowText(ui->txtTotalPhys, QString::fromStdString(f.totalPhys));
    ShowText(ui->txtTotalPageFile, QString::fromStdString(f.totalPageFile));
    ShowText(ui->txtTotalTotal, QString::fromStdString(f.totalTotal));
    spnMemoryChange();
}

void TTabMemoryPool::spnMemoryChange() {
    const int64_t entries =
        textToIntDef(ui->spnMemory->cleanText().toStdString(), kMemoryPoolMinEntries);
    ShowText(ui->txtMemAlloc, QString::fromStdString(MegabyteText(
                                  static_cast<uint64_t>(BufferEstimateMegabytes(entries)))));
}

void TTabMemoryPool::loadFrom(const TSessionRecord& r) {
    ui->spnMemory->showStored(std::max(r.QmvMemoryPool, 0));
    spnMemoryChange();
}

void TTabMemoryPool::storeTo(TSessionRecord& r) const {
    r.QmvMemoryPool = ui->spnMemory->value();
}

}  // namespace zel
