#pragma once
// The explorer window: the tree of levels on the left, the selected level's children in the list
// on the right, below a cool bar with the toolbar. The window hands every tree and list event to
// the node objects (TZelShellNode); it owns the tree and the list, and through the tree the root
// node object and so every node object.
//
// Opening: TfrmZelExplorer(locator, rootClass) with rootClass one of TZelNodeProduct::Class(),
// TZelNodeApp::Class() or TZelNodeVer::Class(). The locator must outlive the window. The layout
// (placement, tree pane, toolbar options, view style, selected node) is restored from the context
// file at opening and stored at closing.
//
// Deferred changes of the tree pane (toggle: message 0x1500, fit title: 0x1501) are queued calls
// that run after the current event. Context menus are shown through popupMenu, which tests may
// replace; by default it runs the menu modally at the mouse position.
//
// Every command is a QAction member below and is used through that member; captions are for the
// user only. The window is built in TfrmZelExplorerWidgets.cpp, its pictures come from
// ExplorerPictures and its stored layout is a TExplorerLayout. Closing and destroying release
// the node objects on one path (releaseNodes), whichever comes first.
//
// F1 shows the help file chosen at showing through the help layer (platform/help); when there is
// no help file or nothing can show it, the status bar says so.
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "explorer/TZelListView.h"
#include "forms/TZelCtxForm.h"
#include "store/TSessionLocator.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace zel {

class TMailClientCheck;
class TOutsideChangeWatch;
class TPaneFocus;
class TSessionReader;
class TZelNodeVer;
class TZelTreeView;
class TZelShellNode;
struct TZelNodeClass;
class TToolBarOptions;
class TZelSplitter;
struct TExplorerLayout;

class TfrmZelExplorer : public TZelCtxForm {
    Q_OBJECT
  public:
    static constexpr int WM_TOGGLE_TREE = 0x1500;
    static constexpr int WM_FIT_TITLE = 0x1501;

    TfrmZelExplorer(const TSessionLocator& locator, const TZelNodeClass& rootClass,
                    QWidget* owner = nullptr);
    ~TfrmZelExplorer() override;

    const TSessionLocator& locator() const { return *locator_; }

    // Switches the session commands (menus, buttons) on or off.
    void switchSessionCommands(bool on);
    // Enables or disables the mail commands by the mail check's answer (off without a session
    // list or before the first answer). Every "Email To" (File menu, toolbar, the list's context
    // menu) follows the same answer, and its hint (tool tip and status tip) says why it is off.
    void applyMailAnswer();
    bool mailCommandsOn() const;
    QString mailCommandHint() const;
    // Whether the window has painted once. A version selected before that whose list is long
    // asks to be filled after the first paint (fillAfterFirstPaint): the window shows first.
    bool hasPainted() const { return painted_; }
    void fillAfterFirstPaint(QTreeWidgetItem* node);
    // Whether a mail client is installed decides "&Email To..." of the File menu and the toolbar.
    // The window uses the program's kept answer (TMailClientCheck::program(), asked off this
    // thread) and enables the two when an answer arrives; Refresh asks again in the background.
    TMailClientCheck& mailCheck() const { return *mailCheck_; }
    // Runs the drag loop for data dragged out of the list (copy the only effect; the outcome is
    // not used). Takes ownership of data. Tests may replace it.
    std::function<void(QWidget* source, QMimeData* data)> dragLoop;
    // Shows a context menu and returns when it has closed.
    std::function<void(QMenu* menu, QPoint globalPos)> popupMenu;

    // The help file chosen at showing ("" when none) and the window's help context.
    QString helpFile() const { return helpFile_; }
    int helpContext() const { return helpContext_; }

    // Controls, named as the window declares them.
    QFrame* cb = nullptr;
    QToolBar* tb = nullptr;
    QAction* tbbUp = nullptr;
    QAction* tbbRefresh = nullptr;
    QAction* tbbNew = nullptr;
    QAction* tbbDelete = nullptr;
    QAction* tbbProperties = nullptr;
    QAction* tbbSendTo = nullptr;
    QAction* tbbPrint = nullptr;
    QAction* tbbDetails = nullptr;
    QWidget* pnlTvContainer = nullptr;
    QFrame* pnlTitle = nullptr;
    QLabel* lblTvTitle = nullptr;
    QToolButton* sbClose = nullptr;
    TZelTreeView* tvMain = nullptr;
    TZelSplitter* splMain = nullptr;
    QWidget* pnlMain = nullptr;
    TZelListView* lvMain = nullptr;
    // The filter box above the list ("Filter sessions"): typing shows only the sessions of the
    // selected version that contain the text in a shown column (TZelListView::setFilterText).
    // Ctrl+F (actFind) focuses it; Escape in it clears it and gives the keyboard to the list.
    // It is off while the list shows no sessions, and keeps its text across versions. While it
    // filters, the status bar's lblSessionCount says "N of M sessions".
    QLineEdit* txtFilter = nullptr;
    QAction* actFind = nullptr;
    QLabel* lblSessionCount = nullptr;
    // Which of the three panes (tvMain, txtFilter, lvMain) has the keyboard focus, shown.
    TPaneFocus* paneFocus = nullptr;
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileEmail = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileDelete = nullptr;
    QAction* mnuFileProperties = nullptr;
    QAction* mnuFileN1 = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileN2 = nullptr;
    QAction* mnuFileExport = nullptr;
    QAction* mnuFileSetDefault = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    // The Edit menu's second shortcuts (Ctrl+Ins, Shift+Ins): never shown, they act on the window.
    QAction* mnuEditCtrlIns = nullptr;
    QAction* mnuEditShiftIns = nullptr;
    // Undo and redo of this user's changes to sessions, whichever window or program made them
    // (SessionHistory). Their captions name the step ("&Undo Delete 1 session"); plain and off
    // when there is none. They stay usable at every level: the Edit menu is never switched off.
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    // The Deleted Sessions window, from the Edit menu (the selected version, else the first one)
    // and from a version's context menu in the tree (that version; the item shows on versions
    // only).
    QAction* mnuEditDeletedSessions = nullptr;
    QAction* pumDeletedSessions = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuListView = nullptr;
    QAction* mnuViewLargeIcons = nullptr;
    QAction* mnuViewSmallIcons = nullptr;
    QAction* mnuViewList = nullptr;
    QAction* mnuViewDetails = nullptr;
    QAction* mnuViewTree = nullptr;
    QAction* mnuViewUpOne = nullptr;
    QAction* mnuViewRefresh = nullptr;
    QMenu* pumTreeView = nullptr;
    QAction* pumRefresh = nullptr;
    QMenu* pumListView = nullptr;
    QMenu* mnuIcon = nullptr;
    QAction* pumLargeIcons = nullptr;
    QAction* pumSmallIcons = nullptr;
    QAction* pumList = nullptr;
    QAction* pumDetails = nullptr;
    QAction* pumTree = nullptr;
    // F1 on the window.
    QAction* actHelp = nullptr;
    // While a registry change of this program waits for another program's lock
    // (TLockWaitIndicator), the status bar says so.
    static const QString kLockWaitText;
    // Status tips of menus and buttons, and what F1 could not do.
    QStatusBar* stbMain = nullptr;
    TToolBarOptions* toolBarOptions() const { return options_.get(); }

    // The layout as the window shows it now, and applying a stored one (the toolbar options and
    // "Tree" through their click handlers, the tree's selection by walking the location).
    TExplorerLayout currentLayout() const;
    void applyLayout(const TExplorerLayout& layout);

    // The node object of a tree node or of its nearest ancestor with one.
    static TZelShellNode* nodeObjectOf(const QTreeWidgetItem* node);

    // Stores the session list's column widths in the context file; while the window closes they
    // go into its one write of the context (with the layout as it was when closing began).
    void saveColumnWidths(const std::vector<int>& widths);

    // Posts one of the two window messages (handled after the current event).
    void postMessage(int message);

    // Changes by other programs (TOutsideChangeWatch: on a timer and when the registry file
    // changes): nothing is read while the hive's change count stays. When it moved, every
    // version not shown reads its sessions again when it is next selected, and the shown
    // version's sessions are read again off this thread (TSessionReader); when they arrive the
    // list takes them in place (TZelNodeVer::takeOutsideChanges). Rows read before the list
    // changed by itself (a rename, Set As Default) are read once more instead; rows of a version
    // the user has left meanwhile are dropped. checkOutsideChanges runs the check now and
    // returns whether something changed; readingOutsideChanges: a read is under way.
    bool checkOutsideChanges();
    bool readingOutsideChanges() const;
    // How many such reads have been started.
    int outsideReads() const;

  public slots:
    // Event handlers.
    void tbbUpClick();
    void tbbRefreshClick();
    void tbbNewClick();
    void tbbDeleteClick();
    void tbbPropertiesClick();
    void tbbDetailsClick();
    void mnuFilePropertiesClick();
    void mnuFileCloseClick();
    void mnuViewLargeIconsClick();
    void mnuViewSmallIconsClick();
    void mnuViewListClick();
    void mnuViewDetailsClick();
    void mnuViewTreeClick();
    void lvMainDblClick();
    // F1: the help file at the window's help context.
    void showHelp();
    void txtFilterChange(const QString& text);
    void actFindExecute();

    // Session commands of the menus and buttons: New and Paste act on the selected version, the
    // others on the list's selected session (nothing without one; "Email To" beeps).
    void newSession();
    void deleteSession();
    void setDefaultSession();
    void copySession();
    void pasteSession();
    void exportSession();
    void mailSession();
    // Undo / redo: a step that would overwrite a later change by someone else asks first, naming
    // the sessions (No changes nothing); afterwards the tree and the list show the result and
    // the list selects the first of the step's sessions that exists in the shown version.
    void undoSessionChange();
    void redoSessionChange();
    // The captions and states of Undo and Redo as the history stands now.
    void updateUndoItems();
    // Opens (or brings up) the Deleted Sessions window on the selected version.
    void showDeletedSessions();
  public:
    // The Deleted Sessions window once it was opened (it lives until the explorer goes).
    class TfrmDeletedSessions* deletedSessionsWindow() const { return deletedSessions_; }

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void prepareForSessions();
    void setRoot(const QString& windowCaption, const QString& rootCaption,
                 const TZelNodeClass& rootClass);
    void buildMenus();
    void buildToolbar();
    void buildPanes();
    void buildStatusBar();
    // Undo and Redo at the top of the Edit menu (TfrmZelExplorerHistory.cpp).
    void addUndoItems();
    void stepSessionHistory(bool redo);
    // After a step or a restore: the tree and the list as the registry now is, the list's
    // selection on the first session of history entry `entry` in the shown version.
    void showHistoryEntry(int64_t entry);
    // The filter box's state and the status bar's count after the shown rows changed.
    void updateSessionCount();
    void showLockWait(bool waiting);
    // A drop on the filter box: a session (its registry text) filters by its name; other text is
    // taken as it is. True when the event was handled here.
    bool txtFilterDrop(QEvent* event);
    // The tree after another program's change: products and versions added and removed.
    void syncTree();
    // A version shown as the tree's root whose key another program removed: its list empties and
    // the session commands are off until it is back.
    void rootVersionGone();
    void takeOutsideChanges();
    void forgetVersionsNotShown();
    void readShownVersion(TZelNodeVer* version);
    void loadNodeImages();
    void layOut();
    void setViewStyle(int style);
    void wmToggleTree();
    void wmFitTitle();
    void ZelCtxFormCtxSave(class IniFile& ini);
    void ZelCtxFormCtxLoad(class IniFile& ini);
    void chooseHelpFile();
    void tvMainChange(QTreeWidgetItem* node);
    void tvMainChanging(QTreeWidgetItem* node, bool& allow);
    void tvMainExpanding(QTreeWidgetItem* node);
    void lvMainMouseDown(Qt::MouseButton button, QPoint pos);
    void lvMainMouseMove(Qt::MouseButtons buttons, QPoint pos);
    bool lvMainKeyDown(QKeyEvent* event);
    void lvMainEnter();
    void showTreeMenu(QPoint globalPos);
    // Frees the node objects and empties the tree and the list; the views stop calling them.
    void releaseNodes();
    // Widens the tree pane so that the root's caption fits without a scroll bar.
    void fitPaneToRoot();
    // Gives the keyboard back to the list when an edit ended with nothing focused in the window
    // (a message box took the focus while the caption editor had it).
    void refocusListAfterEdit();
    // Runs an event handler; an error ends it with the standard error report.
    void guarded(const std::function<void()>& f);

    const TSessionLocator* locator_;
    std::unique_ptr<TToolBarOptions> options_;
    bool menuShowing_ = false;
    QPoint pressPos_;
    QString helpFile_;
    int helpContext_ = 518;
    int treeWidth_ = 185;
    bool closing_ = false;
    // While closing: what the one write of the context file stores.
    std::unique_ptr<TExplorerLayout> closingLayout_;
    std::vector<int> closingWidths_;
    bool collectingWidths_ = false;
    bool released_ = false;
    TMailClientCheck* mailCheck_ = nullptr;
    TOutsideChangeWatch* changeWatch_ = nullptr;
    TSessionReader* sessionReader_ = nullptr;
    class TfrmDeletedSessions* deletedSessions_ = nullptr;
    bool painted_ = false;
    QTreeWidgetItem* pendingFill_ = nullptr;
    bool sessionCommandsOn_ = false;
    bool rootVersionGone_ = false;
    QMetaObject::Connection cmdConnections_[12];
};

// Start-up's opening of the explorer at the level it chose: a new window (not yet shown) for the
// three explorer levels, none for RootNodeClass::None (that level opens the Properties dialog).
// The locator must outlive the window.
std::unique_ptr<TfrmZelExplorer> openExplorer(const TSessionLocator& locator, RootNodeClass level);

}  // namespace zel
