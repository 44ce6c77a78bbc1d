// The list view is the list: its rows are read back in their shown order when the rules run and
// when the record is stored, so sorting by a column changes the stored order as the user sees it.
#include "properties/qt/TTabDefaultSubvolume.h"


#include <QRadioButton>

#include "guardian/qt/TFormACL.h"
#include "platform/UiServices.h"
#include "platform/qt/ImageLibrary.h"
#include "properties/AclTemplateList.h"
#include "properties/qt/FieldText.h"
#include "properties/qt/ModalRunner.h"
#include "properties/qt/TfrmConfigure.h"
#include "ui_TTabDefaultSubvolume.h"

namespace zel {

namespace {

constexpr int kUserIdWidth = 175;
constexpr int kGrantWidth = 80;
// The ACL entry dialog for the template: a subvolume (object kind 2), local users only.
constexpr uint8_t kTemplateValue = 1;
constexpr int16_t kSubvolumeKind = 2;

// Reads the bytes as UTF-8, the encoding toStdString writes, so a text passes from record to row
// and back unchanged.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

void errorBox(const std::string& text) {
    uiServices().messageBox("Error", text, MsgIcon::error, MsgButtons::ok);
}

}  // namespace

TTabDefaultSubvolume::TTabDefaultSubvolume(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabDefaultSubvolume>()) {
    ui->setupUi(this);
    ui->cboOwner->addItems({QStringLiteral("newgroup,newmember"), QStringLiteral("newgroup,255")});
    // Filling an empty combo box selects its first entry; -1 undoes that, so the field starts
    // empty rather than with "newgroup,newmember". NoInsert keeps an owner typed and confirmed
    // with Enter out of the drop-down list.
    ui->cboOwner->setCurrentIndex(-1);
    ui->cboOwner->setInsertPolicy(QComboBox::NoInsert);
    ui->SpeedButton1->setIcon(
        QIcon(ImageLibrary::instance().bitmap(QStringLiteral("IDB_16_BROWSE_USER"))));

    TStripListView* list = ui->lvAcl;
    list->addColumn(QStringLiteral("User ID"), kUserIdWidth);
    list->addColumn(QStringLiteral("Grant"), kGrantWidth);
    list->addColumn(QStringLiteral("Permission"), -1);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->sortProc = [this](const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) {
        return compareRows(a, b, column);
    };

    connect(ui->SpeedButton1, &QToolButton::clicked, this,
            &TTabDefaultSubvolume::cboOwnerButtonClick);
    // The button passes itself as sender, which makes cmdNewClick open a blank entry;
    // lvAcl1DblClick passes the list instead to edit the selected one.
    connect(ui->cmdNew, &QPushButton::clicked, this, [this] { cmdNewClick(ui->cmdNew); });
    connect(ui->cmdChg, &QPushButton::clicked, this, &TTabDefaultSubvolume::cmdChgClick);
    connect(ui->cmdDel, &QPushButton::clicked, this, &TTabDefaultSubvolume::cmdDelClick);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TTabDefaultSubvolume::lvAcl1DblClick);
}

TTabDefaultSubvolume::~TTabDefaultSubvolume() = default;

// The locale's comparison may return any negative or positive number, so it is reduced to -1, 0 or
// 1 before the list's direction is applied. For "a" against "b" the result is -1 ascending and 1
// descending; equal texts give 0 both ways.
int TTabDefaultSubvolume::compareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b,
                                      int column) const {
    const int order = QString::localeAwareCompare(a.text(column), b.text(column));
    const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
    return ui->lvAcl->sortAscending() ? sign : -sign;
}

void TTabDefaultSubvolume::setRow(QTreeWidgetItem& row, const TAclEntry& e) {
    row.setText(0, q(e.userId));
    row.setText(1, q(e.grant));
    row.setText(2, q(e.permission));
}

// Element i comes from row i, and okCheck and cmdNewClick rely on that to turn an index back into
// a row. The columns are user ID, grant and permission, in the order that setRow, loadFrom and
// bufferSelected also use; change them together.
std::vector<TAclEntry> TTabDefaultSubvolume::entries() const {
    std::vector<TAclEntry> out;
    const TStripListView* list = ui->lvAcl;
    out.reserve(size_t(list->rowCount()));
    for (int i = 0; i < list->rowCount(); ++i) {
        const QTreeWidgetItem* row = list->row(i);
        out.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                       row->text(2).toStdString()});
    }
    return out;
}

void TTabDefaultSubvolume::loadFrom(const TSessionRecord& r) {
    ShowText(ui->cboOwner->lineEdit(), q(r.SubVolOwner));
    // Emptied first, so that loading again replaces the rows instead of adding to them.
    ui->lvAcl->clear();
    for (const TAclEntry& e : r.DefaultACLs)
        ui->lvAcl->addRow(q(e.userId), {q(e.grant), q(e.permission)});
}

void TTabDefaultSubvolume::storeTo(TSessionRecord& r) const {
    // The owner is stored as it stands in the field; lower case and trimming come from okCheck,
    // which has to run before this for them to reach the record.
    r.SubVolOwner = ui->cboOwner->currentText().toStdString();
    r.DefaultACLs = entries();
}

std::optional<TOkFailure> TTabDefaultSubvolume::okCheck() {
    // The owner is normalised before it is judged: " NewGroup,255 " becomes "newgroup,255". The
    // field is rewritten only when the text differs, and it keeps the new text even if the check
    // then fails.
    const QString owner = ui->cboOwner->currentText().toLower().trimmed();
    if (owner != ui->cboOwner->currentText()) ui->cboOwner->setEditText(owner);
    if (!TfrmConfigure::isValidOwnerId(owner))
        return TOkFailure{TOkFailure::Kind::stop, ui->cboOwner,
                          "The OWNER ID specified on the \"Default Subvolume\" tab, is invalid.  "
                          "Please enter a valid OWNER ID."};
    if (auto problem = CheckStorableAcl(entries())) {
        // The problem's index counts the entries just read from the list, so it is also the number
        // of the row to select.
        ui->lvAcl->setCurrentItem(ui->lvAcl->row(int(problem->index)));
        return TOkFailure{TOkFailure::Kind::stop, ui->lvAcl, problem->message};
    }
    return std::nullopt;
}

void TTabDefaultSubvolume::cboOwnerButtonClick() {
    uiServices().messageBox("Information",
                            "Feature Not Available:\r\nSorry, the user look up feature is not "
                            "available.",
                            MsgIcon::information, MsgButtons::ok);
}

// Copies the selected row into editBuffer_, from which cmdNewClick fills the dialog. Without a
// selection it returns false and leaves the buffer alone.
bool TTabDefaultSubvolume::bufferSelected() {
    const QTreeWidgetItem* row = ui->lvAcl->selectedRow();
    if (!row) return false;
    editBuffer_ = {row->text(0).toStdString(), row->text(1).toStdString(),
                   row->text(2).toStdString()};
    return true;
}

// Serves both adding and editing, told apart by the sender: the list means edit, with editBuffer_
// filled beforehand by bufferSelected; another sender starts from an empty entry.
void TTabDefaultSubvolume::cmdNewClick(QObject* sender) {
    const bool fromList = sender == ui->lvAcl;
    const TAclEntry initial = fromList ? editBuffer_ : TAclEntry{};
    TFormACL form(&frame());
    form.RBLocal()->setChecked(true);
    form.RBRemote()->setEnabled(false);
    form.setupEntry(true, kTemplateValue, QString(), kSubvolumeKind, q(initial.permission),
                    q(initial.grant), q(initial.userId));
    // OK applies the entry and ends the loop; Apply (mrIgnore) applies it and runs the same form
    // again, with its controls as the user left them.
    for (;;) {
        const int result = RunModal(form);
        // Anything but OK and Apply (Cancel, Escape, the window closed) ends without a change.
        if (result != TFormACL::mrOk && result != TFormACL::mrIgnore) break;
        // Read anew on each pass, so that a second Apply works on the rows the first one changed
        // or added.
        std::vector<TAclEntry> list = entries();
        std::optional<size_t> selected;
        if (fromList)
            if (QTreeWidgetItem* row = ui->lvAcl->selectedRow())
                selected = size_t(ui->lvAcl->indexOfTopLevelItem(row));
        const TAclApplyResult applied = ApplyAclEntry(list, form.getEntry(), selected);
        // Changed rows are rewritten before a new one is added, while the indices into the list
        // still match the row numbers. An appended entry is the last of the list.
        for (size_t i : applied.changed) setRow(*ui->lvAcl->row(int(i)), list[i]);
        if (applied.appended) {
            const TAclEntry& e = list.back();
            ui->lvAcl->addRow(q(e.userId), {q(e.grant), q(e.permission)});
        }
        if (result != TFormACL::mrIgnore) break;
    }
}

void TTabDefaultSubvolume::lvAcl1DblClick() {
    // A double click that leaves no row selected does nothing.
    if (bufferSelected()) cmdNewClick(ui->lvAcl);
}

void TTabDefaultSubvolume::cmdChgClick() {
    // Checked here because lvAcl1DblClick stays silent without a selection, and the button should
    // tell the user why nothing opens.
    if (!ui->lvAcl->selectedRow()) {
        errorBox("Please select a User ID to edit.");
        return;
    }
    lvAcl1DblClick();
}

void TTabDefaultSubvolume::cmdDelClick() {
    QTreeWidgetItem* row = ui->lvAcl->selectedRow();
    if (!row) {
        errorBox("Please select an ACL entry to delete.");
        return;
    }
    const std::string question = "Are you sure you want to delete the ACL entry\r\nfor " +
                                 row->text(0).toStdString() + "?";
    // Deleting a QTreeWidgetItem also takes it out of its tree. No other copy of the list needs
    // updating, since entries() reads the rows that remain.
    if (uiServices().messageBox("Confirm", question, MsgIcon::question, MsgButtons::yesNo) ==
        MsgResult::yes)
        delete row;
}

}  // namespace zel
