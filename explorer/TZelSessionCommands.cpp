// The session commands of TZelNodeSession. Each reads and writes the hive at the moment it runs;
// the list is a snapshot, so names are looked up in the hive, never in the list. New, paste and
// delete refresh the explorer last: the refresh frees the session objects, this one included.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <QTreeWidgetItem>
#include <filesystem>

#include "app/AppPaths.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"
#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/SessionCatalog.h"
#include "store/StringUtils.h"
#include "store/TRegIniFile.h"
#include "store/history/RecordedChange.h"
#include "transfer/Mail.h"
#include "transfer/RegistryExport.h"
#include "transfer/SessionRecordBlock.h"
#include "transfer/TZelExportLogon.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace zel {

namespace {

const char* const kTitle = "ZEL Session Manager";

// The Refresh button's work: rebuilds the selected version, keeps selection and column widths.
void refreshExplorer(TfrmZelExplorer* e) {
    e->tbbRefreshClick();
}

// Selects the item with this caption and starts editing it, so that the user types the
// wanted name at once.
void startRename(TZelListView* list, const QString& caption) {
    TZelListItem* item = list->findCaption(caption);
    if (!item) return;
    list->keepShown(item);  // whatever the filter, the user sees what is being named
    list->clearSelection();
    list->setSelected(item);
    list->makeVisible(item);
    list->editCaption(item);
}

// The clipboard's MIME type for the private format; registered clipboard format names compare
// without case, so a block copied as "zelQMV" pastes where "ZELQMV" is wanted.
QString offeredFormat(const QMimeData* data, const std::string& formatName) {
    if (!data || formatName.empty()) return {};
    const QString wanted = sessionMimeType(formatName);
    for (const QString& f : data->formats())
        if (f.compare(wanted, Qt::CaseInsensitive) == 0) return f;
    return {};
}

// The folder that the export dialog opens in: the user's documents folder, or the program's
// cache directory when there is none.
std::string exportFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QDir(docs).exists()) return docs.toStdString();
    return CacheDirectory();
}

// Removes a temporary file on every way out.
struct TempFileGuard {
    std::string path;
    ~TempFileGuard() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

}  // namespace

std::string TZelNodeSession::freeNewSessionName(const std::string& sessionsKey) {
    auto hive = reg::Hive::current();
    for (unsigned n = 1;; ++n) {
        std::string name = "New Session #" + std::to_string(n);
        if (!reg::RegKey::open(hive, reg::joinPath(sessionsKey, name))) return name;
    }
}

void TZelNodeSession::newSession(TfrmZelExplorer* e) {
    auto scope = TZelNodeVer::sessionScope(e);
    if (!scope) return;
    auto hive = reg::Hive::current();
    std::string name;
    {
        // The free name is looked for under the write lock: no other program can take it
        // between the look and the write.
        history::RecordedChange change(hive, "New session", "new");
        name = freeNewSessionName(scope->sessionsKey);
        TRegIniFile sessions(hive, scope->sessionsKey);
        InitSessionDefaults(sessions, name);
        // The first session of a version becomes its default, in the same change: one undo
        // takes both back.
        if (reg::RegKey::create(hive, scope->sessionsKey).info().subkeyCount == 1)
            reg::RegKey::create(hive, scope->versionKey).setString("CurrentSession", name);
        change.commit();
    }
    hive->flush();

    refreshExplorer(e);
    startRename(e->lvMain, QString::fromStdString(name));
}

void TZelNodeSession::pasteSession(TfrmZelExplorer* e) {
    auto scope = TZelNodeVer::sessionScope(e);
    if (!scope) return;
    // The whole block is checked before anything is written: a damaged block leaves the hive as
    // it was (not even an empty session), and nothing is held open while the message shows.
    std::optional<SessionRecords> records;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString mime = offeredFormat(data, scope->formatName);
    if (!mime.isEmpty()) {
        const QByteArray block = data->data(mime);
        try {
            records = parseSessionRecordBlock(reinterpret_cast<const uint8_t*>(block.constData()),
                                              static_cast<size_t>(block.size()));
        } catch (const RecordBlockError& error) {
            reportDamagedRecordBlock(error);
            return;
        }
    }
    auto hive = reg::Hive::current();
    std::string name;
    {
        // As in newSession: the name is chosen under the write lock.
        history::RecordedChange change(hive, "Paste 1 session", "paste");
        name = freeNewSessionName(scope->sessionsKey);
        reg::RegKey key = reg::RegKey::create(hive, reg::joinPath(scope->sessionsKey, name));
        if (records) writeSessionRecords(key, *records);
        change.commit();
    }
    refreshExplorer(e);
    startRename(e->lvMain, QString::fromStdString(name));
}

bool TZelNodeSession::deleteInCaptionEditor(TZelListView* list) {
    if (!list || !list->isEditing()) return false;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit) edit = qobject_cast<QLineEdit*>(list->editor());
    // QLineEdit::del removes the selection, else the character after the caret (nothing at the
    // end), keeps the caret in place and records the change for undo.
    if (edit) edit->del();
    return true;
}

void TZelNodeSession::deleteSession() {
    if (deleteInCaptionEditor(listView)) return;
    TfrmZelExplorer* e = explorer;
    auto scope = TZelNodeVer::sessionScope(e);
    if (!scope) return;
    const std::string name = caption.toStdString();
    const std::string current = TZelNodeVer::currentSessionOf(scope->product, scope->version);
    if (SameSessionName(name, current)) {
        uiServices().messageBox(kTitle,
                                "Session Delete Error:\r\nYou cannot delete a default session.",
                                MsgIcon::error, MsgButtons::ok);
        return;
    }
    if (uiServices().messageBox(kTitle,
                                "Session Delete Confirmation:\r\nAre you sure you want to delete "
                                "the \"" +
                                    name + "\" session.",
                                MsgIcon::question, MsgButtons::yesNo) != MsgResult::yes)
        return;
    {
        auto hive = reg::Hive::current();
        history::RecordedChange change(hive, "Delete 1 session", "delete");
        reg::RegKey::create(hive, scope->sessionsKey).deleteSubkeyTree(name);
        change.commit();
    }
    refreshExplorer(e);  // frees this object
}

void TZelNodeSession::setDefaultSession() {
    auto scope = TZelNodeVer::sessionScope(explorer);
    if (!scope) return;
    // The pictures move at once; the list is not enumerated again.
    listView->setAllImageIndexes(3);
    if (TZelListItem* mine = listView->findCaption(caption)) listView->setImageIndex(mine, 4);
    imageIndex = 4;
    const std::string name = caption.toStdString();
    auto hive = reg::Hive::current();
    history::RecordedChange change(hive, "Set " + name + " As Default", "default");
    reg::RegKey::create(hive, scope->versionKey).setString("CurrentSession", name);
    change.commit();
}

void TZelNodeSession::copySession() {
    auto scope = TZelNodeVer::sessionScope(explorer);
    if (!scope) return;
    copySessionToClipboard(scope->sessionKeyPath(caption.toStdString()), scope->formatName);
}

void TZelNodeSession::exportSession() {
    auto scope = TZelNodeVer::sessionScope(explorer);
    if (!scope) return;
    const std::string name = caption.toStdString();
    FileDialogRequest request;
    request.defaultExt = "reg";
    request.filter = "Registration Files|*.reg|All Files (*.*)|*.*";
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
    request.pathMustExist = true;
    request.fileName = name + ".reg";
    request.initialDir = exportFolder();
    std::optional<std::string> file = uiServices().saveFileName(request);
    if (!file) return;
    exportSessionFile(TZelExportLogon::readExportLogonInfo(), scope->product, scope->version, *file,
                      name);
}

std::string TZelNodeSession::mailSubject(const std::string& product, const std::string& version,
                                         const std::string& attachment) {
    return "ZEL " + product + " " + version + " Session (" + attachment + ")";
}

std::string TZelNodeSession::mailBody(const std::string& product, const std::string& version,
                                      const std::string& attachment) {
    return "Open the attached (" + attachment + ") file " +
           "(by right-clicking on attachment, in most email readers). " +
           "When asked what would you like to do with this file, " +
           "select \"open it\" and the ZEL " + product + " " + version + " " +
           "session information will be added to the " + "Windows Registry database." + "\r\n\r\n" +
           "Contact your email administrator for alternative " +
           "methods if required, and avoid having spaces in the " +
           "session name and/or file path if the attachment is " + "saved to disk.";
}

void TZelNodeSession::mailSession() {
    TempFileGuard temp;
    try {
        auto scope = TZelNodeVer::sessionScope(explorer);
        if (!scope) return;
        const std::string name = caption.toStdString();
        temp.path = MakeTempFileName(false);
        if (temp.path.empty()) return;
        exportSessionFile(TZelExportLogon::readExportLogonInfo(), scope->product, scope->version,
                          temp.path, name);
        const std::string attachment = Trim(name) + ".reg";
        sendMapiMail(temp.path, attachment, mailSubject(scope->product, scope->version, attachment),
                     mailBody(scope->product, scope->version, attachment));
    } catch (...) {
        // Mail fails silently; what the mail layer had to say it has shown already.
    }
}

}  // namespace zel
