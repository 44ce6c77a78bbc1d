#pragma once
// The Guardian object combo box: a combo box specialised by a combo type (what the box holds: a
// system, a disk file, a user id, a Y/N flag, a date ...). From the type it builds its own
// right-click menu of allowed values, an optional browse button with the type's glyph, and a
// browse action that asks the host (through events) to let the user pick a value. When the focus
// leaves a box with ccoForceEdit whose text is not valid for its type, the box shows why and
// takes the focus back. The box knows nothing of a host connection: logging on, user look-ups
// and browsing are the host's events; this utility assigns none of them.
//
// Contract (for the windows that use it)
// - Editable (drop-down style) by default; setEditable(false) gives the pick-list style. Set the
//   style, and for cctEnum the item list, before the type: the menu is built when setCType runs
//   (cctEnum turns the items present then into menu entries; any other type empties the list).
// - A new box: cctNoEntry, ONT_NetworkSpecific, limits 0 / 0, no options, no button. A box made
//   by a Designer form (fromDesigner()) starts as one placed on a form: cULimit 32767 and
//   [ccoForceEdit].
// - setCType(cctCpu) sets the limits 15 / -1, cctPri 255 / -1; changing a limit of a cctInteger,
//   cctString or cctDays box builds its menu again.
// - The menu (popupMenu()) opens at the pointer on a right click or the menu key (in place of
//   the text editor's own menu). A value item puts its caption, without a trailing parenthesised
//   remark, into the box and emits Change(); "Clear" empties text and list (cctEnum: the text).
//   menuEntries() is the same menu as data, which validation matches against.
// - setShowButton(true) creates the browse button (browseButton()) on the box's parent, level
//   with the box's top and touching its right edge, square with the box's height, tooltip
//   "Browse"; it follows the box's position, size, visibility and enabled state, and is hidden for
//   a type without a glyph. Leave room for it to the right of the box in a layout (its width is
//   the box's height). A box without a parent gets its button when it is given one.
// - browse(): the browse action (button, double click when OnDblClick is not assigned, a browse
//   command of the menu). With ccoNoBrowse nothing happens. Otherwise OnPreDC, then OnLoggedOn
//   (unassigned: not logged on) and OnZEL are asked; not logged on shows the error box
//   "Browsing only allowed while logged on." and stops. Otherwise OnBrowse is raised with the
//   type's request (guardian/TZELComboBrowse.h), the text the host wrote is cut as the type says,
//   and OnPostDC is raised. A type without a request opens the menu at the box's point 10, 10.
// - Leaving the box (the focus moves to another control of the window): when the control taking
//   the focus is named "CancelBtn" nothing is checked and OnExit is not called. With
//   ccoForceEdit and a text that fails validate(true), the box is shown and takes the focus back
//   and OnExit is not called (a mouse press that moved the focus does not reach the control it
//   was meant for, so a click on OK does not run with the bad text). Otherwise OnExit is called.
//   Opening the box's own list or menu, or another window becoming active, is not leaving.
// - validate(showMessage): the rules of guardian/ZELComboValidation.h on the current text; a
//   failure with showMessage shows the message in an error box ("Error", OK) and keeps the text.
//   Dates follow the system locale's short date format.
// - Events are plain function objects; an unassigned one is skipped (OnValidID / OnValidNm report
//   no error, OnFindNm / OnFindID find nothing). Handlers run on the GUI thread.
#include <QComboBox>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "guardian/NameScope.h"
#include "guardian/TZELComboBrowse.h"
#include "guardian/TZELComboMenu.h"
#include "guardian/TZELComboType.h"
#include "guardian/ZELComboValidation.h"

class QMenu;

namespace zel {

class TZELCombo : public QComboBox {
    Q_OBJECT
  public:
    // OnBrowse: the host lets the user pick and writes the result into cb's text.
    using TBrowseEvent = std::function<void(QComboBox& cb, tBrowseType bt, bool byName, int ot,
                                            const QString& what, tONameType onameType,
                                            const QString& syst)>;
    using TAnswerEvent = std::function<void(bool& answer)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TZELCombo(QWidget* parent = nullptr);
    ~TZELCombo() override;

    // The defaults of a box placed on a form: cULimit 32767, [ccoForceEdit].
    TZELCombo& fromDesigner();

    TZELComboType cType() const { return cType_; }
    void setCType(TZELComboType type);
    tONameType cOnameType() const { return cOnameType_; }
    void setCOnameType(tONameType scope) { cOnameType_ = scope; }
    int cULimit() const { return cULimit_; }
    void setCULimit(int limit);
    int cLLimit() const { return cLLimit_; }
    void setCLLimit(int limit);
    TZELComboOptions cOptions() const { return cOptions_; }
    void setCOptions(TZELComboOptions options) { cOptions_ = options; }
    bool showButton() const { return browseButton_ != nullptr || wantButton_; }
    void setShowButton(bool show);
    TZELCombo* systemCombo() const { return systemCombo_; }
    void setSystemCombo(TZELCombo* combo) { systemCombo_ = combo; }
    QString systemName() const { return systemName_; }
    void setSystemName(const QString& name) { systemName_ = name; }

    TBrowseEvent OnBrowse;
    TAnswerEvent OnLoggedOn;
    TAnswerEvent OnZEL;
    TNotifyEvent OnPreDC;
    TNotifyEvent OnPostDC;
    TValidateUserJacket OnValidID;
    TValidateUserJacket OnValidNm;
    TFindUserJacket OnFindNm;
    TFindUserJacket OnFindID;
    std::function<void()> OnDblClick;  // unassigned: a double click browses
    std::function<void()> OnExit;      // the focus left the box (see the contract)

    bool validate(bool showMessage);
    void browse();

    QMenu* popupMenu() const { return menu_; }
    const std::vector<TZELMenuEntry>& menuEntries() const { return menuEntries_; }
    // Opens the menu at a point of the box (the right click does so at the pointer).
    void showMenu(const QPoint& at);
    QToolButton* browseButton() const { return browseButton_; }

  signals:
    // The text was changed by the user: typing, or a value item of the menu.
    void Change();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void buildMenu();
    void runMenuEntry(const TZELMenuEntry& entry);
    void putText(const QString& text);
    bool loggedOn();
    bool zelHost();
    void browseRequest(const TZELBrowseRequest& request);
    void refreshButton();
    void placeButton();
    void createButton();
    void hookLineEdit();
    void swallowPendingPress();
    void stopSwallowing();

    TZELComboType cType_ = cctNoEntry;
    tONameType cOnameType_ = ONT_NetworkSpecific;
    int cULimit_ = 0;
    int cLLimit_ = 0;
    TZELComboOptions cOptions_;
    QPointer<TZELCombo> systemCombo_;
    QString systemName_;
    QMenu* menu_;
    std::vector<TZELMenuEntry> menuEntries_;
    QPointer<QToolButton> browseButton_;
    bool wantButton_ = false;
    bool validating_ = false;
    bool swallowingPress_ = false;
};

}  // namespace zel
