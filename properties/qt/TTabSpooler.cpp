// The two hidden groups stay in the layout but are never shown; keeping them as real boxes means
// the record's values pass through the same load and store as every visible control.
#include "properties/qt/TTabSpooler.h"

#include "guardian/GuardianNames.h"
#include "properties/qt/FieldText.h"
#include "ui_TTabSpooler.h"

namespace zel {

TTabSpooler::TTabSpooler(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabSpooler>()) {
    ui->setupUi(this);
    // Hidden boxes still hold their checked state, which is what lets loadFrom and storeTo use
    // them like visible ones.
    ui->grpVisibility->setVisible(false);
    ui->chkShowGridLines->setVisible(false);
}

TTabSpooler::~TTabSpooler() = default;

void TTabSpooler::loadFrom(const TSessionRecord& r) {
    ui->chkShowGroup->setChecked(r.ShowGroup);
    ui->chkShowAll->setChecked(r.ShowAll);
    // Checking one button is enough, as radio buttons of one group release each other. A value
    // outside the three cases checks none here.
    switch (r.JobAttachment) {
        case TJobAttachment::textOnly: ui->rbTextOnly->setChecked(true); break;
        case TJobAttachment::webPage: ui->rbWebPage->setChecked(true); break;
        case TJobAttachment::textPages: ui->rbTextPages->setChecked(true); break;
    }
    ui->chkShowGridLines->setChecked(r.GridLines_RS);
    ShowText(ui->edtDefaultCollector, QString::fromStdString(r.Collector));
    ui->cbOutputOnHold->setChecked(r.OutputOnHold);
}

void TTabSpooler::storeTo(TSessionRecord& r) const {
    r.ShowGroup = ui->chkShowGroup->isChecked();
    r.ShowAll = ui->chkShowAll->isChecked();
    // The last form is also the fallback: with neither of the first two buttons checked, textPages
    // is stored.
    r.JobAttachment = ui->rbTextOnly->isChecked()  ? TJobAttachment::textOnly
                      : ui->rbWebPage->isChecked() ? TJobAttachment::webPage
                                                   : TJobAttachment::textPages;
    r.GridLines_RS = ui->chkShowGridLines->isChecked();
    // Trimmed in the same way as in okCheck, so the name that was checked is the name that is
    // stored.
    r.Collector = ui->edtDefaultCollector->text().trimmed().toStdString();
    r.OutputOnHold = ui->cbOutputOnHold->isChecked();
}

// The frame runs this check only while the tab is visible, and before anything is written. A
// standardReport failure makes it show the report and end the OK at once, with the focus on the
// collector field.
std::optional<TOkFailure> TTabSpooler::okCheck() {
    const std::string collector = ui->edtDefaultCollector->text().trimmed().toStdString();
    if (!collector.empty() && !isValidProcessName(collector, ONT_Local, false, 8))
        return TOkFailure{TOkFailure::Kind::standardReport, ui->edtDefaultCollector,
                          "Invalid default collector name"};
    return std::nullopt;
}

}  // namespace zel
