#pragma once
// The Deleted Sessions window: the sessions deleted in the kept history of one product version
// (newest first: name, when, by which action, and the address, port and server they had), and
// Restore, which puts the selected ones back.
//
// Contract
// - A window of its own beside the explorer (its owner), not modal; the owner keeps one and
//   shows it again for another version with showVersion. It reads the history whenever it is
//   shown, its version changes, or refresh() is called; nothing is kept between reads.
// - cboVersion lists every version of every client product in the registry ("QMV 3.1.0"), and
//   the shown version when the registry no longer has it.
// - cmdRestore (on only with a selection) restores the selected sessions as one history entry,
//   each under its own name. A name taken now (by a session in the registry or by another one of
//   the same restore) is asked for through the UI-services text question, with the rules of a
//   rename (store/SessionNameRules.h) and its messages; a cancelled question restores nothing.
//   Errors of the registry or the history show the standard error report and restore nothing.
// - onRestored gets the id of the entry after each restore (the owner shows the sessions).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/history/SessionHistory.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace Ui {
class TfrmDeletedSessions;
}

namespace zel {

class TfrmDeletedSessions : public QDialog {
    Q_OBJECT
  public:
    enum Column { colName, colDeleted, colBy, colAddress, colPort, colServer };

    explicit TfrmDeletedSessions(QWidget* owner);
    ~TfrmDeletedSessions() override;

    // Shows the sessions of one version (as the registry spells product and version).
    void showVersion(const std::string& product, const std::string& version);
    const std::string& product() const { return product_; }
    const std::string& version() const { return version_; }

    std::function<void(int64_t entry)> onRestored;

    QComboBox* cboVersion() const;
    QTreeWidget* lvDeleted() const;
    QLabel* lblCount() const;
    QPushButton* cmdRestore() const;
    QPushButton* cmdClose() const;

  public slots:
    void refresh();
    void cmdRestoreClick();

  private:
    void fillVersions();
    void cboVersionChange(int index);
    void updateButtons();
    // The name a selected session comes back under, asked for when its own is taken; nothing
    // when the user cancelled.
    std::optional<std::string> nameFor(const history::DeletedSession& session,
                                       const std::vector<std::string>& chosen);

    std::unique_ptr<Ui::TfrmDeletedSessions> ui_;
    std::string product_, version_;
    std::vector<history::DeletedSession> rows_;  // as lvDeleted shows them
    bool filling_ = false;
};

}  // namespace zel
