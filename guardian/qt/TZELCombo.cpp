// The rules (menu table, browse table, validation) are plain data in guardian/; this class only
// turns them into Qt menus, buttons and focus handling. The check on leaving runs synchronously in
// focusOutEvent, as the window's next control is already known there, so a click on OK cannot
// get past an invalid box.
#include "guardian/qt/TZELCombo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include "platform/UiServices.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/qt/Utf8Text.h"

namespace zel {

namespace {

constexpr const char* kNotLoggedOn = "Browsing only allowed while logged on.";

// Types for which a new limit sends the box back through setCType, which also empties the item
// list. A limit set before the items are filled in therefore costs nothing, while one set
// afterwards loses them.
bool rebuildsOnLimit(TZELComboType type) {
    return type == cctInteger || type == cctString || type == cctDays;
}

}  // namespace

// The menu is a child of the box, so Qt frees it along with the box. NoInsert keeps text confirmed
// with Enter out of the item list, which buildMenu reads for cctEnum.
TZELCombo::TZELCombo(QWidget* parent) : QComboBox(parent), menu_(new QMenu(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    hookLineEdit();
    connect(this, &QComboBox::activated, this, [this] {
        if (!isEditable()) emit Change();
    });
}

TZELCombo::~TZELCombo() {
    stopSwallowing();
    // The button is a child of the box's parent and would outlive the box. If the parent has
    // already deleted it, the QPointer is null and the delete does nothing.
    delete browseButton_.data();
}

// Writes the field directly instead of calling setCULimit, so neither list nor menu is touched.
// Returns the box so that calls can be chained.
TZELCombo& TZELCombo::fromDesigner() {
    cULimit_ = 32767;
    cOptions_ = {ccoForceEdit};
    return *this;
}

// The list is emptied before buildMenu because buildMenu turns the items present into entries;
// cctEnum keeps them for that reason. A type without limits of its own leaves the current ones
// alone: after cctCpu set 15 / -1, changing to such a type keeps 15 / -1.
void TZELCombo::setCType(TZELComboType type) {
    if (type != cctEnum) clear();
    cType_ = type;
    buildMenu();
    const TZELComboTypeLimits limits = zelComboTypeLimits(type);
    if (limits.sets) {
        cULimit_ = limits.upper;
        cLLimit_ = limits.lower;
    }
    refreshButton();
}

void TZELCombo::setCULimit(int limit) {
    cULimit_ = limit;
    if (rebuildsOnLimit(cType_)) setCType(cType_);
}

void TZELCombo::setCLLimit(int limit) {
    cLLimit_ = limit;
    if (rebuildsOnLimit(cType_)) setCType(cType_);
}

// Rebuilds the entries and the Qt menu together, since validate() checks against menuEntries_ and
// the user picks from menu_. The answer of OnZEL and the editable style are read now, so changing
// either later has no effect on the menu until the next rebuild.
void TZELCombo::buildMenu() {
    menu_->clear();
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdString());
    menuEntries_ = buildZELComboMenu(cType_, items, zelHost(), isEditable());
    for (const TZELMenuEntry& entry : menuEntries_) {
        if (entry.caption == "-" && entry.action == TZELMenuAction::None) {
            menu_->addSeparator();
            continue;
        }
        // "&" in a caption is a character, never a hot key.
        QString caption = utf8ToQString(entry.caption);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu_->addAction(caption);
        // An entry without action (the "*" of a box on another host) is shown, not choosable.
        action->setEnabled(entry.action != TZELMenuAction::None);
        // The entry is captured by value: menuEntries_ is replaced on a rebuild, and a reference
        // into it would dangle.
        connect(action, &QAction::triggered, this, [this, entry] { runMenuEntry(entry); });
    }
}

void TZELCombo::runMenuEntry(const TZELMenuEntry& entry) {
    using A = TZELMenuAction;
    auto hostBrowse = [this](tBrowseType kind, bool byName) {
        // Every browse command asks first, so a host that is not logged on never gets a request.
        if (!loggedOn()) {
            uiServices().messageBox("Error", kNotLoggedOn, MsgIcon::error, MsgButtons::ok);
            return;
        }
        browseRequest({kind, byName, 0, {}, TBrowseAdjust::None});
    };
    switch (entry.action) {
        case A::None:
            break;
        case A::PutCaption:
            putText(utf8ToQString(withoutParenthesisedRemark(entry.caption)));
            break;
        case A::Clear:
            clear();
            // clear() removes the items, but typed text is not one of them and has to be emptied
            // separately.
            setEditText(QString());
            // The editor's textEdited signal, which hookLineEdit forwards, fires only for typing,
            // not for setEditText, so the command emits Change itself.
            emit Change();
            break;
        case A::ClearText:
            setEditText(QString());
            emit Change();
            break;
        case A::BrowseUser:
            hostBrowse(btUser, true);
            break;
        case A::BrowseAlias:
            hostBrowse(btAlias, false);
            break;
        case A::BrowseUserId:
            hostBrowse(btUser, false);
            break;
        case A::BrowseGroup:
            hostBrowse(btGroup, false);
            break;
    }
}

// A pick-list box can only show one of its items, so the text is looked up as a whole, ignoring
// case. Without a match the selection stays as it was, and Change is emitted all the same.
void TZELCombo::putText(const QString& text) {
    if (isEditable()) {
        setEditText(text);
    } else {
        const int at = findText(text, Qt::MatchFixedString);
        if (at >= 0) setCurrentIndex(at);
    }
    emit Change();
}

bool TZELCombo::loggedOn() {
    bool answer = false;
    if (OnLoggedOn) OnLoggedOn(answer);
    return answer;
}

bool TZELCombo::zelHost() {
    bool answer = false;
    if (OnZEL) OnZEL(answer);
    return answer;
}

// Gathers the box's settings, handlers and current menu entries into plain data for
// validateZELCombo. The date format is read on each call, so a changed default locale counts from
// the next check.
bool TZELCombo::validate(bool showMessage) {
    TZELComboRules rules;
    rules.cType = cType_;
    rules.cOnameType = cOnameType_;
    rules.cULimit = cULimit_;
    rules.cLLimit = cLLimit_;
    rules.cOptions = cOptions_;
    rules.menu = menuEntries_;
    rules.OnValidID = OnValidID;
    rules.OnValidNm = OnValidNm;
    rules.OnFindNm = OnFindNm;
    rules.OnFindID = OnFindID;
    rules.shortDateFormat = QLocale().dateFormat(QLocale::ShortFormat).toStdString();
    const TZELValidation result = validateZELCombo(rules, currentText().toStdString());
    if (!result.valid && showMessage)
        uiServices().messageBox("Error", result.message, MsgIcon::error, MsgButtons::ok);
    return result.valid;
}

void TZELCombo::browse() {
    if (cOptions_.contains(ccoNoBrowse)) return;
    if (OnPreDC) OnPreDC(this);
    const bool logged = loggedOn();
    // The answer is not used here; the call only raises OnZEL, and does so before the log-on test
    // can stop the action.
    zelHost();
    if (!logged) {
        uiServices().messageBox("Error", kNotLoggedOn, MsgIcon::error, MsgButtons::ok);
        // OnPostDC is not raised on this path, so an OnPreDC handler must not count on it to undo
        // its work.
        return;
    }
    if (const auto request = zelBrowseRequest(cType_, currentText().toStdString())) {
        browseRequest(*request);
    } else {
        showMenu(QPoint(10, 10));
    }
    // popup() does not wait for a choice, so when the menu was opened above, OnPostDC runs while
    // it is still showing.
    if (OnPostDC) OnPostDC(this);
}

// The handler must write its result into the box before it returns, because the adjustment reads
// the current text straight afterwards.
void TZELCombo::browseRequest(const TZELBrowseRequest& request) {
    if (OnBrowse)
        OnBrowse(*this, request.kind, request.byName, request.objectKind,
                 utf8ToQString(request.what), cOnameType_, systemName_);
    if (request.adjust != TBrowseAdjust::None && isEditable())
        setEditText(utf8ToQString(adjustBrowseResult(request.adjust, currentText().toStdString())));
}

void TZELCombo::showMenu(const QPoint& at) { menu_->popup(mapToGlobal(at)); }

// ---- The browse button.

void TZELCombo::setShowButton(bool show) {
    // The wish is kept apart from the button itself, so a box that has no parent yet can create
    // the button in event() once it gets one.
    wantButton_ = show;
    if (!show) {
        delete browseButton_.data();
        return;
    }
    if (!browseButton_) createButton();
}

void TZELCombo::createButton() {
    if (!parentWidget()) return;  // made when the box gets a parent
    // The button lies outside the box's rectangle, where a child of the box would be clipped, so
    // it is made a sibling. Its place, visibility and enabled state must therefore be passed on by
    // hand.
    auto* button = new QToolButton(parentWidget());
    button->setObjectName(objectName() + QStringLiteral("Button"));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(QStringLiteral("Browse"));
    button->setFocusPolicy(Qt::NoFocus);  // a click must not take the focus out of the box
    connect(button, &QToolButton::clicked, this, &TZELCombo::browse);
    browseButton_ = button;
    refreshButton();
}

void TZELCombo::refreshButton() {
    if (!browseButton_) return;
    const std::string_view glyph = zelComboGlyph(cType_);
    if (glyph.empty()) {
        browseButton_->hide();
        return;
    }
    const QPixmap picture = ImageLibrary::instance().bitmap(utf8ToQString(glyph));
    browseButton_->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    // Without a picture the button falls back to "...", which an icon-only tool button draws when
    // its icon is null.
    browseButton_->setText(picture.isNull() ? QStringLiteral("...") : QString());
    browseButton_->setEnabled(isEnabled());
    placeButton();
    // isHidden() reports the box's own hiding, not a window that has yet to be shown.
    browseButton_->setVisible(!isHidden());
}

void TZELCombo::placeButton() {
    if (!browseButton_) return;
    const int side = height();
    // Both widgets share the parent's coordinates: a box at 10, 20 that is 150 wide and 24 high
    // puts a 24 by 24 button at 160, 20.
    browseButton_->setGeometry(x() + width(), y(), side, side);
    browseButton_->setIconSize(QSize(16, 16));
}

// ---- Events.

void TZELCombo::hookLineEdit() {
    if (QLineEdit* edit = lineEdit()) {
        // This runs repeatedly for the same editor. Installing the filter again does not double
        // it, and UniqueConnection keeps one keystroke from emitting Change twice.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &TZELCombo::Change, Qt::UniqueConnection);
    }
}

void TZELCombo::swallowPendingPress() {
    if (swallowingPress_) return;
    swallowingPress_ = true;
    // A filter on the application sees the press before the widget it is meant for.
    qApp->installEventFilter(this);
    // The pending press comes before any queued call; should none come, stop at the next turn.
    QMetaObject::invokeMethod(this, &TZELCombo::stopSwallowing, Qt::QueuedConnection);
}

void TZELCombo::stopSwallowing() {
    // The queued call still arrives after a press has been swallowed; the flag turns that second
    // call into nothing.
    if (!swallowingPress_) return;
    swallowingPress_ = false;
    qApp->removeEventFilter(this);
}

bool TZELCombo::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands a press to the native window object before the widget. Only the delivery to a
    // widget is eaten, as ending the swallowing earlier would let the press through.
    if (swallowingPress_ && watched->isWidgetType() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        stopSwallowing();
        return true;
    }
    // The editor covers the text area and receives the double click there, so it is passed on to
    // the box; returning true keeps the editor from selecting a word.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TZELCombo::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (OnDblClick)
        OnDblClick();
    else
        browse();
}

void TZELCombo::contextMenuEvent(QContextMenuEvent* event) {
    showMenu(mapFromGlobal(event->globalPos()));
    event->accept();
}

void TZELCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The message box shown by validate() can move the focus again; without this guard a nested
    // check could put up a second message.
    if (validating_) return;
    // The box's own list or menu opening, or another window becoming active, is not leaving.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    const QWidget* next = QApplication::focusWidget();
    if (next && next->window() == window() && next->objectName() == QLatin1String("CancelBtn"))
        return;
    if (cOptions_.contains(ccoForceEdit)) {
        validating_ = true;
        const bool valid = validate(true);
        validating_ = false;
        if (!valid) {
            show();
            setFocus(Qt::OtherFocusReason);
            // The press that moved the focus is delivered after this returns: it must not
            // reach the control that was clicked (an OK button would run with the bad text).
            if (event->reason() == Qt::MouseFocusReason) swallowPendingPress();
            return;
        }
    }
    if (OnExit) OnExit();
}

void TZELCombo::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // As a sibling, the button does not inherit the box's enabled state.
    if (event->type() == QEvent::EnabledChange && browseButton_)
        browseButton_->setEnabled(isEnabled());
}

void TZELCombo::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    hookLineEdit();
    refreshButton();
}

void TZELCombo::hideEvent(QHideEvent* event) {
    QComboBox::hideEvent(event);
    // A hide event also comes when the whole window is hidden. The button then disappears with its
    // parent, so only the box's own hiding is passed on.
    if (browseButton_ && isHidden()) browseButton_->hide();
}

void TZELCombo::moveEvent(QMoveEvent* event) {
    QComboBox::moveEvent(event);
    placeButton();
}

void TZELCombo::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    placeButton();
}

bool TZELCombo::event(QEvent* event) {
    const bool handled = QComboBox::event(event);
    switch (event->type()) {
        case QEvent::ParentChange:
            if (wantButton_ && browseButton_ && parentWidget()) {
                // setParent() hides a widget, so refreshButton() has to place and show it again.
                browseButton_->setParent(parentWidget());
                refreshButton();
            } else if (wantButton_ && !browseButton_) {
                createButton();
            } else if (browseButton_ && !parentWidget()) {
                // The box has left its parent, where the button would stay behind. wantButton_
                // remains set, so the next parent gets a new one.
                delete browseButton_.data();
            }
            break;
        case QEvent::ChildPolished:
            hookLineEdit();  // setEditable(true) makes a new editor
            break;
        default:
            break;
    }
    return handled;
}

}  // namespace zel
