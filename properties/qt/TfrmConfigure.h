#pragma once
// The Properties dialog: edits one session on the tab sheets its product shows.
//
// Contract
// - Creation (FormCreate) builds every tab that exists (TConfigTabs.h) in the page control's
//   order, hides them all, creates the dialog's own settings object on the current hive and
//   replaces the hint handler (status tips of the dialog go nowhere while it exists). A hidden
//   tab is not in the page control at all (its page stays built, hidden, and loads and stores),
//   so that no key (Ctrl+Tab, Ctrl+PageDown, Tab, a mnemonic) reaches it.
// - openSession(locator): false, with nothing shown or opened, when the locator lacks product,
//   version or session. Otherwise: the session upgrade, the application and version fields, the
//   caption "<session> Properties", both settings objects on the version's "Sessions" key (created
//   when missing), a missing session key created with its defaults, the product's tabs shown, the
//   record read into the tabs; true. The program-wide settings object (ProgramSettings()) must
//   exist. A registry error (a value of the wrong type) raises and leaves the dialog unshown; a
//   session key created before it stays. The focus starts in the first page's first field that
//   takes typed input (General: the logon name), with focus frames shown from the start.
// - F1 opens the program's help file (forms/WindowHelp.h) at the active sheet's help context, the
//   dialog's (513) for a sheet without one; Bastione's help file has 118 for all of them.
// - OK: the checks of the visible tabs in their fixed order (page shown, field focused, message,
//   dialog kept open), then one write of the record (TSessionRecord.h). The dialog closes with
//   Accepted after a write, and after a refused change of the machine's mail client (reported);
//   a refused password or a registry error is reported and keeps the dialog open with the session
//   as it was. Cancel and the window's close button write nothing and give Rejected.
// - Outside changes: when the checks pass and the stored session (every value below its key) is no
//   longer what the dialog read, OK asks before it writes: "changed by another program ...
//   Overwrite those changes?" or, for a session deleted meanwhile, whether to create it again.
//   No (the default button) keeps the dialog open with nothing written. The comparison is made
//   again inside the write transaction, under the write lock: a change committed after the
//   question asks again, so nothing is overwritten unasked. Reload (cmdReload) reads the stored
//   values again into every tab, after asking (default No) when the controls hold edits.
// - The mail system (the provider box, whether MAPI is installed) is the program's kept answer
//   (TMailClientCheck::program().clientsNow()): opening asks the mail backend nothing once the
//   program's check has answered, and waits for that check when it has not. A default client
//   that OK changed is kept in that answer for the next opening.
// - listRow(): the four fields the explorer's row shows, as the controls hold them.
// - The client area is at least 540 x 354 and exactly the laid-out size otherwise (fixed).
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "store/TSessionLocator.h"
#include "forms/SessionPropertiesHook.h"
#include "forms/TZelCtxForm.h"
#include "platform/UiServices.h"
#include "properties/MemoryPool.h"
#include "store/SessionStamp.h"
#include "store/TSessionRecord.h"

class QPushButton;
class QTabWidget;

namespace zel {

class TConfigTab;
class TIni;
struct TTabSheetInfo;
class TPrintDialog;
class TfrmZelProgress;

class TfrmConfigure : public TZelCtxForm {
    Q_OBJECT
  public:
    explicit TfrmConfigure(QWidget* owner = nullptr);
    ~TfrmConfigure() override;

    bool openSession(const TSessionLocator& locator);

    QTabWidget* pgcConfig = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdReload = nullptr;
    // The sound file choice of the Sound Scheme tab.
    FileDialogRequest dlgOpen;

    const TSessionLocator& locator() const { return locator_; }
    const std::string& productId() const { return productId_; }
    // The machine's default mail client as read when the dialog opened ("" without MAPI).
    const std::string& defaultMailClientAtOpen() const { return defaultMailClient_; }
    // Whether Simple MAPI was installed by the answer the dialog opened with.
    bool mapiInstalledAtOpen() const { return mapiInstalled_; }
    // The record as read (or as last written).
    const TSessionRecord& record() const { return record_; }

    // The tab of a sheet, or nullptr when that tab is not built.
    TConfigTab* tab(TSessionTab which) const;
    // Whether a sheet shows (as tab and page) for the opened product. The page control holds only
    // the product's sheets; the others stay built, hidden, outside it.
    bool isTabVisible(TSessionTab which) const;
    // The tabs shown for the opened product.
    TSessionTabs visibleTabs() const;
    // Shows the page of a tab (when it is shown).
    void showTab(TSessionTab which);

    TSessionPropertiesResult listRow() const;

    QString helpFile() const { return helpFile_; }
    int helpContext() const { return helpContext_; }
    // The page control's help context (that of the active sheet).
    int pgcHelpContext() const { return pgcHelpContext_; }
    int sheetHelpContext(TSessionTab which) const;

    void FormCreate();
    void customizeForProduct(const std::string& productId);
    void readSession(const std::string& sessionName);
    // Writes the controls' values; see the contract of the writer. Raises registry errors.
    TWriteResult writeSession(const std::string& sessionName);
    void trimEdits();
    void cmdOkClick();
    void cmdCancelClick();
    void cmdReloadClick();
    void pgcConfigChange(int index);
    void ZelCtxFormShow();
    // Print Window and Copy Window (TfrmConfigureSummary.cpp). The summary is that of the record
    // the dialog shows, unsaved edits included; Copy Window copies the stored session.
    std::string buildSummary() const;
    void ZelCtxFormFormPrint();
    void printSummary(TPrintDialog& dialog, TfrmZelProgress& progress);
    void ZelCtxFormFormCopy();
    // "newgroup,newmember" and "newgroup,<n>" stand for an owner that the client creates.
    static bool isValidOwnerId(const QString& text);

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void setVisible(bool visible) override;

  private:
    bool myOnHint(QEvent* e);
    void showFailure(TConfigTab& tab, QWidget* focus);
    TSessionRecord recordFromControls() const;
    // The Memory Pool tab's figures as the dialog shows them (empty when the product has none).
    TMemoryFigures memoryFigures() const;
    void openSessionKeys();
    // The page control's index of a sheet, -1 when the product does not show it.
    int pageIndexOf(TSessionTab which) const;
    static QString captionOf(const TTabSheetInfo& sheet);
    void focusFirstField();
    bool confirmOutsideChanges(SessionStamp& agreed);
    std::optional<TWriteResult> writeConfirmed();
    bool editedSinceRead() const;

    std::string sessionsPath_;
    SessionStamp stampAtRead_;  // the stored session as the tabs were last read or written
    TSessionRecord shownAtRead_;  // what the controls held right after that

    TSessionLocator locator_;
    std::string productId_;
    std::unique_ptr<TIni> ini_;
    std::string defaultMailClient_;
    bool mapiInstalled_ = false;
    TSessionRecord record_;
    std::array<TConfigTab*, kSessionTabCount> tabs_{};
    std::array<int, kSessionTabCount> helpContexts_{};
    QString helpFile_;
    int helpContext_ = 513;
    int pgcHelpContext_ = 0;
};

// The explorer's opener: shows the dialog on the locator modally (RunModal) and returns the list
// row after OK. Registry errors while opening raise before anything is shown.
std::optional<TSessionPropertiesResult> OpenPropertiesDialog(const TSessionLocator& locator,
                                                             QWidget* owner);

}  // namespace zel
