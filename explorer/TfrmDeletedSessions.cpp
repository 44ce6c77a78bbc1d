// The window reads the history of the hive the program uses (reg::Hive::current()) each time it
// lists: another window or program may have deleted or restored sessions since.
#include "explorer/TfrmDeletedSessions.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

#include "explorer/ui_TfrmDeletedSessions.h"
#include "forms/StandardErrorReport.h"
#include "platform/UiServices.h"
#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"
#include "store/SessionNameRules.h"

namespace zel {

namespace {

// Lists the deleted sessions of one product version and restores the selected ones. showVersion
// stores the names, fills the version box and calls refresh, which reads the history into rows_
// and builds one list item per row. Each item carries its index in rows_, and cmdRestoreClick uses
// it to get back to the record. Names are settled for the whole selection before a single restore
// call, after which the list is read again and the caller is told through onRestored.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Takes milliseconds since the Unix epoch and shows them in local time, in the short format of the
// default locale.
QString whenText(int64_t atMs) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(atMs), QLocale::ShortFormat);
}

}  // namespace

TfrmDeletedSessions::TfrmDeletedSessions(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TfrmDeletedSessions>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmDeletedSessions"));
    setModal(false);
    resize(640, 360);
    lvDeleted()->header()->setStretchLastSection(true);
    connect(cboVersion(), &QComboBox::currentIndexChanged, this,
            &TfrmDeletedSessions::cboVersionChange);
    connect(lvDeleted(), &QTreeWidget::itemSelectionChanged, this,
            &TfrmDeletedSessions::updateButtons);
    // Enter reaches the default button, Restore: the list's own activation would restore twice.
    connect(cmdRestore(), &QPushButton::clicked, this, &TfrmDeletedSessions::cmdRestoreClick);
    connect(cmdClose(), &QPushButton::clicked, this, &QDialog::close);
    // Nothing is selected yet, so this starts the window with Restore disabled.
    updateButtons();
}

// Defaulted in this file, where the included ui header makes the type owned by ui_ complete, as
// deleting it requires.
TfrmDeletedSessions::~TfrmDeletedSessions() = default;

QComboBox* TfrmDeletedSessions::cboVersion() const {
    return ui_->cboVersion;
}
QTreeWidget* TfrmDeletedSessions::lvDeleted() const {
    return ui_->lvDeleted;
}
QLabel* TfrmDeletedSessions::lblCount() const {
    return ui_->lblCount;
}
QPushButton* TfrmDeletedSessions::cmdRestore() const {
    return ui_->cmdRestore;
}
QPushButton* TfrmDeletedSessions::cmdClose() const {
    return ui_->cmdClose;
}

// The names must be stored first: fillVersions looks for them to choose the current entry, and
// refresh reads the history for them.
void TfrmDeletedSessions::showVersion(const std::string& product, const std::string& version) {
    product_ = product;
    version_ = version;
    fillVersions();
    refresh();
    // The keyboard starts on the list: Space selects, Enter restores.
    lvDeleted()->setFocus(Qt::OtherFocusReason);
}

void TfrmDeletedSessions::fillVersions() {
    // Clearing and filling the box emits currentIndexChanged; the first item added to an empty box
    // becomes current at once. Without this flag, cboVersionChange would overwrite product_ and
    // version_ with that first entry.
    filling_ = true;
    QComboBox* box = cboVersion();
    box->clear();
    int current = -1;
    auto add = [&](const std::string& product, const std::string& version) {
        // The two names travel as item data, since the joined text could not be split reliably if
        // a name held a space.
        box->addItem(q(product + " " + version), QStringList{q(product), q(version)});
        if (reg::foldName(product) == reg::foldName(product_) &&
            reg::foldName(version) == reg::foldName(version_))
            current = box->count() - 1;
    };
    try {
        if (auto hive = reg::Hive::current()) {
            for (const std::string& product : listProducts(hive))
                for (const std::string& version : listVersions(hive, product))
                    add(product, version);
        }
    } catch (const std::exception&) {
        // The versions shown are what could be read; the shown one is added below.
    }
    // A version that the hive does not list, or that could not be read, still gets an entry. The
    // helper compares it with itself and so makes it current: after two other entries, current
    // becomes 2. With no product set, current stays -1 and the box shows no choice.
    if (current < 0 && !product_.empty()) add(product_, version_);
    box->setCurrentIndex(current);
    filling_ = false;
}

void TfrmDeletedSessions::cboVersionChange(int index) {
    // An index of -1 means that the box has no current entry.
    if (filling_ || index < 0) return;
    const QStringList names = cboVersion()->itemData(index).toStringList();
    if (names.size() != 2) return;
    product_ = names[0].toStdString();
    version_ = names[1].toStdString();
    refresh();
}

void TfrmDeletedSessions::refresh() {
    QTreeWidget* list = lvDeleted();
    list->clear();
    // Emptied before reading, so a failed read shows an empty list and not the rows of the version
    // shown before.
    rows_.clear();
    setWindowTitle(product_.empty() ? QStringLiteral("Deleted Sessions")
                                    : QStringLiteral("Deleted Sessions - ") +
                                          q(product_ + " " + version_));
    if (!product_.empty()) {
        try {
            history::SessionHistory h(reg::Hive::current());
            rows_ = h.deletedSessions(product_, version_);
        } catch (const std::exception& e) {
            ShowStandardErrorReport(e);
        }
    }
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const history::DeletedSession& d = rows_[i];
        const SessionSummaryRow columns = summarizeSession(d.name, d.values);
        auto* item = new QTreeWidgetItem(
            QStringList{q(d.name), whenText(d.atMs), q(d.what), q(std::string(columns.address())),
                        q(std::string(columns.port())), q(std::string(columns.server()))});
        // Ties the item to its record by position, so rows_ and the list must be rebuilt together.
        item->setData(colName, Qt::UserRole, static_cast<qulonglong>(i));
        items.push_back(item);
    }
    list->addTopLevelItems(items);
    // colServer is left out, because the header stretches its last section over the remaining
    // width.
    for (int c = colName; c < colServer; ++c) list->resizeColumnToContents(c);
    // NoUpdate makes the first row current for the keyboard without selecting it, so Restore stays
    // disabled until the user picks a row.
    if (!items.isEmpty()) list->setCurrentItem(items.front(), 0, QItemSelectionModel::NoUpdate);
    lblCount()->setText(rows_.empty() ? QStringLiteral("No deleted sessions")
                        : rows_.size() == 1
                            ? QStringLiteral("1 deleted session")
                            : QStringLiteral("%1 deleted sessions").arg(rows_.size()));
    updateButtons();
}

void TfrmDeletedSessions::updateButtons() {
    cmdRestore()->setEnabled(!lvDeleted()->selectedItems().isEmpty());
}

// Returns the deleted session's own name if it is free, otherwise asks until a free name is given;
// cancelling returns nullopt. A name is taken if the hive has it or if an earlier session of the
// same restore has claimed it, which keeps two selected sessions with equal names apart.
std::optional<std::string> TfrmDeletedSessions::nameFor(const history::DeletedSession& session,
                                                        const std::vector<std::string>& chosen) {
    auto hive = reg::Hive::current();
    const std::string sessions = sessionsKeyPath(product_, version_);
    auto taken = [&](const std::string& name) {
        for (const std::string& c : chosen)
            if (SameSessionName(c, name)) return true;
        return hive->keyExists(reg::joinPath(sessions, name));
    };
    std::string name = session.name;
    // Holds the name quoted in the prompt. If "demo" exists and the user types "demo2", which is
    // taken too, the next prompt quotes "demo2" and offers it for editing.
    std::string asked = name;
    while (taken(name)) {
        TextRequest request;
        request.caption = "Restore Session";
        request.prompt = "A session named \"" + asked + "\" exists in " + product_ + " " +
                         version_ + " now.\r\nRestore the deleted session as:";
        request.text = name;
        request.maxLength = static_cast<int>(kMaxSessionNameLength);
        const auto answer = uiServices().askText(request);
        if (!answer) return std::nullopt;
        name = typedSessionName(*answer);
        // Checked on the converted name, before it is looked up. A name that is too long is
        // dropped, and the loop starts again from the session's own name.
        if (name.size() > kMaxSessionNameLength) {
            uiServices().messageBox("ZEL Session Manager", kSessionNameTooLongMessage,
                                    MsgIcon::error, MsgButtons::ok);
            name = session.name;
            continue;
        }
        if (name.empty() || taken(name)) {
            uiServices().messageBox("ZEL Session Manager", kSessionNameNotUniqueMessage,
                                    MsgIcon::error, MsgButtons::ok);
            if (!name.empty()) asked = name;
            // An empty name would count as free and end the loop, so the session's own name takes
            // its place and is tested again.
            if (name.empty()) name = session.name;
        }
    }
    return name;
}

void TfrmDeletedSessions::cmdRestoreClick() {
    const QList<QTreeWidgetItem*> selected = lvDeleted()->selectedItems();
    if (selected.isEmpty()) {
        uiServices().beep();
        return;
    }
    // In the list's order (newest first), whatever order they were selected in.
    std::vector<size_t> rows;
    for (QTreeWidgetItem* item : selected)
        rows.push_back(item->data(colName, Qt::UserRole).toULongLong());
    // The order also decides who keeps a name: of two selected rows with the same free name, the
    // upper one gets it and the lower one is asked about.
    std::sort(rows.begin(), rows.end());

    int64_t made = 0;
    std::vector<std::string> chosen;
    try {
        std::vector<history::SessionHistory::RestoreRequest> requests;
        for (size_t row : rows) {
            const history::DeletedSession& d = rows_.at(row);
            const auto name = nameFor(d, chosen);
            if (!name) return;  // cancelled: nothing comes back
            chosen.push_back(*name);
            // The request carries a name only if it differs from the deleted session's name under
            // SameSessionName; otherwise the field is empty.
            requests.push_back({d.entry, d.seq, SameSessionName(*name, d.name) ? "" : *name});
        }
        auto hive = reg::Hive::current();
        made = history::SessionHistory(hive).restore(requests);
        hive->flush();
    } catch (const std::exception& e) {
        // Reports the error first, then reads the list again, so that it shows the history as it
        // stands after the failure.
        ShowStandardErrorReport(e);
        refresh();
        return;
    }
    refresh();
    // The rows stay (the history still holds the deletions): the line below them says what came
    // back.
    QStringList names;
    for (const std::string& name : chosen) names << q(name);
    // refresh has just rewritten the label, so the names must be appended after it, giving for
    // example "2 deleted sessions; restored: a, b".
    lblCount()->setText(lblCount()->text() + QStringLiteral("; restored: ") +
                        names.join(QStringLiteral(", ")));
    // The callback is optional, and it is skipped when restore returned 0.
    if (made != 0 && onRestored) onRestored(made);
}

}  // namespace zel
