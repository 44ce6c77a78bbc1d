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
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Startup.h"
#include "store/TSessionLocator.h"
#include "explorer/TZelListView.h"
#include "forms/TZelCtxForm.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace zel {

class TZelTreeView;
class TZelShellNode;
struct TZelNodeClass;
class TToolBarOptions;
class TZelSplitter;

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
    // Whether Simple MAPI is installed (decides "&Email To..." of the File menu and the toolbar);
    // the mail layer's answer unless replaced. Asking may start a program, so the answer is kept
    // until the window is activated again or refreshed (the user may have changed the default
    // mail client meanwhile).
    std::function<bool()> mapiInstalled;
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
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileDelete = nullptr;
    QAction* mnuFileProperties = nullptr;
    QAction* mnuFileN1 = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileN2 = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuEdit = nullptr;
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
    TToolBarOptions* toolBarOptions() const { return options_.get(); }

    // The item of a menu with this caption (none when missing).
    static QAction* findMenuItem(const QMenu* menu, const QString& caption);
    // The Edit menu's hidden second shortcuts (Ctrl+Ins, Shift+Ins).
    QAction* editCtrlIns() const { return editCtrlIns_; }
    QAction* editShiftIns() const { return editShiftIns_; }

    // The node object of a tree node or of its nearest ancestor with one.
    static TZelShellNode* nodeObjectOf(const QTreeWidgetItem* node);

    // Posts one of the two window messages (handled after the current event).
    void postMessage(int message);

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

    // Session commands of the menus and buttons: New and Paste act on the selected version, the
    // others on the list's selected session (nothing without one; "Email To" beeps).
    void newSession();
    void deleteSession();
    void setDefaultSession();
    void copySession();
    void pasteSession();
    void exportSession();
    void mailSession();

  protected:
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
    void loadNodeImages();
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
    // Runs an event handler; an error ends it with the standard error report.
    template <class F>
    void guarded(F&& f);

    const TSessionLocator* locator_;
    std::unique_ptr<TToolBarOptions> options_;
    bool menuShowing_ = false;
    QPoint pressPos_;
    QString helpFile_;
    int helpContext_ = 518;
    int treeWidth_ = 185;
    bool closing_ = false;
    std::optional<bool> mapiAnswer_;
    QAction* editCtrlIns_ = nullptr;
    QAction* editShiftIns_ = nullptr;
    QMetaObject::Connection cmdConnections_[12];
    friend class TToolBarOptions;
    friend class TZelSplitter;
};

// Start-up's opening of the explorer at the level it chose: a new window (not yet shown) for the
// three explorer levels, none for RootNodeClass::None (that level opens the Properties dialog).
// The locator must outlive the window.
std::unique_ptr<TfrmZelExplorer> openExplorer(const TSessionLocator& locator, RootNodeClass level);

}  // namespace zel
