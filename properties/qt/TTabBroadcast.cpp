// The ACL group is hidden rather than removed for VISTRA so that "Multi_ACL" passes through the
// same load and store as on BASTIONE.
#include "properties/qt/TTabBroadcast.h"

#include <QTabWidget>

#include "properties/ProductTabs.h"
#include "properties/qt/TfrmConfigure.h"
#include "ui_TTabBroadcast.h"

namespace zel {

TTabBroadcast::TTabBroadcast(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabBroadcast>()) {
    ui->setupUi(this);
    // The signal comes for a turn to whichever page, so the slot compares the current page with
    // this tab before it moves the focus. Inside the lambda, this-> reaches the frame() method,
    // which the constructor's parameter of the same name hides.
    connect(frame.pgcConfig, &QTabWidget::currentChanged, this, [this] {
        if (this->frame().pgcConfig->currentWidget() == this) tbsBastioneBroadcastEnter();
    });
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TTabBroadcast::~TTabBroadcast() = default;

void TTabBroadcast::customizeForProduct(const TProductTabs& row) {
    const bool withoutAcl = row.broadcastWithoutAclGroup;
    ui->grpMultiAclProc->setVisible(!withoutAcl);
    // The group leaves its old cell first, so a repeated call with either kind of row ends with
    // one placement: row 1 from column 0 across two columns, or column 1 alone.
    ui->layBroadcastTab->removeWidget(ui->grpBroadcast);
    if (withoutAcl)
        ui->layBroadcastTab->addWidget(ui->grpBroadcast, 1, 0, 1, 2);
    else
        ui->layBroadcastTab->addWidget(ui->grpBroadcast, 1, 1, 1, 1);
}

void TTabBroadcast::tbsBastioneBroadcastEnter() {
    // With none of the three checked, the focus stays where it was.
    for (QRadioButton* rb : {ui->rbAdd, ui->rbAlter, ui->rbBoth})
        if (rb->isChecked()) rb->setFocus();
}

void TTabBroadcast::loadFrom(const TSessionRecord& r) {
    switch (r.Multi_Command) {
        case TMultiCommand::Add: ui->rbAdd->setChecked(true); break;
        case TMultiCommand::Alter: ui->rbAlter->setChecked(true); break;
        case TMultiCommand::Both: ui->rbBoth->setChecked(true); break;
    }
    (r.Multi_ACL == TMultiACL::Repl ? ui->rbAclReplace : ui->rbAclAdd)->setChecked(true);
    ui->chkPromptOptions->setChecked(r.ConfirmMulti);
    ui->chkPromptBroadcast->setChecked(r.Broadcast_Select);
}

void TTabBroadcast::storeTo(TSessionRecord& r) const {
    // Both is the fallback: it is stored whenever neither rbAdd nor rbAlter is checked.
    r.Multi_Command = ui->rbAdd->isChecked()     ? TMultiCommand::Add
                      : ui->rbAlter->isChecked() ? TMultiCommand::Alter
                                                 : TMultiCommand::Both;
    r.Multi_ACL = ui->rbAclReplace->isChecked() ? TMultiACL::Repl : TMultiACL::Add;
    r.ConfirmMulti = ui->chkPromptOptions->isChecked();
    r.Broadcast_Select = ui->chkPromptBroadcast->isChecked();
}

}  // namespace zel
