// Construction of the explorer's widgets: menus, toolbar, panes, status bar and the session items
// the opening adds. Built in code with the names the window declares; nothing here acts on the
// registry.
#include <QAction>
#include <QActionGroup>
#include <QDrag>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "explorer/ExplorerPictures.h"
#include "explorer/TOutsideChangeWatch.h"
#include "explorer/TPaneFocus.h"
#include "explorer/TSessionReader.h"
#include "explorer/TZelShellNode.h"
#include "explorer/TZelSplitter.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "forms/AfterFirstPaint.h"
#include "forms/TLockWaitIndicator.h"
#include "platform/ini/IniFile.h"
#include "transfer/Mail.h"
#include "transfer/qt/TMailClientCheck.h"

namespace zel {

namespace {

// FormCreate uses the pair twice, for the first size and for centring, so both places follow a
// change here.
constexpr int kWidth = 689;
constexpr int kHeight = 480;

// The parent owns the action, but the action appears in no menu or toolbar until the caller adds
// it there. An empty key sequence is skipped, so the default argument leaves the action without a
// shortcut.
QAction* makeAction(QObject* parent, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

// Toolbar buttons are 54 x 40 while they show their captions.
void sizeButton(QToolBar* tb, QAction* a, const QString& name) {
    // widgetForAction finds a button only for an action already on the bar, so call this after
    // addAction or insertAction. Otherwise the cast gives null and the call does nothing.
    if (auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(a))) {
        b->setObjectName(name);
        b->setMinimumSize(54, 40);
    }
}

}  // namespace

// Builds the window in a fixed order. The menus come before the toolbar, whose View button takes
// mnuIcon, and layOut, loadNodeImages and the focus helper need the finished widgets. Handlers
// connected early may name members that are set later, because they read them only when they run.
void TfrmZelExplorer::FormCreate() {
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        // Centres the window in the work area, which leaves out panels and docks. In an area of
        // 1920 x 1040 at 0,0 the centre is 959,519, so the top left corner goes to 615,279.
        move(r.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    setSizeGripEnabled(false);
    // Replaces all window flags at once. Qt hides a visible widget when its flags change, so this
    // belongs before the window is shown.
    setWindowFlags(Qt::Window);
    buildMenus();
    buildToolbar();
    buildPanes();
    buildStatusBar();
    layOut();
    loadNodeImages();
    // The form argument is ignored in both handlers, because the lambdas already hold this window.
    OnCtxSave = [this](TZelCtxForm&, IniFile& ini) { ZelCtxFormCtxSave(ini); };
    OnCtxLoad = [this](TZelCtxForm&, IniFile& ini) { ZelCtxFormCtxLoad(ini); };
    // exec blocks until the menu is closed. Code that opens a menu through this member therefore
    // goes on only after the chosen action has run.
    popupMenu = [](QMenu* menu, QPoint pos) { menu->exec(pos); };
    // The program asks once whether a mail client is installed, off this thread and once the
    // window is on the screen (the first picture does not wait for it); the mail commands follow
    // each answer.
    mailCheck_ = &TMailClientCheck::program();
    // Connected before askOnce is queued, so the first answer can't be missed.
    connect(mailCheck_, &TMailClientCheck::answered, this, &TfrmZelExplorer::applyMailAnswer);
    CallAfterFirstPaint(this, [check = QPointer<TMailClientCheck>(mailCheck_)] {
        // The check belongs to the program, not to this window, so the queued call holds a
        // QPointer and does nothing if the object is gone by then.
        if (check) check->askOnce();
    });
    sessionReader_ = new TSessionReader(this);
    // Takes the three widgets by pointer, so it must come after buildPanes.
    paneFocus = new TPaneFocus(this, {tvMain, txtFilter, lvMain});
    if (TLockWaitIndicator* wait = TLockWaitIndicator::instance())
        connect(wait, &TLockWaitIndicator::waitingChanged, this, &TfrmZelExplorer::showLockWait);
    changeWatch_ = new TOutsideChangeWatch(this);
    changeWatch_->onChanged = [this] { takeOutsideChanges(); };
    // The QDrag takes over the mime data, and Qt disposes of the drag object itself. exec returns
    // only when the drag has ended, and copy is the single action offered, so a drop target can't
    // ask for a move.
    dragLoop = [](QWidget* source, QMimeData* data) {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
}

// Stacks the menu bar, the toolbar frame, the body and the status bar without gaps. It only
// arranges widgets, so the build methods must have made them all before.
void TfrmZelExplorer::layOut() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar keeps the bar at the top edge, outside the layout's margins and item list.
    layout->setMenuBar(mnuMain);
    layout->addWidget(cb);
    auto* body = new QWidget(this);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(pnlTvContainer);
    h->addWidget(splMain);
    // Stretch 1 gives pnlMain all the spare width. The tree pane has a fixed width and changes
    // only through the splitter's callback.
    h->addWidget(pnlMain, 1);
    layout->addWidget(body, 1);
    layout->addWidget(stbMain);
}

// Fills the menu bar with File and View, and makes the context menus, the toolbar's drop-down and
// the Help shortcut. The View and context items mostly pass their clicks on to toolbar actions or
// window handlers, so that each command has one path.
void TfrmZelExplorer::buildMenus() {
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // Keeps the bar inside the window on desktops that would otherwise move it to a global menu
    // bar, because layOut gives it a place there.
    mnuMain->setNativeMenuBar(false);

    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = makeAction(mnuFile, "mnuFileNew", QStringLiteral("&New"));
    mnuFileDelete = makeAction(mnuFile, "mnuFileDelete", QStringLiteral("&Delete"));
    mnuFileProperties = makeAction(mnuFile, "mnuFileProperties", QStringLiteral("P&roperties..."));
    mnuFilePrint = makeAction(mnuFile, "mnuFilePrint", QStringLiteral("&Print..."),
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    // Close stays enabled from the start, unlike the other four items, which are switched off
    // below.
    mnuFileClose = makeAction(mnuFile, "mnuFileClose", QStringLiteral("Close"));
    // prepareForSessions later inserts by position and counts from this order: New 0, Delete 1,
    // Properties 2, separator 3, Print 4, separator 5, Close 6. A change here shifts its numbers.
    mnuFile->addAction(mnuFileNew);
    mnuFile->addAction(mnuFileDelete);
    mnuFile->addAction(mnuFileProperties);
    mnuFileN1 = mnuFile->addSeparator();
    mnuFileN1->setObjectName(QStringLiteral("mnuFileN1"));
    mnuFile->addAction(mnuFilePrint);
    mnuFileN2 = mnuFile->addSeparator();
    mnuFileN2->setObjectName(QStringLiteral("mnuFileN2"));
    mnuFile->addAction(mnuFileClose);
    for (QAction* a : {mnuFileNew, mnuFileDelete, mnuFileProperties, mnuFilePrint})
        a->setEnabled(false);
    connect(mnuFileProperties, &QAction::triggered, this, &TfrmZelExplorer::mnuFilePropertiesClick);
    connect(mnuFileClose, &QAction::triggered, this, &TfrmZelExplorer::mnuFileCloseClick);
    mnuMain->addMenu(mnuFile);

    mnuView = new QMenu(QStringLiteral("&View"), this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // QMenu doesn't draw a separator that has nothing visible above it, so this one shows only
    // once an item stands before it.
    mnuView->addSeparator()->setObjectName(QStringLiteral("mnuViewN1"));
    mnuListView = mnuView->addMenu(QStringLiteral("List View"));
    mnuListView->setObjectName(QStringLiteral("mnuListView"));
    // An action group is exclusive by default: checking one view unchecks the other three, and
    // clicking the checked one leaves it checked.
    auto* viewGroup = new QActionGroup(this);
    mnuViewLargeIcons =
        makeAction(mnuListView, "mnuViewLargeIcons", QStringLiteral("Lar&ge Icons"));
    mnuViewSmallIcons =
        makeAction(mnuListView, "mnuViewSmallIcons", QStringLiteral("S&mall Icons"));
    mnuViewList = makeAction(mnuListView, "mnuViewList", QStringLiteral("&List"));
    mnuViewDetails = makeAction(mnuListView, "mnuViewDetails", QStringLiteral("&Details"));
    for (QAction* a : {mnuViewLargeIcons, mnuViewSmallIcons, mnuViewList, mnuViewDetails}) {
        a->setCheckable(true);
        viewGroup->addAction(a);
        mnuListView->addAction(a);
    }
    // setChecked sends toggled but not triggered, so the starting mark runs no view handler.
    mnuViewDetails->setChecked(true);
    connect(mnuViewLargeIcons, &QAction::triggered, this, &TfrmZelExplorer::mnuViewLargeIconsClick);
    connect(mnuViewSmallIcons, &QAction::triggered, this, &TfrmZelExplorer::mnuViewSmallIconsClick);
    connect(mnuViewList, &QAction::triggered, this, &TfrmZelExplorer::mnuViewListClick);
    connect(mnuViewDetails, &QAction::triggered, this, &TfrmZelExplorer::mnuViewDetailsClick);
    mnuViewTree = makeAction(mnuView, "mnuViewTree", QStringLiteral("Tree"));
    mnuViewTree->setCheckable(true);
    mnuViewTree->setChecked(true);
    mnuView->addAction(mnuViewTree);
    mnuView->addSeparator()->setObjectName(QStringLiteral("mnuViewN2"));
    mnuViewUpOne = makeAction(mnuView, "mnuViewUpOne", QStringLiteral("&Up One Level"));
    mnuViewUpOne->setEnabled(false);
    mnuView->addAction(mnuViewUpOne);
    mnuViewRefresh =
        makeAction(mnuView, "mnuViewRefresh", QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5));
    mnuView->addAction(mnuViewRefresh);
    mnuMain->addMenu(mnuView);

    pumTreeView = new QMenu(this);
    pumTreeView->setObjectName(QStringLiteral("pumTreeView"));
    pumRefresh = makeAction(pumTreeView, "pumRefresh", QStringLiteral("Refresh"));
    pumTreeView->addAction(pumRefresh);

    pumListView = new QMenu(this);
    pumListView->setObjectName(QStringLiteral("pumListView"));
    // Menus don't show their actions' tooltips unless told to.
    pumListView->setToolTipsVisible(true);

    mnuIcon = new QMenu(this);
    mnuIcon->setObjectName(QStringLiteral("mnuIcon"));
    // A second group of its own, since an action can belong to one group only. The twin
    // connections below carry a choice made here over to the View menu's group.
    auto* iconGroup = new QActionGroup(this);
    pumLargeIcons = makeAction(mnuIcon, "pumLargeIcons", QStringLiteral("Lar&ge Icons"));
    pumSmallIcons = makeAction(mnuIcon, "pumSmallIcons", QStringLiteral("S&mall Icons"));
    pumList = makeAction(mnuIcon, "pumList", QStringLiteral("&List"));
    pumDetails = makeAction(mnuIcon, "pumDetails", QStringLiteral("&Details"));
    for (QAction* a : {pumLargeIcons, pumSmallIcons, pumList, pumDetails}) {
        a->setCheckable(true);
        iconGroup->addAction(a);
        mnuIcon->addAction(a);
    }
    pumDetails->setChecked(true);
    mnuIcon->addSeparator()->setObjectName(QStringLiteral("pumTreeSep"));
    pumTree = makeAction(mnuIcon, "pumTree", QStringLiteral("Tree"));
    pumTree->setCheckable(true);
    pumTree->setChecked(true);
    mnuIcon->addAction(pumTree);
    // Each drop-down item checks itself and clicks its View menu twin.
    const std::pair<QAction*, QAction*> twins[] = {{pumLargeIcons, mnuViewLargeIcons},
                                                   {pumSmallIcons, mnuViewSmallIcons},
                                                   {pumList, mnuViewList},
                                                   {pumDetails, mnuViewDetails}};
    for (auto [item, twin] : twins)
        connect(item, &QAction::triggered, this, [item, twin] {
            // A click on pumList, for example, marks it in iconGroup; mnuViewList->trigger() then
            // moves the mark in viewGroup and runs mnuViewListClick. The view is thus changed in
            // one place, whichever menu was used.
            item->setChecked(true);
            twin->trigger();
        });

    // "Tree" is switched by the toggle message, not by the click itself.
    for (QAction* a : {mnuViewTree, pumTree})
        connect(a, &QAction::triggered, this, [a, this](bool checked) {
            // Qt has already flipped the mark when triggered arrives, so this puts it back. A
            // click on a checked item arrives with checked false, and setChecked(true) restores it
            // before mnuViewTreeClick runs. setChecked doesn't send triggered, so the handler
            // isn't entered again.
            a->setChecked(!checked);
            mnuViewTreeClick();
        });
    // tbbUp doesn't exist yet at this point. The lambda captures this and reads the member at the
    // click, after buildToolbar has set it.
    connect(mnuViewUpOne, &QAction::triggered, this, [this] { tbbUp->trigger(); });
    for (QAction* a : {mnuViewRefresh, pumRefresh})
        connect(a, &QAction::triggered, this, [this] {
            // F5 and both menu items go through the toolbar action, so they do the same work as
            // the button and stop when it is disabled.
            if (tbbRefresh->isEnabled()) tbbRefresh->trigger();
        });

    actHelp = makeAction(this, "actHelp", QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
    actHelp->setShortcutContext(Qt::WindowShortcut);
    // The action is in no menu, and a shortcut works only for an action that some widget holds, so
    // the window itself holds it.
    addAction(actHelp);
    connect(actHelp, &QAction::triggered, this, &TfrmZelExplorer::showHelp);
}

// Puts the toolbar in a raised frame and fills it. Must run after buildMenus, because the View
// button takes mnuIcon.
void TfrmZelExplorer::buildToolbar() {
    cb = new QFrame(this);
    cb->setObjectName(QStringLiteral("cb"));
    cb->setFrameShape(QFrame::StyledPanel);
    cb->setFrameShadow(QFrame::Raised);
    auto* l = new QHBoxLayout(cb);
    l->setContentsMargins(2, 1, 2, 1);
    tb = new QToolBar(cb);
    tb->setObjectName(QStringLiteral("tb"));
    tb->setMovable(false);
    tb->setFloatable(false);
    tb->setIconSize(QSize(20, 20));
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    l->addWidget(tb);
    l->addStretch(1);

    // Creates the action, stores it in the member passed by reference and puts it on the bar. The
    // order of the calls below is the order of the buttons.
    auto button = [this](QAction*& a, const char* name, const char* caption, const char* hint,
                         int picture, bool enabled) {
        a = makeAction(this, name, QLatin1String(caption));
        a->setToolTip(QLatin1String(hint));
        a->setStatusTip(QLatin1String(hint));
        // Only the picture's number is kept on the action; no icon is set here. The numbers don't
        // follow the button order: New has 3 and Delete 2.
        a->setProperty("zelPicture", picture);
        a->setEnabled(enabled);
        tb->addAction(a);
        // The button's object name is the action's name with Button added, as in tbbUpButton, so
        // the two can be found separately.
        sizeButton(tb, a, QLatin1String(name) + QStringLiteral("Button"));
    };
    button(tbbUp, "tbbUp", "Up", "Move Up One Level", 0, false);
    button(tbbRefresh, "tbbRefresh", "Refresh", "Refresh Details", 1, true);
    tb->addSeparator();
    button(tbbNew, "tbbNew", "New", "New", 3, false);
    button(tbbDelete, "tbbDelete", "Delete", "Delete", 2, false);
    button(tbbProperties, "tbbProperties", "Properties", "Properties", 5, false);
    tb->addSeparator();
    button(tbbPrint, "tbbPrint", "Print", "Print", 4, false);
    button(tbbDetails, "tbbDetails", "View", "Change Detail View", 6, true);
    if (auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(tbbDetails))) {
        b->setMenu(mnuIcon);
        // Splits the button: the main part triggers tbbDetails, and the arrow opens mnuIcon. The
        // minimum width of 64 replaces the 54 that sizeButton set and leaves room for the arrow.
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMinimumSize(64, 40);
    }
    connect(tbbUp, &QAction::triggered, this, &TfrmZelExplorer::tbbUpClick);
    // The user's Refresh also asks again whether a mail client is installed (in the background;
    // the kept answer stands until the new one arrives). The refreshes that commands make don't.
    connect(tbbRefresh, &QAction::triggered, this, [this] {
        // mailCheck_ is set only after buildToolbar returns, but this runs at a click. Commands
        // that call tbbRefreshClick directly skip the question.
        mailCheck_->ask();
        tbbRefreshClick();
    });
    connect(tbbNew, &QAction::triggered, this, &TfrmZelExplorer::tbbNewClick);
    connect(tbbDelete, &QAction::triggered, this, &TfrmZelExplorer::tbbDeleteClick);
    connect(tbbProperties, &QAction::triggered, this, &TfrmZelExplorer::tbbPropertiesClick);
    connect(tbbDetails, &QAction::triggered, this, &TfrmZelExplorer::tbbDetailsClick);
}

// Makes the tree pane, the splitter and the session list with its filter box, then connects their
// events to the window's handlers. layOut places the three side by side later.
void TfrmZelExplorer::buildPanes() {
    pnlTvContainer = new QWidget(this);
    pnlTvContainer->setObjectName(QStringLiteral("pnlTvContainer"));
    // treeWidth_ is the kept width of the tree pane, and the splitter callbacks below read and
    // change it.
    pnlTvContainer->setFixedWidth(treeWidth_);
    auto* v = new QVBoxLayout(pnlTvContainer);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlTitle = new QFrame(pnlTvContainer);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(19);
    pnlTitle->setFrameShape(QFrame::StyledPanel);
    auto* t = new QHBoxLayout(pnlTitle);
    t->setContentsMargins(4, 0, 4, 0);
    t->setSpacing(0);
    lblTvTitle = new QLabel(QStringLiteral("System Tree"), pnlTitle);
    lblTvTitle->setObjectName(QStringLiteral("lblTvTitle"));
    sbClose = new QToolButton(pnlTitle);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    sbClose->setText(QStringLiteral("X"));
    sbClose->setToolTip(QStringLiteral("Close"));
    sbClose->setAutoRaise(true);
    // A flat title-bar button, as the toolbar's: Tab goes from pane to pane, and the keyboard
    // closes the tree pane through View > Tree.
    sbClose->setFocusPolicy(Qt::NoFocus);
    sbClose->setFixedSize(13, 13);
    QFont f = sbClose->font();
    f.setPointSizeF(f.pointSizeF() * 0.75);
    f.setBold(true);
    sbClose->setFont(f);
    t->addWidget(lblTvTitle);
    t->addStretch(1);
    t->addWidget(sbClose);
    tvMain = new TZelTreeView(pnlTvContainer);
    tvMain->setObjectName(QStringLiteral("tvMain"));
    // No label stands beside the panes: screen readers say these names.
    tvMain->setAccessibleName(QStringLiteral("Applications and versions"));
    // Long captions scroll sideways instead of being cut.
    tvMain->header()->setStretchLastSection(false);
    // The column is as wide as its content needs, even beyond the pane, and that brings up the
    // horizontal scroll bar.
    tvMain->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvMain->setTextElideMode(Qt::ElideNone);
    v->addWidget(pnlTitle);
    v->addWidget(tvMain, 1);
    // The X button uses the same toggle as View > Tree, so the pane is closed in one way only.
    connect(sbClose, &QToolButton::clicked, this, &TfrmZelExplorer::mnuViewTreeClick);
    pnlTvContainer->installEventFilter(this);

    splMain = new TZelSplitter(this);
    splMain->setObjectName(QStringLiteral("splMain"));
    // The splitter holds no width of its own here: it asks for treeWidth_ and hands back a new
    // one. The member and the pane's fixed width must change together, or the next drag would
    // start from a stale value.
    splMain->paneWidth = [this] { return treeWidth_; };
    splMain->setPaneWidth = [this](int w) {
        treeWidth_ = w;
        pnlTvContainer->setFixedWidth(w);
    };

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* m = new QVBoxLayout(pnlMain);
    m->setContentsMargins(0, 0, 0, 0);
    m->setSpacing(2);
    txtFilter = new QLineEdit(pnlMain);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(QStringLiteral("Filter sessions"));
    txtFilter->setAccessibleName(txtFilter->placeholderText());
    // The clear button's picture comes from the desktop's icon theme, and finding it reads the
    // theme's whole index (a fifth of the work before the first picture): the button is added
    // once the window is on the screen, while the box is still empty and the button hidden.
    CallAfterFirstPaint(this, [box = QPointer<QLineEdit>(txtFilter)] {
        // The box belongs to the window's widget tree and may be gone when the queued call runs,
        // hence the QPointer.
        if (box) box->setClearButtonEnabled(true);
    });
    // The box starts disabled, so nothing can be typed into it until other code enables it.
    txtFilter->setEnabled(false);
    txtFilter->installEventFilter(this);
    m->addWidget(txtFilter);
    lvMain = new TZelListView(pnlMain);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    m->addWidget(lvMain);
    connect(txtFilter, &QLineEdit::textChanged, this, &TfrmZelExplorer::txtFilterChange);
    actFind = makeAction(this, "actFind", QStringLiteral("Find"), QKeySequence::Find);
    actFind->setShortcutContext(Qt::WindowShortcut);
    // Held by the window, as actHelp is, because no menu contains it.
    addAction(actFind);
    connect(actFind, &QAction::triggered, this, &TfrmZelExplorer::actFindExecute);
    // The shown count follows every change of the shown rows.
    QAbstractItemModel* shown = lvMain->shownModel();
    auto count = [this] { updateSessionCount(); };
    connect(shown, &QAbstractItemModel::modelReset, this, count);
    connect(shown, &QAbstractItemModel::layoutChanged, this, count);
    connect(shown, &QAbstractItemModel::rowsInserted, this, count);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, count);

    // Runs with an allow flag by reference, so tvMainChanging can refuse the new node.
    // currentNodeChanged below has no such flag and only reports the change.
    tvMain->onChanging = [this](QTreeWidgetItem* node, bool& allow) {
        tvMainChanging(node, allow);
    };
    connect(tvMain, &TZelTreeView::currentNodeChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { tvMainChange(current); });
    // Qt sends itemExpanded after the node has opened, so tvMainExpanding can't prevent the
    // opening.
    connect(tvMain, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { tvMainExpanding(node); });
    // Mouse and paint events of a scrolling view go to its viewport, so a filter on tvMain itself
    // would miss them.
    tvMain->viewport()->installEventFilter(this);

    lvMain->onEditing = [this](TZelListItem* item, bool& allow) {
        // Refusal is the default: an item without data can't be edited, and one with data only if
        // its itemEditing sets allow.
        allow = false;
        if (item && item->data) guarded([&] { item->data->itemEditing(lvMain, item, allow); });
    };
    lvMain->onEdited = [this](TZelListItem* item, QString& text) {
        // text is passed on by reference, so the item's data can change what was typed. The focus
        // call after it runs even for an item without data.
        if (item && item->data) guarded([&] { item->data->itemEdited(lvMain, item, text); });
        refocusListAfterEdit();
    };
    lvMain->onMouseDown = [this](Qt::MouseButton b, QPoint p) { lvMainMouseDown(b, p); };
    lvMain->onMouseMove = [this](Qt::MouseButtons b, QPoint p) { lvMainMouseMove(b, p); };
    lvMain->onDblClick = [this] { lvMainDblClick(); };
    // The handler's result goes back to the list, unlike in the other callbacks, so this return
    // must stay.
    lvMain->onKeyDown = [this](QKeyEvent* e) { return lvMainKeyDown(e); };
    lvMain->onEnter = [this] { lvMainEnter(); };
    // Asks for a repaint when the list loses the focus, since no handler does other work at that
    // moment.
    lvMain->onExit = [this] { lvMain->update(); };
}

void TfrmZelExplorer::buildStatusBar() {
    stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    lblSessionCount = new QLabel(stbMain);
    lblSessionCount->setObjectName(QStringLiteral("lblSessionCount"));
    // A permanent widget sits at the right end and isn't covered by temporary messages.
    stbMain->addPermanentWidget(lblSessionCount);
}

// Loads each node picture in two sizes. The index is the same in both lists, so one picture number
// serves the tree and the list alike.
void TfrmZelExplorer::loadNodeImages() {
    QList<QIcon> listIcons, treeIcons;
    for (int i = 0; i < kNodePictureCount; ++i) {
        QIcon icon;
        // The list's icon carries both 32 and 16 pixel pictures, so Qt can pick the fitting one
        // for large and small views. The tree always draws at 16 and gets just that size.
        icon.addPixmap(nodePicture(i, 32));
        QPixmap small = nodePicture(i, 16);
        icon.addPixmap(small);
        listIcons << icon;
        treeIcons << QIcon(small);
    }
    lvMain->setImages(listIcons);
    tvMain->images = treeIcons;
    tvMain->setIconSize(QSize(16, 16));
}

// Adapts the finished window to sessions: hides printing and adds the mail, export, default and
// edit commands. It needs the menus and toolbar from FormCreate and should run once per window, as
// each call would insert a new set.
void TfrmZelExplorer::prepareForSessions() {
    mnuFileDelete->setEnabled(false);
    tbbDelete->setEnabled(false);
    tbbPrint->setVisible(false);
    // A hidden action's shortcut doesn't fire, so Ctrl+P goes away together with the item. Hidden
    // actions still count in the menu's positions used below.
    mnuFilePrint->setVisible(false);
    mnuFileN2->setVisible(false);

    auto insertAt = [](QMenu* menu, int pos, QAction* a) {
        QList<QAction*> all = menu->actions();
        // A null anchor makes insertAction append, so a position past the end puts the item last.
        menu->insertAction(pos < all.size() ? all[pos] : nullptr, a);
    };
    // Makes a disabled item owned by the File menu but not yet in it; insertAt gives it its place.
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = makeAction(mnuFile, name, caption);
        a->setEnabled(false);
        return a;
    };
    auto separator = [this] {
        auto* a = new QAction(mnuFile);
        a->setSeparator(true);
        return a;
    };
    mnuFileEmail = item("mnuFileEmail", QStringLiteral("&Email To..."));
    mnuFile->setToolTipsVisible(true);  // why "&Email To..." is off
    mnuFileExport = item("mnuFileExport", QStringLiteral("E&xport..."));
    mnuFileSetDefault = item("mnuFileSetDefault", QStringLiteral("Set As De&fault"));
    // Each position counts the items inserted before it, so the order of these calls matters. From
    // buildMenus' order they give Email 0, separator 1, New 2, Delete 3, Properties 4, separator
    // 5, mnuFileN1 6, Export 7, Set As Default 8, Print 9, mnuFileN2 10 and Close 11. The menu
    // draws the neighbouring separators 5 and 6 as one.
    insertAt(mnuFile, 0, mnuFileEmail);
    insertAt(mnuFile, 1, separator());
    insertAt(mnuFile, 5, separator());
    insertAt(mnuFile, 7, mnuFileExport);
    insertAt(mnuFile, 8, mnuFileSetDefault);

    mnuEdit = new QMenu(QStringLiteral("&Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditCopy = makeAction(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"),
                             QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = makeAction(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"),
                              QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit->addAction(mnuEditCopy);
    mnuEdit->addAction(mnuEditPaste);
    // The second shortcuts: hidden menu items would not fire in Qt, so these two live on the
    // window (owned by the Edit menu) and never show.
    mnuEditCtrlIns = makeAction(mnuEdit, "mnuEditCtrlIns", QStringLiteral("Ctrl+Ins"),
                                QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mnuEditShiftIns = makeAction(mnuEdit, "mnuEditShiftIns", QStringLiteral("Shift+Ins"),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    addAction(mnuEditCtrlIns);
    addAction(mnuEditShiftIns);
    // The window's two extra shortcuts start disabled with the menu items; otherwise Ctrl+Ins
    // would act while Copy is off.
    for (QAction* a : {mnuEditCopy, mnuEditPaste, mnuEditCtrlIns, mnuEditShiftIns})
        a->setEnabled(false);
    addUndoItems();
    // File is 0 and View is 1, so Edit goes between them. value gives null when there is no such
    // entry, and Edit would then be added at the end.
    mnuMain->insertMenu(mnuMain->actions().value(1), mnuEdit);

    // The e-mail button, right after Properties.
    tbbSendTo = makeAction(this, "tbbSendTo", QStringLiteral("Email To"));
    tbbSendTo->setToolTip(QStringLiteral("Send To Mail Recipient"));
    tbbSendTo->setStatusTip(QStringLiteral("Send To Mail Recipient"));
    tbbSendTo->setProperty("zelPicture", 8);
    tbbSendTo->setEnabled(false);
    QList<QAction*> all = tb->actions();
    // With Up 0, Refresh 1, separator 2, New 3, Delete 4 and Properties 5, at is 6, so the button
    // goes before the separator that follows Properties. If Properties weren't on the bar, indexOf
    // would give -1 and the button would go first.
    int at = static_cast<int>(all.indexOf(tbbProperties)) + 1;
    tb->insertAction(all.value(at), tbbSendTo);
    sizeButton(tb, tbbSendTo, QStringLiteral("tbbSendToButton"));
}

}  // namespace zel
