// The explorer builds its menus, toolbar and panes in code (names as the window declares them),
// then the opening adds the session items. Events of the tree and the list go to the node
// objects; errors from the registry end the event with the standard error report instead of
// escaping into Qt's event loop.
#include "explorer/TfrmZelExplorer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <exception>

#include "app/AppPaths.h"
#include "explorer/TToolBarOptions.h"
#include "explorer/TZelNodeApp.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelShellNode.h"
#include "explorer/TZelSplitter.h"
#include "explorer/TZelTreeView.h"
#include "platform/UiServices.h"
#include "platform/ini/IniFile.h"
#include "platform/qt/ImageLibrary.h"
#include "transfer/Mail.h"

namespace zel {

namespace {

const char* const kNodePictures[5] = {"ZEL_APPS", "ZEL_APP", "ZEL_APP_VERSION", "ZEL_APP_SESSION",
                                      "ZEL_APP_DFLT_SESSION"};
const char* const kToolPictures[9] = {"UPDIR",        "REFRESH",    "DELETE", "ZEL_APP_NEW_SESSION",
                                      "PRINT",        "PROPERTIES", "VIEWS",  "VIEW_TREE",
                                      "ZEL_ADM_EMAIL"};

QPixmap grey(const QPixmap& p) {
    if (p.isNull()) return p;
    QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int g = qGray(line[x]);
            g = 96 + g * 5 / 8;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

// A picture the image library does not (yet) hold: a neutral one from the style.
QPixmap stylePicture(QStyle::StandardPixmap sp, int size) {
    return QApplication::style()->standardIcon(sp).pixmap(size, size);
}

QStyle::StandardPixmap nodeFallback(int index) {
    switch (index) {
        case 0:
            return QStyle::SP_ComputerIcon;
        case 1:
            return QStyle::SP_DesktopIcon;
        case 2:
            return QStyle::SP_DirIcon;
        default:
            return QStyle::SP_FileIcon;
    }
}

QPixmap nodePicture(int index, int size) {
    QPixmap p = ImageLibrary::instance().bitmap(
        QStringLiteral("IDB_%1_%2").arg(size).arg(QLatin1String(kNodePictures[index])));
    if (!p.isNull()) return p;
    p = stylePicture(nodeFallback(index), size);
    if (index == 4) {
        // The default session: the session picture with a check mark.
        QPainter painter(&p);
        QPixmap mark = stylePicture(QStyle::SP_DialogApplyButton, size * 5 / 8);
        painter.drawPixmap(size - mark.width(), size - mark.height(), mark);
    }
    return p;
}

QStyle::StandardPixmap toolFallback(int index) {
    switch (index) {
        case 0:
            return QStyle::SP_FileDialogToParent;
        case 1:
            return QStyle::SP_BrowserReload;
        case 2:
            return QStyle::SP_TrashIcon;
        case 3:
            return QStyle::SP_FileDialogNewFolder;
        case 4:
            return QStyle::SP_DialogSaveButton;
        case 5:
            return QStyle::SP_FileDialogInfoView;
        case 6:
            return QStyle::SP_FileDialogDetailedView;
        case 7:
            return QStyle::SP_DirOpenIcon;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

void toolPictures(int index, QPixmap& cold, QPixmap& hot) {
    const QString name = QLatin1String(kToolPictures[index]);
    cold = ImageLibrary::instance().bitmap(QStringLiteral("IDB_20G_") + name);
    hot = ImageLibrary::instance().bitmap(QStringLiteral("IDB_20_") + name);
    if (hot.isNull()) hot = stylePicture(toolFallback(index), 20);
    if (cold.isNull()) cold = grey(hot);
}

QAction* makeAction(QObject* parent, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

}  // namespace

template <class F>
void TfrmZelExplorer::guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        QString text = QString::fromUtf8(ex.what()).trimmed();
        if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
        uiServices().messageBox("ZEL Session Manager", text.toStdString(), MsgIcon::error,
                                MsgButtons::ok);
    }
}

TfrmZelExplorer::TfrmZelExplorer(const TSessionLocator& locator, const TZelNodeClass& rootClass,
                                 QWidget* owner)
    : TZelCtxForm(owner), locator_(&locator) {
    setObjectName(QStringLiteral("frmZelExplorer"));
    FormCreate();
    prepareForSessions();
    lblTvTitle->clear();
    mnuFile->setTitle(QStringLiteral("&Session"));
    ctxLabel = QStringLiteral("ZEL Session Manager");
    QString rootCaption;
    if (&rootClass == &TZelNodeApp::Class())
        rootCaption = QString::fromStdString(locator.productKey());
    else if (&rootClass == &TZelNodeVer::Class())
        rootCaption = QStringLiteral("Version ") + QString::fromStdString(locator.versionKey());
    else
        rootCaption = QStringLiteral("ZEL Client Applications");
    guarded([&] { setRoot(QStringLiteral("ZEL Session Manager"), rootCaption, rootClass); });
    if (&rootClass == &TZelNodeVer::Class()) {
        setWindowTitle(QStringLiteral("ZEL Session Manager - ") +
                       QString::fromStdString(locator.productKey()));
        tvMain->setRootIsDecorated(false);
    }
    lvMain->setSortByCaption(true);
}

TfrmZelExplorer::~TfrmZelExplorer() {
    // The views point at the node objects: silence them, then drop nodes and objects.
    tvMain->disconnect(this);
    tvMain->onChanging = nullptr;
    lvMain->onEditing = nullptr;
    lvMain->onEdited = nullptr;
    lvMain->clear();
    tvMain->clear();
    tvMain->rootObject.reset();
}

void TfrmZelExplorer::FormCreate() {
    resize(689, 480);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        move(r.center() - QPoint(689 / 2, 480 / 2));
    }
    setSizeGripEnabled(false);
    setWindowFlags(Qt::Window);
    buildMenus();
    buildToolbar();
    buildPanes();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnuMain);
    layout->addWidget(cb);
    auto* body = new QWidget(this);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(pnlTvContainer);
    h->addWidget(splMain);
    h->addWidget(pnlMain, 1);
    layout->addWidget(body, 1);
    loadNodeImages();
    OnCtxSave = [this](TZelCtxForm&, IniFile& ini) { ZelCtxFormCtxSave(ini); };
    OnCtxLoad = [this](TZelCtxForm&, IniFile& ini) { ZelCtxFormCtxLoad(ini); };
    popupMenu = [](QMenu* menu, QPoint pos) { menu->exec(pos); };
    mapiInstalled = [] { return zel::mapiInstalled(); };
    dragLoop = [](QWidget* source, QMimeData* data) {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
}

void TfrmZelExplorer::buildMenus() {
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->setNativeMenuBar(false);

    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = makeAction(mnuFile, "mnuFileNew", QStringLiteral("&New"));
    mnuFileDelete = makeAction(mnuFile, "mnuFileDelete", QStringLiteral("&Delete"));
    mnuFileProperties = makeAction(mnuFile, "mnuFileProperties", QStringLiteral("P&roperties..."));
    mnuFilePrint = makeAction(mnuFile, "mnuFilePrint", QStringLiteral("&Print..."),
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFileClose = makeAction(mnuFile, "mnuFileClose", QStringLiteral("Close"));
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
    mnuView->addSeparator()->setObjectName(QStringLiteral("mnuViewN1"));
    mnuListView = mnuView->addMenu(QStringLiteral("List View"));
    mnuListView->setObjectName(QStringLiteral("mnuListView"));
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

    mnuIcon = new QMenu(this);
    mnuIcon->setObjectName(QStringLiteral("mnuIcon"));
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
    connect(pumLargeIcons, &QAction::triggered, this, [this] {
        pumLargeIcons->setChecked(true);
        mnuViewLargeIcons->trigger();
    });
    connect(pumSmallIcons, &QAction::triggered, this, [this] {
        pumSmallIcons->setChecked(true);
        mnuViewSmallIcons->trigger();
    });
    connect(pumList, &QAction::triggered, this, [this] {
        pumList->setChecked(true);
        mnuViewList->trigger();
    });
    connect(pumDetails, &QAction::triggered, this, [this] {
        pumDetails->setChecked(true);
        mnuViewDetails->trigger();
    });

    // "Tree" is switched by the toggle message, not by the click itself.
    for (QAction* a : {mnuViewTree, pumTree})
        connect(a, &QAction::triggered, this, [a, this](bool checked) {
            a->setChecked(!checked);
            mnuViewTreeClick();
        });
    connect(mnuViewUpOne, &QAction::triggered, this, [this] { tbbUp->trigger(); });
    connect(mnuViewRefresh, &QAction::triggered, this, [this] {
        if (tbbRefresh->isEnabled()) tbbRefresh->trigger();
    });
    connect(pumRefresh, &QAction::triggered, this, [this] {
        if (tbbRefresh->isEnabled()) tbbRefresh->trigger();
    });
}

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

    auto button = [this](QAction*& a, const char* name, const char* caption, const char* hint,
                         int picture, bool enabled) {
        a = makeAction(this, name, QLatin1String(caption));
        a->setToolTip(QLatin1String(hint));
        a->setStatusTip(QLatin1String(hint));
        a->setProperty("zelPicture", picture);
        a->setEnabled(enabled);
        tb->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(a))) {
            b->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
            b->setMinimumSize(54, 40);
        }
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
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMinimumSize(64, 40);
    }
    connect(tbbUp, &QAction::triggered, this, &TfrmZelExplorer::tbbUpClick);
    // Asking whether a mail client is installed starts xdg-mime (a noticeable pause), so the
    // answer is kept until the user asks for a refresh; the refreshes that commands make keep it.
    connect(tbbRefresh, &QAction::triggered, this, [this] {
        mapiAnswer_.reset();
        tbbRefreshClick();
    });
    connect(tbbNew, &QAction::triggered, this, &TfrmZelExplorer::tbbNewClick);
    connect(tbbDelete, &QAction::triggered, this, &TfrmZelExplorer::tbbDeleteClick);
    connect(tbbProperties, &QAction::triggered, this, &TfrmZelExplorer::tbbPropertiesClick);
    connect(tbbDetails, &QAction::triggered, this, &TfrmZelExplorer::tbbDetailsClick);
}

void TfrmZelExplorer::buildPanes() {
    pnlTvContainer = new QWidget(this);
    pnlTvContainer->setObjectName(QStringLiteral("pnlTvContainer"));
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
    // Long captions scroll sideways instead of being cut.
    tvMain->header()->setStretchLastSection(false);
    tvMain->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvMain->setTextElideMode(Qt::ElideNone);
    v->addWidget(pnlTitle);
    v->addWidget(tvMain, 1);
    connect(sbClose, &QToolButton::clicked, this, &TfrmZelExplorer::mnuViewTreeClick);
    pnlTvContainer->installEventFilter(this);

    splMain = new TZelSplitter(this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->paneWidth = [this] { return treeWidth_; };
    splMain->setPaneWidth = [this](int w) {
        treeWidth_ = w;
        pnlTvContainer->setFixedWidth(w);
    };

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* m = new QVBoxLayout(pnlMain);
    m->setContentsMargins(0, 0, 0, 0);
    lvMain = new TZelListView(pnlMain);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    m->addWidget(lvMain);

    tvMain->onChanging = [this](QTreeWidgetItem* node, bool& allow) {
        tvMainChanging(node, allow);
    };
    connect(tvMain, &TZelTreeView::currentNodeChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { tvMainChange(current); });
    connect(tvMain, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { tvMainExpanding(node); });
    tvMain->viewport()->installEventFilter(this);

    lvMain->onEditing = [this](TZelListItem* item, bool& allow) {
        allow = false;
        if (item && item->data) guarded([&] { item->data->itemEditing(lvMain, item, allow); });
    };
    lvMain->onEdited = [this](TZelListItem* item, QString& text) {
        if (item && item->data) guarded([&] { item->data->itemEdited(lvMain, item, text); });
    };
    lvMain->onMouseDown = [this](Qt::MouseButton b, QPoint p) { lvMainMouseDown(b, p); };
    lvMain->onMouseMove = [this](Qt::MouseButtons b, QPoint p) { lvMainMouseMove(b, p); };
    lvMain->onDblClick = [this] { lvMainDblClick(); };
    lvMain->onKeyDown = [this](QKeyEvent* e) { return lvMainKeyDown(e); };
    lvMain->onEnter = [this] { lvMainEnter(); };
    lvMain->onExit = [this] { lvMain->update(); };
}

void TfrmZelExplorer::loadNodeImages() {
    QList<QIcon> listIcons, treeIcons;
    for (int i = 0; i < 5; ++i) {
        QIcon icon;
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

void TfrmZelExplorer::prepareForSessions() {
    mnuFileDelete->setEnabled(false);
    tbbDelete->setEnabled(false);
    tbbPrint->setVisible(false);
    mnuFilePrint->setVisible(false);
    mnuFileN2->setVisible(false);

    auto insertAt = [](QMenu* menu, int pos, QAction* a) {
        QList<QAction*> all = menu->actions();
        menu->insertAction(pos < all.size() ? all[pos] : nullptr, a);
    };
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
    insertAt(mnuFile, 0, item("mnuFileEmail", QStringLiteral("&Email To...")));
    insertAt(mnuFile, 1, separator());
    insertAt(mnuFile, 5, separator());
    insertAt(mnuFile, 7, item("mnuFileExport", QStringLiteral("E&xport...")));
    insertAt(mnuFile, 8, item("mnuFileSetDefault", QStringLiteral("Set As De&fault")));

    mnuEdit = new QMenu(QStringLiteral("&Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* copy = makeAction(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"),
                               QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = makeAction(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"),
                                QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit->addAction(copy);
    mnuEdit->addAction(paste);
    // The second shortcuts: hidden menu items would not fire in Qt, so these two live on the
    // window (owned by the Edit menu) and never show.
    editCtrlIns_ = makeAction(mnuEdit, "mnuEditCtrlIns", QStringLiteral("Ctrl+Ins"),
                              QKeySequence(Qt::CTRL | Qt::Key_Insert));
    editShiftIns_ = makeAction(mnuEdit, "mnuEditShiftIns", QStringLiteral("Shift+Ins"),
                               QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    addAction(editCtrlIns_);
    addAction(editShiftIns_);
    for (QAction* a : {copy, paste, editCtrlIns_, editShiftIns_}) a->setEnabled(false);
    mnuEdit->setEnabled(false);
    mnuMain->insertMenu(mnuMain->actions().value(1), mnuEdit);

    // The e-mail button, right after Properties.
    tbbSendTo = makeAction(this, "tbbSendTo", QStringLiteral("Email To"));
    tbbSendTo->setToolTip(QStringLiteral("Send To Mail Recipient"));
    tbbSendTo->setProperty("zelPicture", 8);
    tbbSendTo->setEnabled(false);
    QList<QAction*> all = tb->actions();
    int at = static_cast<int>(all.indexOf(tbbProperties)) + 1;
    tb->insertAction(all.value(at), tbbSendTo);
    if (auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(tbbSendTo))) {
        b->setObjectName(QStringLiteral("tbbSendToButton"));
        b->setMinimumSize(54, 40);
    }
}

void TfrmZelExplorer::setRoot(const QString& windowCaption, const QString& rootCaption,
                              const TZelNodeClass& rootClass) {
    setWindowTitle(windowCaption);
    auto* root = new QTreeWidgetItem(QStringList{rootCaption});
    tvMain->addTopLevelItem(root);
    tvMain->rootObject = rootClass.create(this, tvMain, lvMain);
    TZelShellNode* obj = tvMain->rootObject.get();
    obj->caption = rootCaption;
    TZelTreeView::setObject(root, obj);
    TZelTreeView::setHasChildren(root, obj->hasChildren);
    root->setIcon(0, tvMain->images.value(obj->imageIndex));
    tvMain->lastExpanded = root;
    tvMain->setCurrentItem(root);
    if (!options_) {
        QList<QPixmap> cold, hot;
        for (int i = 0; i < 9; ++i) {
            QPixmap c, h;
            toolPictures(i, c, h);
            cold << c;
            hot << h;
        }
        options_ = std::make_unique<TToolBarOptions>(tb, cb, mnuView, cold, hot);
    }
    LoadContext();
}

TZelShellNode* TfrmZelExplorer::nodeObjectOf(const QTreeWidgetItem* node) {
    return TZelTreeView::nodeObjectOf(node);
}

QAction* TfrmZelExplorer::findMenuItem(const QMenu* menu, const QString& caption) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text() == caption) return a;
    return nullptr;
}

void TfrmZelExplorer::switchSessionCommands(bool on) {
    for (auto& c : cmdConnections_) QObject::disconnect(c);
    QAction* newItem = findMenuItem(mnuFile, QStringLiteral("&New"));
    QAction* props = findMenuItem(mnuFile, QStringLiteral("P&roperties..."));
    QAction* del = findMenuItem(mnuFile, QStringLiteral("&Delete"));
    QAction* mail = findMenuItem(mnuFile, QStringLiteral("&Email To..."));
    QAction* exp = findMenuItem(mnuFile, QStringLiteral("E&xport..."));
    QAction* setDefault = findMenuItem(mnuFile, QStringLiteral("Set As De&fault"));
    QAction* copy = findMenuItem(mnuEdit, QStringLiteral("&Copy"));
    QAction* paste = findMenuItem(mnuEdit, QStringLiteral("&Paste"));
    if (on && !mapiAnswer_) mapiAnswer_ = mapiInstalled && mapiInstalled();
    const bool mapi = on && *mapiAnswer_;
    int n = 0;
    auto wire = [&](QAction* a, bool enabled, void (TfrmZelExplorer::*slot)()) {
        if (!a) return;
        a->setEnabled(enabled);
        if (on && slot) cmdConnections_[n++] = connect(a, &QAction::triggered, this, slot);
    };
    wire(newItem, on, &TfrmZelExplorer::newSession);
    tbbNew->setEnabled(on);
    wire(props, on, nullptr);
    tbbProperties->setEnabled(on);
    wire(del, on, &TfrmZelExplorer::deleteSession);
    if (del) del->setShortcut(on ? QKeySequence(Qt::Key_Delete) : QKeySequence());
    tbbDelete->setEnabled(on);
    wire(mail, mapi, &TfrmZelExplorer::mailSession);
    wire(tbbSendTo, mapi, &TfrmZelExplorer::mailSession);
    wire(exp, on, &TfrmZelExplorer::exportSession);
    wire(setDefault, on, &TfrmZelExplorer::setDefaultSession);
    mnuEdit->setEnabled(on);
    wire(copy, on, &TfrmZelExplorer::copySession);
    wire(editCtrlIns_, on, &TfrmZelExplorer::copySession);
    wire(paste, on, &TfrmZelExplorer::pasteSession);
    wire(editShiftIns_, on, &TfrmZelExplorer::pasteSession);
}

namespace {

// The session object of the list's selected item (none without a selection or at other levels).
TZelNodeSession* selectedSession(const TZelListView* list) {
    TZelListItem* item = list ? list->selected() : nullptr;
    return item ? dynamic_cast<TZelNodeSession*>(item->data) : nullptr;
}

}  // namespace

void TfrmZelExplorer::newSession() {
    guarded([&] { TZelNodeSession::newSession(this); });
}

void TfrmZelExplorer::pasteSession() {
    guarded([&] { TZelNodeSession::pasteSession(this); });
}

void TfrmZelExplorer::deleteSession() {
    // Del while a caption is edited belongs to the edit box, whatever is selected.
    if (TZelNodeSession::deleteInCaptionEditor(lvMain)) return;
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->deleteSession(); });
}

void TfrmZelExplorer::setDefaultSession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->setDefaultSession(); });
}

void TfrmZelExplorer::copySession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->copySession(); });
}

void TfrmZelExplorer::exportSession() {
    if (TZelNodeSession* s = selectedSession(lvMain)) guarded([&] { s->exportSession(); });
}

void TfrmZelExplorer::mailSession() {
    TZelNodeSession* s = selectedSession(lvMain);
    if (!s) {
        uiServices().beep();
        return;
    }
    s->mailSession();
}

void TfrmZelExplorer::showEvent(QShowEvent* event) {
    TZelCtxForm::showEvent(event);
    if (lvMain->count() == 0) {
        for (QAction* a :
             {findMenuItem(mnuFile, QStringLiteral("&Delete")),
              findMenuItem(mnuFile, QStringLiteral("P&roperties...")), tbbDelete, tbbProperties})
            if (a) a->setEnabled(false);
    }
    update();
    chooseHelpFile();
}

void TfrmZelExplorer::chooseHelpFile() {
    const QString dir = QString::fromStdString(ProgramDirectory());
    if (dir.isEmpty()) return;
    if (QFileInfo::exists(dir + QStringLiteral("Vistra.hlp"))) {
        helpFile_ = QStringLiteral("Vistra.hlp");
        helpContext_ = 210;
    } else if (QFileInfo::exists(dir + QStringLiteral("Bastione.hlp"))) {
        helpFile_ = QStringLiteral("Bastione.hlp");
        helpContext_ = 509;
    }
}

void TfrmZelExplorer::tvMainChange(QTreeWidgetItem* node) {
    if (!node) return;
    bool notRoot = node->parent() != nullptr;
    tbbUp->setEnabled(notRoot);
    mnuViewUpOne->setEnabled(notRoot);
    if (TZelShellNode* obj = nodeObjectOf(node)) guarded([&] { obj->selectNode(tvMain, node); });
}

void TfrmZelExplorer::tvMainChanging(QTreeWidgetItem* node, bool& allow) {
    if (!node) return;
    if (TZelShellNode* obj = nodeObjectOf(node))
        guarded([&] { obj->nodeChanging(tvMain, node, allow); });
}

void TfrmZelExplorer::tvMainExpanding(QTreeWidgetItem* node) {
    if (TZelShellNode* obj = nodeObjectOf(node)) {
        bool allow = true;
        guarded([&] { obj->nodeExpanding(tvMain, node, allow); });
    }
}

void TfrmZelExplorer::showTreeMenu(QPoint globalPos) {
    if (menuShowing_) return;
    menuShowing_ = true;
    popupMenu(pumTreeView, globalPos);
    menuShowing_ = false;
}

bool TfrmZelExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvMain->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* item = tvMain->itemAt(me->position().toPoint());
            if (me->button() == Qt::RightButton) {
                if (item) tvMain->setCurrentItem(item);
                if (item) showTreeMenu(me->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        } else if (event->type() == QEvent::ContextMenu) {
            return true;
        }
    } else if (watched == pnlTvContainer && event->type() == QEvent::Resize) {
        postMessage(WM_FIT_TITLE);
    }
    return TZelCtxForm::eventFilter(watched, event);
}

void TfrmZelExplorer::lvMainMouseDown(Qt::MouseButton button, QPoint pos) {
    pressPos_ = pos;
    if (button != Qt::RightButton || menuShowing_) return;
    TZelShellNode* obj = nodeObjectOf(tvMain->currentItem());
    if (!obj || !obj->childClass || !obj->childClass->buildListMenu) return;
    menuShowing_ = true;
    guarded([&] { obj->childClass->buildListMenu(lvMain, pumListView); });
    if (!pumListView->isEmpty())
        popupMenu(pumListView, lvMain->currentView()->viewport()->mapToGlobal(pos));
    QList<QAction*> items = pumListView->actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        pumListView->removeAction(*it);
        if ((*it)->parent() == pumListView) delete *it;
    }
    menuShowing_ = false;
}

void TfrmZelExplorer::lvMainMouseMove(Qt::MouseButtons buttons, QPoint pos) {
    if (!(buttons & Qt::LeftButton)) return;
    if (std::abs((pressPos_.x() + pressPos_.y()) - (pos.x() + pos.y())) <= 10) return;
    if (TZelShellNode* obj = nodeObjectOf(tvMain->currentItem()))
        guarded([&] { obj->startDrag(); });
}

void TfrmZelExplorer::lvMainDblClick() {
    TZelListItem* item = lvMain->selected();
    if (!item) return;
    QTreeWidgetItem* current = tvMain->currentItem();
    if (current) {
        for (int i = 0; i < current->childCount(); ++i) {
            QTreeWidgetItem* child = current->child(i);
            if (child->text(0) == item->caption) {
                current->setExpanded(true);
                tvMain->setCurrentItem(child);
                return;
            }
        }
    }
    if (item->data) guarded([&] { item->data->openItem(lvMain, item); });
}

bool TfrmZelExplorer::lvMainKeyDown(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!enter || mods != Qt::NoModifier || lvMain->isEditing() || !lvMain->selected())
        return false;
    lvMainDblClick();
    return true;
}

void TfrmZelExplorer::lvMainEnter() {
    if (lvMain->count() > 0 && lvMain->selectedCount() == 0) lvMain->setFocused(lvMain->item(0));
}

void TfrmZelExplorer::keyPressEvent(QKeyEvent* event) {
    // A main window: Escape does not close it (QDialog would reject).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TZelCtxForm::keyPressEvent(event);
}

void TfrmZelExplorer::tbbUpClick() {
    QTreeWidgetItem* current = tvMain->currentItem();
    if (current && current->parent()) tvMain->setCurrentItem(current->parent());
}

void TfrmZelExplorer::tbbRefreshClick() {
    std::vector<int> widths;
    for (int c = 0; c < lvMain->columnCount(); ++c) widths.push_back(lvMain->columnWidth(c));
    TZelListItem* sel = lvMain->selected();
    const bool hadSelection = sel != nullptr;
    const QString caption = hadSelection ? sel->caption : QString();
    try {
        QTreeWidgetItem* node = tvMain->currentItem();
        if (TZelShellNode* obj = nodeObjectOf(node)) obj->refreshNode(tvMain, node);
        if (hadSelection) {
            if (TZelListItem* found = lvMain->findCaption(caption)) {
                lvMain->clearSelection();
                lvMain->setSelected(found);
                lvMain->makeVisible(found);
            }
        }
    } catch (...) {
        // A failed refresh leaves what could be shown; the window stays usable.
    }
    setEnabled(true);
    activateWindow();
    for (int c = 0; c < static_cast<int>(widths.size()) && c < lvMain->columnCount(); ++c)
        lvMain->setColumnWidth(c, widths[c]);
}

void TfrmZelExplorer::tbbNewClick() {
    if (QAction* a = findMenuItem(mnuFile, QStringLiteral("&New")); a && a->isEnabled())
        a->trigger();
}

void TfrmZelExplorer::tbbDeleteClick() {
    if (QAction* a = findMenuItem(mnuFile, QStringLiteral("&Delete")); a && a->isEnabled())
        a->trigger();
}

void TfrmZelExplorer::tbbPropertiesClick() {
    if (QAction* a = findMenuItem(mnuFile, QStringLiteral("P&roperties...")); a && a->isEnabled())
        a->trigger();
}

void TfrmZelExplorer::mnuFilePropertiesClick() {
    // The Properties dialog is modal: it keeps the window from input while it is open.
    TZelListItem* item = lvMain->selected();
    if (item && item->data) guarded([&] { item->data->openItem(lvMain, item); });
}

void TfrmZelExplorer::mnuFileCloseClick() {
    close();
}

void TfrmZelExplorer::setViewStyle(int style) {
    QAction* menuItems[4] = {mnuViewLargeIcons, mnuViewSmallIcons, mnuViewList, mnuViewDetails};
    QAction* iconItems[4] = {pumLargeIcons, pumSmallIcons, pumList, pumDetails};
    if (style < 0 || style > 3) return;
    menuItems[style]->setChecked(true);
    iconItems[style]->setChecked(true);
    lvMain->setViewStyle(static_cast<TViewStyle>(style));
}

void TfrmZelExplorer::mnuViewLargeIconsClick() {
    setViewStyle(0);
}
void TfrmZelExplorer::mnuViewSmallIconsClick() {
    setViewStyle(1);
}
void TfrmZelExplorer::mnuViewListClick() {
    setViewStyle(2);
}
void TfrmZelExplorer::mnuViewDetailsClick() {
    setViewStyle(3);
}

void TfrmZelExplorer::tbbDetailsClick() {
    QAction* cycle[4] = {pumLargeIcons, pumSmallIcons, pumList, pumDetails};
    int next = (static_cast<int>(lvMain->viewStyle()) + 1) % 4;
    cycle[next]->trigger();
}

void TfrmZelExplorer::mnuViewTreeClick() {
    postMessage(WM_TOGGLE_TREE);
}

void TfrmZelExplorer::postMessage(int message) {
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (message == WM_TOGGLE_TREE)
                wmToggleTree();
            else if (message == WM_FIT_TITLE)
                wmFitTitle();
        },
        Qt::QueuedConnection);
}

void TfrmZelExplorer::wmToggleTree() {
    bool show = !mnuViewTree->isChecked();
    pnlTvContainer->setVisible(show);
    splMain->setVisible(show);
    mnuViewTree->setChecked(show);
    pumTree->setChecked(show);
}

void TfrmZelExplorer::wmFitTitle() {
    int need = lblTvTitle->sizeHint().width() + sbClose->width();
    if (lblTvTitle->text().isEmpty()) need = sbClose->width();
    if (treeWidth_ < need) {
        treeWidth_ = need + 8;
        pnlTvContainer->setFixedWidth(treeWidth_);
    }
}

void TfrmZelExplorer::ZelCtxFormCtxSave(IniFile& ini) {
    const std::string s = ctxSection();
    ini.writeInteger(s, "Split", treeWidth_);
    ini.writeBool(s, "ShowToolbar", options_->mnuShowTb->isChecked());
    ini.writeBool(s, "ShowText", options_->showText->isChecked());
    ini.writeBool(s, "ShowSolid", options_->alwaysColored->isChecked());
    ini.writeBool(s, "ViewTree", mnuViewTree->isChecked());
    ini.writeInteger(s, "ViewStyle", static_cast<int>(lvMain->viewStyle()));
    QStringList path;
    for (QTreeWidgetItem* n = tvMain->currentItem(); n; n = n->parent()) path.prepend(n->text(0));
    QString location;
    for (const QString& p : path) location += p + QLatin1Char(';');
    ini.writeString(s, "Location", location.toStdString());
}

void TfrmZelExplorer::ZelCtxFormCtxLoad(IniFile& ini) {
    const std::string s = ctxSection();
    int split = ini.readInteger(s, "Split", treeWidth_);
    if (split >= 0 && split < 5000) {
        treeWidth_ = split;
        pnlTvContainer->setFixedWidth(split);
    }
    struct Option {
        QAction* action;
        const char* key;
    } options[] = {{options_->mnuShowTb, "ShowToolbar"},
                   {options_->showText, "ShowText"},
                   {options_->alwaysColored, "ShowSolid"},
                   {mnuViewTree, "ViewTree"}};
    for (const auto& o : options) {
        bool stored = ini.readBool(s, o.key, o.action->isChecked());
        o.action->setChecked(!stored);
        o.action->trigger();
    }
    int style = ini.readInteger(s, "ViewStyle", static_cast<int>(lvMain->viewStyle()));
    setViewStyle(style);
    cb->setVisible(options_->mnuShowTb->isChecked());

    if (tvMain->topLevelItemCount() == 0) return;
    QTreeWidgetItem* root = tvMain->topLevelItem(0);
    tvMain->setCurrentItem(root);
    const QString location = QString::fromStdString(ini.readString(s, "Location", ""));
    const QStringList names = location.split(QLatin1Char(';'));
    for (int i = 0; i + 1 < names.size(); ++i) {  // each name is followed by ";"
        QTreeWidgetItem* selected = tvMain->currentItem();
        if (!selected) break;
        if (names[i] == selected->text(0)) continue;
        selected->setExpanded(true);
        selected = tvMain->currentItem();
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; selected && c < selected->childCount(); ++c)
            if (selected->child(c)->text(0) == names[i]) next = selected->child(c);
        if (!next) break;
        tvMain->setCurrentItem(next);
    }
}

void TfrmZelExplorer::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    hide();
    QTreeWidgetItem* root = tvMain->topLevelItemCount() ? tvMain->topLevelItem(0) : nullptr;
    if (root && tvMain->currentItem() == root) {
        if (TZelShellNode* obj = TZelTreeView::objectOf(root)) {
            bool allow = true;
            guarded([&] { obj->nodeLeaving(tvMain, root, allow, root); });
        }
    }
    SaveContext();
    if (root) {
        if (tvMain->currentItem() != root) tvMain->setCurrentItem(root);
        QCoreApplication::processEvents();
        tvMain->disconnect(this);
        tvMain->onChanging = nullptr;
        lvMain->clear();
        tvMain->clear();
        tvMain->rootObject.reset();
    }
    tvMain->clear();
    lvMain->clear();
    event->accept();
}

std::unique_ptr<TfrmZelExplorer> openExplorer(const TSessionLocator& locator, RootNodeClass level) {
    switch (level) {
        case RootNodeClass::TZelNodeProduct:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeProduct::Class());
        case RootNodeClass::TZelNodeApp:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeApp::Class());
        case RootNodeClass::TZelNodeVer:
            return std::make_unique<TfrmZelExplorer>(locator, TZelNodeVer::Class());
        case RootNodeClass::None:
            break;
    }
    return nullptr;
}

}  // namespace zel
