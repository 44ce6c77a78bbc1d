// Renaming moves the session's key in one transaction of the hive; "CurrentSession" follows a
// renamed default session so that the client keeps finding its default.
#include "explorer/TZelNodeSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <filesystem>

#include "app/OwnVersion.h"
#include "explorer/FindOwnerOfClass.h"
#include "forms/SessionPropertiesHook.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelSessionSummary.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/UiServices.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"
#include "store/SessionNameRules.h"
#include "store/history/RecordedChange.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace zel {

// Shows one stored session as a row of the list and lets the user rename it, open its properties
// and reach its commands from a context menu. A rename runs from itemEditing, which puts a name
// filter on the list's key presses, to itemEdited, which checks the name against the hive, moves
// the key and takes the filter off again. Product and version are not kept in the node but
// derived, when needed, from the tree's current item through TZelNodeVer. The texts beside the
// name come from `summary`, which openItem rewrites from the dialog's result.
const char* const TZelNodeSession::kWidthKeys[5] = {"colSession", "colTcpAddress", "colTcpPort",
                                                    "colNskServer", "colNskComment"};

namespace {

// Same order as kWidthKeys: setupColumns goes through both arrays with one index.
const char* const kCaptions[5] = {"Session", "Address", "Port", "Server", "Comment"};

// Whether the clipboard holds a session in the product's private format (as the transfer layer
// names it for Qt). Clipboard format names compare without case, as registered formats do.
bool offersFormat(const QMimeData* data, const QString& format) {
    // The format name is empty when there is neither a version node with a parent nor an explorer
    // to ask; Paste then stays disabled.
    if (!data || format.isEmpty()) return false;
    const QString wanted = sessionMimeType(format.toStdString());
    for (const QString& f : data->formats())
        if (f.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The selected version's tree node (the explorer's selected node).
QTreeWidgetItem* versionNodeOf(TfrmZelExplorer* e) {
    return e && e->tvMain ? e->tvMain->currentItem() : nullptr;
}

}  // namespace

// The descriptor is built on the first call, which also calls the base class's Class(), so the
// parent descriptor exists by then whatever the start-up order of the source files.
const TZelNodeClass& TZelNodeSession::Class() {
    static const TZelNodeClass descriptor{
        "TZelNodeSession", &TZelShellNode::Class(), &CreateNode<TZelNodeSession>,
        &TZelNodeSession::setupColumns, &TZelNodeSession::buildListMenu};
    return descriptor;
}

TZelNodeSession::TZelNodeSession(TfrmZelExplorer* e, TZelTreeView* t, TZelListView* l)
    : TZelShellNode(e, t, l) {
    // No child class: a session is a leaf.
    childClass = nullptr;
    // Picture 3 is an ordinary session, 4 the default one; TZelNodeVer::sessionNode and
    // setDefaultSession switch between them.
    imageIndex = 3;
    hasChildren = false;
}

// Widths come from the explorer's context file, with defaults measured in the list's own font. The
// method is static because the columns are set up before a session object exists, so the explorer
// is looked up from the list.
void TZelNodeSession::setupColumns(TZelListView* list) {
    TfrmZelExplorer* e = FindOwnerOfClass<TfrmZelExplorer>(list);
    if (e && !e->ctxFolder().empty()) {
        std::error_code ec;
        // Creates the last folder level only. A failure lands in `ec` instead of raising, and the
        // columns are still set up.
        std::filesystem::create_directory(e->ctxFolder(), ec);
    }
    TZelShellNode::setupColumns(list);
    QFontMetrics fm(list->reportView()->font());
    // If 20 M's measure 240 pixels, the Session, Server and Comment columns default to 240 + 10 =
    // 250.
    const int m20 = fm.horizontalAdvance(QString(20, QLatin1Char('M'))) + 10;
    const int defaults[5] = {m20, fm.horizontalAdvance(QStringLiteral("MMM.MMM.MMM.MMM")) + 10,
                             fm.horizontalAdvance(QStringLiteral("MMMM")) + 10, m20, m20};
    IniFile ini;
    std::string section;
    // `section` is assigned last, so an error in opening the file leaves it empty, and the loop
    // below takes the defaults without reading `ini`.
    try {
        if (e && !e->ctxFile().empty()) {
            ini = IniFile(e->ctxFile());
            section = e->ctxSection();
        }
    } catch (...) {
    }
    for (int c = 0; c < 5; ++c) {
        int width =
            section.empty() ? defaults[c] : ini.readInteger(section, kWidthKeys[c], defaults[c]);
        // A stored width outside 0 to 10000 falls back to the default: -5 or 20000 is replaced,
        // while 0 is kept.
        if (width < 0 || width > 10000) width = defaults[c];
        list->addColumn(QString::fromLatin1(kCaptions[c]), width);
    }
}

// The four texts fill the columns after the name, in the order of kCaptions. Without a summary
// they are set to empty strings.
void TZelNodeSession::fillSubItems(QTreeWidgetItem*, TZelListItem* item) {
    if (!summary) {
        listView->setSubItems(item, {QString(), QString(), QString(), QString()});
        return;
    }
    listView->setSubItems(item,
                          {summary->address, summary->port, summary->server, summary->comment});
}

void TZelNodeSession::filterNameKey(QChar& key) {
    if (!isSessionNameCharacter(key.unicode())) key = QChar();
}

void TZelNodeSession::itemEditing(QObject*, TZelListItem*, bool& allowEdit) {
    // Only the first call saves the list's handler. A second call during the same edit would
    // otherwise save filterNameKey itself, and itemEdited would put that back as the permanent
    // handler.
    if (!editing) savedKeyPress = listView->onKeyPress;
    editing = true;
    listView->onKeyPress = &TZelNodeSession::filterNameKey;
    allowEdit = true;
}

// `text` is both input and output: the typed name comes in, and the name to show goes out. A
// refused or unchanged name hands the old one back.
void TZelNodeSession::itemEdited(QObject*, TZelListItem* item, QString& text) {
    // Its destructor runs at every return below. It holds `text` by reference, so the node's
    // caption takes the final value, not the typed one, and the key handler goes back in the same
    // place.
    struct Restore {
        TZelNodeSession* self;
        TZelListItem* item;
        QString& text;
        ~Restore() {
            self->caption = text;
            if (self->editing) self->listView->onKeyPress = self->savedKeyPress;
            self->savedKeyPress = nullptr;
            self->editing = false;
        }
    } restore{this, item, text};

    const QString oldName = item ? item->caption : caption;
    // What the key filter drops while typing is dropped from pasted text too: a "\" would make
    // the name a path below the "Sessions" key.
    const QString name = QString::fromStdString(typedSessionName(text.toStdString()));
    TfrmZelExplorer* e = explorer;
    QTreeWidgetItem* versionNode = versionNodeOf(e);
    const std::string product = TZelNodeVer::productKeyOf(versionNode, e);
    const std::string version = TZelNodeVer::versionKeyOf(versionNode, e);
    const std::string sessionsPath = TZelNodeVer::sessionsKeyOf(product, version);
    auto hive = reg::Hive::current();

    // Length is tested on the filtered name, so dropped characters do not count towards the limit.
    if (static_cast<size_t>(name.size()) > kMaxSessionNameLength) {
        uiServices().messageBox("ZEL Session Manager", kSessionNameTooLongMessage, MsgIcon::error,
                                MsgButtons::ok);
        text = oldName;
        return;
    }
    // Must come before the look-up below, which would find the session's own key and call the name
    // taken. A change of case alone, such as "host" to "HOST", counts as no change and keeps the
    // old spelling.
    if (name.compare(oldName, Qt::CaseInsensitive) == 0) {
        text = oldName;
        return;
    }
    // An empty name is refused with the same message as a taken one, and the || keeps it from
    // being looked up.
    if (name.isEmpty() ||
        reg::RegKey::open(hive, reg::joinPath(sessionsPath, name.toStdString()))) {
        uiServices().messageBox("ZEL Session Manager", kSessionNameNotUniqueMessage,
                                MsgIcon::error, MsgButtons::ok);
        text = oldName;
        return;
    }
    // The list is a snapshot, so the key may have gone since it was filled; this is checked before
    // the move.
    if (!reg::RegKey::open(hive, reg::joinPath(sessionsPath, oldName.toStdString()))) {
        reportGone(oldName.toStdString());  // another program deleted it meanwhile
        text = oldName;
        return;
    }
    reg::RegKey::create(hive, sessionsPath);
    {
        history::RecordedChange t(
            hive, "Rename " + oldName.toStdString() + " to " + name.toStdString(), "rename");
        hive->moveKey(reg::joinPath(sessionsPath, oldName.toStdString()),
                      reg::joinPath(sessionsPath, name.toStdString()));
        // Moving the key leaves the "CurrentSession" value alone, so it can still be compared with
        // the old name here. With "Host A" as default, a rename to "Host B" finds "Host A" in the
        // value and writes "Host B"; for another session the value stays as it is.
        if (SameSessionName(TZelNodeVer::currentSessionOf(product, version), oldName.toStdString()))
            reg::RegKey::create(hive, reg::joinPath(TZelNodeVer::productRegKeyOf(product), version))
                .setString("CurrentSession", name.toStdString());
        t.commit();
    }
    text = name;
}

void TZelNodeSession::reportGone(const std::string& name) {
    uiServices().messageBox("ZEL Session Manager",
                            "Session Naming Error:\r\nSession \"" + name +
                                "\" no longer exists. Another program has deleted it.",
                            MsgIcon::error, MsgButtons::ok);
}

// Runs the Properties dialog for a session and copies the returned values into the summary and the
// row, without reading the hive again. `item` may be null, in which case the selected item is
// used.
void TZelNodeSession::openItem(QObject*, TZelListItem* item) {
    TZelListItem* selected = listView->selected();
    if (!item) item = selected;
    if (!item) return;
    TfrmZelExplorer* e = explorer;
    QTreeWidgetItem* versionNode = versionNodeOf(e);
    const std::string product = TZelNodeVer::productKeyOf(versionNode, e);
    const std::string version = TZelNodeVer::versionKeyOf(versionNode, e);

    // Starts from the program's own version info and replaces product, version and session.
    // Product key "QMV" and version key "8.1" become "ZELQMV" and "8.1.0".
    TSessionLocator locator = OwnVersionInfo();
    locator.setInternalName("ZEL" + product);
    locator.setProductVersion(version + ".0");
    locator.setSessionName((selected ? selected->caption : item->caption).toStdString());

    const TOpenSessionProperties& open = OpenSessionProperties();
    if (!open) return;  // start-up installs the dialog before the first window
    auto result = open(locator, e);
    // Without a result, the summary and the row keep their old values.
    if (!result) return;
    if (!summary) summary = std::make_unique<TZelSessionSummary>();
    summary->address = result->address.trimmed();
    summary->port = result->port;
    summary->server = result->server.trimmed();
    summary->comment = result->comment.trimmed();
    // The dialog has run since `item` was taken, so the row is written only if the list still
    // holds it.
    if (listView->indexOf(item) >= 0)
        listView->setSubItems(item,
                              {summary->address, summary->port, summary->server, summary->comment});
}

// Rebuilds the menu from nothing on each call, since its contents depend on the selection, the
// clipboard and the current default. Without exactly one selected session it ends after Paste.
void TZelNodeSession::buildListMenu(QObject* sender, QMenu* menu) {
    if (!menu) return;
    menu->clear();
    TfrmZelExplorer* e = FindOwnerOfClass<TfrmZelExplorer>(menu);
    auto* list = qobject_cast<TZelListView*>(sender);
    const bool hasSelection = list && list->selected() != nullptr;

    auto add = [&](const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        // The explorer is the receiver, so Qt drops the connection if the explorer is destroyed.
        // Without an explorer the entry still appears but does nothing.
        if (e) QObject::connect(a, &QAction::triggered, e, slot);
        return a;
    };
    QAction* newItem = add(QStringLiteral("&New"), &TfrmZelExplorer::newSession);
    QAction* newSep = menu->addSeparator();
    // New is hidden rather than left out, so it remains the menu's first action, which the Email
    // entry is placed before.
    newItem->setVisible(!hasSelection);
    newSep->setVisible(!hasSelection);

    QTreeWidgetItem* versionNode = versionNodeOf(e);
    const QString format = QString::fromStdString(TZelNodeVer::sessionFormatOf(versionNode, e));
    QAction* paste = add(QStringLiteral("&Paste"), &TfrmZelExplorer::pasteSession);
    paste->setEnabled(offersFormat(QApplication::clipboard()->mimeData(), format));

    if (!list || list->selectedCount() != 1) return;
    TZelListItem* item = list->selected();

    QAction* mail = new QAction(QStringLiteral("&Email To..."), menu);
    if (e) {
        // As in the File menu and on the toolbar: off without a mail client, saying why.
        QObject::connect(mail, &QAction::triggered, e, &TfrmZelExplorer::mailSession);
        mail->setEnabled(e->mailCommandsOn());
        mail->setToolTip(e->mailCommandHint());
        mail->setStatusTip(e->mailCommandHint());
    }
    // Both insertions go before the hidden New entry. With one session selected the user sees
    // Email To, a separator, Paste, Copy, a separator, Delete and so on.
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, mail);
    menu->insertSeparator(first);

    add(QStringLiteral("&Copy"), &TfrmZelExplorer::copySession);
    menu->addSeparator();
    add(QStringLiteral("&Delete"), &TfrmZelExplorer::deleteSession);
    add(QStringLiteral("E&xport..."), &TfrmZelExplorer::exportSession);
    QAction* rename = menu->addAction(QStringLiteral("Re&name"));
    // Asks for the selection when the entry is chosen, so no item pointer is kept from the time
    // the menu was built.
    QObject::connect(rename, &QAction::triggered, list, [list] {
        if (TZelListItem* it = list->selected()) list->editCaption(it);
    });
    menu->addSeparator();
    QAction* setDefault =
        add(QStringLiteral("Set As De&fault"), &TfrmZelExplorer::setDefaultSession);
    setDefault->setCheckable(true);
    if (versionNode) {
        // The default is read from the hive at each build, so the mark also follows a change made
        // by another program.
        setDefault->setChecked(SameSessionName(
            item->caption.toStdString(),
            TZelNodeVer::currentSessionOf(TZelNodeVer::productKeyOf(versionNode, e),
                                          TZelNodeVer::versionKeyOf(versionNode, e))));
    }
    menu->addSeparator();
    QAction* props = menu->addAction(QStringLiteral("P&roperties"));
    // `sender` is the same object as `list`, the connection's context, so the captured pointer
    // stays valid as long as the connection does.
    QObject::connect(props, &QAction::triggered, list, [list, sender] {
        TZelListItem* it = list->selected();
        if (it && it->data) it->data->openItem(sender, it);
    });
}

}  // namespace zel
