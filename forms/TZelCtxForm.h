#pragma once
// Base of every window that remembers its place: the context file and the window's
// "&Print Window" / "&Copy Window" entries.
//
// Contract
// - The context file is CacheDirectory() + ctxLocation + "/FORM.ctx", a Windows-INI file shared by
//   all windows; each window reads and writes only its section ctxLabel. An empty ctxLocation
//   means "nskCache"; an empty ctxLabel means the window's objectName. While the cache directory
//   is not set (empty), nothing is read or written.
// - LoadContext restores "WindowState" (0 normal, 1 minimized, 2 maximized), then for a normal
//   window "Top"/"Left", and for a resizable window "Width"/"Height"; a value that is missing or
//   not a number keeps the current one. Then onCtxLoad runs with the open file.
// - SaveContext writes the same keys ("Top"/"Left"/"Width"/"Height" only for a normal window,
//   the last two only when it is resizable), runs onCtxSave, and writes the file.
// - Every failure (folder, file, handler exceptions) is swallowed; load keeps the current
//   placement, save leaves the file as it was.
// - When onFormPrint / onFormCopy are set, the window's context menu (systemMenu()) starts with
//   "&Print Window" (Ctrl+Alt+P, identifier 1) and "&Copy Window" (Ctrl+Alt+Ins, identifier 2),
//   print before copy, followed by a separator (identifier 3); the shortcuts act while the window
//   is active. The identifiers are the actions' data(); systemCommand(id) runs them.
// - A window is resizable unless its minimum and maximum sizes are equal (a fixed-size window).
// The base is a QDialog so that both the explorer (a main window) and modal dialogs derive from
// it; the owner of the window (Qt parent, or none) owns it as usual.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QAction;
class QMenu;

namespace zel {

class IniFile;

class TZelCtxForm : public QDialog {
    Q_OBJECT
  public:
    using TOnCtxEvent = std::function<void(TZelCtxForm& sender, IniFile& regCache)>;
    using TNotifyEvent = std::function<void(TZelCtxForm& sender)>;

    explicit TZelCtxForm(QWidget* owner = nullptr);
    ~TZelCtxForm() override;

    QString ctxLocation;
    QString ctxLabel;
    TOnCtxEvent OnCtxLoad;
    TOnCtxEvent OnCtxSave;

    void setOnFormPrint(TNotifyEvent handler);
    void setOnFormCopy(TNotifyEvent handler);

    void LoadContext();
    void SaveContext();

    // The folder and file that LoadContext / SaveContext use ("" while no cache directory is set).
    std::string ctxFolder() const;
    std::string ctxFile() const;
    // The section name: ctxLabel, or the objectName when it is empty.
    std::string ctxSection() const;

    bool isResizable() const;

    // The window's context menu with the print/copy entries (empty when neither is set).
    QMenu* systemMenu() const { return systemMenu_; }
    // Runs the entry with this identifier; false for any other identifier.
    bool systemCommand(int id);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void rebuildSystemMenu();
    TNotifyEvent onFormPrint_;
    TNotifyEvent onFormCopy_;
    QMenu* systemMenu_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* copyAction_ = nullptr;
};

}  // namespace zel
