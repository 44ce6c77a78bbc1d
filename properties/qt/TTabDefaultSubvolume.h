#pragma once
// The Default Subvolume tab (BASTIONE): the protection template that the client applies to the
// Guardian default subvolume of a user or alias it creates: the owner id and an ACL list.
//
// Contract
// - cboOwner is an editable box offering "newgroup,newmember" and "newgroup,255"; the OK check
//   lower-cases and trims its text, then refuses it unless TfrmConfigure::isValidOwnerId accepts
//   it. Its text is stored as "SubVolOwner".
// - lvAcl shows one row per entry: user id, grant, permission. Its rows, in the order shown
//   (after any sorting), are the "DefaultACLs" subkey when stored.
// - New, Modify and a double click open the ACL entry dialog in template mode for a subvolume
//   (local only) and apply each entry it returns after OK or Apply by the rules of
//   AclTemplateList.h, showing the dialog again after Apply; Cancel ends, keeping the entries
//   applied so far. Modify without a selected row and Delete without one give an error; Delete
//   asks first. In-place editing of a row is refused.
// - The OK check also refuses a list that the subkey cannot hold as shown (CheckStorableAcl):
//   the row is selected and the list focused.
// - Clicking a column header sorts by that column with the locale's case-sensitive comparison.
#include <memory>
#include <optional>

#include "properties/qt/TConfigTab.h"

class QTreeWidgetItem;

namespace Ui {
class TTabDefaultSubvolume;
}

namespace zel {

class TTabDefaultSubvolume : public TConfigTab {
    Q_OBJECT
  public:
    TTabDefaultSubvolume(TfrmConfigure& frame, QWidget* parent);
    ~TTabDefaultSubvolume() override;

    TSessionTab tab() const override { return TSessionTab::DefaultSubvolume; }
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;
    std::optional<TOkFailure> okCheck() override;

    // The entries as the list shows them, in its order.
    std::vector<TAclEntry> entries() const;

    void cboOwnerButtonClick();
    // New (sender the button) or Modify and double click (sender the list, the edit buffer
    // holding the selected entry).
    void cmdNewClick(QObject* sender);
    void cmdChgClick();
    void lvAcl1DblClick();
    void cmdDelClick();

  private:
    // Copies the selected row into the edit buffer; false without a selection.
    bool bufferSelected();
    void setRow(QTreeWidgetItem& row, const TAclEntry& entry);
    int compareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) const;

    std::unique_ptr<Ui::TTabDefaultSubvolume> ui;
    // The entry that Modify or a double click is about to change.
    TAclEntry editBuffer_;
};

}  // namespace zel
