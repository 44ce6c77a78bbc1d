// The keyboard walk: Tab through every shown page of the Properties dialog of every product and
// through the small dialogs, as a keyboard user does.
//
// The rule for the focus chain (checked on the whole cycle of Tab presses):
// - Every enabled, visible control of the window is in it (buttons, boxes, fields, lists, the tab
//   bar); the parts of a control (the editor inside a combo box or spin box, a scroll bar of a
//   list) are that control. A group of exclusive radio buttons (the radio buttons of one parent)
//   is one stop at one of its buttons; the arrow keys choose within it, as the platform does.
//   A combo edit's "..." takes no focus: it counts as reached when its field is, and F4 and
//   Alt+Down in the field press it.
// - It follows the reading order. Two controls are compared by the widgets that hold them just
//   below their nearest common container (so a group box counts as one block against what is
//   beside it). Each step goes to a later line (the next block starts at or below the bottom of
//   the previous one) or to the right (it starts at or right of the previous one's right edge:
//   the next control on the line, or a column further right). Going left on a line or up without
//   going right is a step against the order; the cycle has exactly one, where it wraps from the
//   last control back to the first.
// - A group box is visited in one run: once the chain leaves it, it comes back only by wrapping.
// - Every control Tab reaches has a name a screen reader says (its label, its own text, or a
//   name of its own).
#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include "ConfigureFixture.h"
#include "forms/TfrmZelProgress.h"
#include "guardian/qt/TFormACL.h"
#include "platform/mapi/qt/TfrmMapiRecipient.h"
#include "properties/ProductTabs.h"
#include "properties/qt/TConfigTab.h"
#include "properties/qt/TfrmZelPwdMaskDef.h"

namespace {

using zeltest::ConfigureTest;

constexpr int kTolerance = 2;  // pixels of layout overlap between neighbours

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// The control that a widget is, or is a part of (below window).
QWidget* controlOf(QWidget* w, const QWidget* window) {
    QWidget* control = w;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && p != window; p = p->parentWidget())
        if (isControl(p) || qobject_cast<QAbstractScrollArea*>(p)) control = p;
    return control;
}

// Every enabled, visible control of the window.
std::vector<QWidget*> controlsOf(QWidget* window) {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && isControl(w) && controlOf(w, window) == w)
            out.push_back(w);
    return out;
}

// Whether Tab stops at another button of w's group of exclusive radio buttons (the buttons of one
// parent): such a group is one stop, and the arrow keys choose within it.
bool groupIsReached(const QWidget* w, const std::vector<QWidget*>& cycle) {
    auto* radio = qobject_cast<const QRadioButton*>(w);
    if (!radio || !radio->autoExclusive()) return false;
    for (QWidget* other : cycle) {
        auto* r = qobject_cast<const QRadioButton*>(other);
        if (r && r != radio && r->autoExclusive() && r->parentWidget() == radio->parentWidget())
            return true;
    }
    return false;
}

QString nameOf(const QWidget* w) {
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName())
             : QStringLiteral("(none)");
}

QStringList namesOf(const std::vector<QWidget*>& ws) {
    QStringList out;
    for (const QWidget* w : ws) out << nameOf(w);
    return out;
}

QWidget* focusedControl(QWidget* window) {
    return controlOf(QApplication::focusWidget(), window);
}

// The controls Tab visits from the focused one until it comes back, the focused one first.
std::vector<QWidget*> tabCycle(QWidget* window) {
    std::vector<QWidget*> cycle{focusedControl(window)};
    for (;;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = focusedControl(window);
        if (std::find(cycle.begin(), cycle.end(), now) != cycle.end()) {
            EXPECT_EQ(now, cycle.front())
                << "Tab is stuck in a loop at " << nameOf(now).toStdString();
            return cycle;
        }
        cycle.push_back(now);
    }
}

QRect rectIn(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The widgets holding a and b just below their nearest common container.
std::pair<QWidget*, QWidget*> blocksOf(QWidget* a, QWidget* b) {
    auto chain = [](QWidget* w) {
        std::vector<QWidget*> up;
        for (; w; w = w->parentWidget()) up.insert(up.begin(), w);
        return up;
    };
    const std::vector<QWidget*> ca = chain(a), cb = chain(b);
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    return {i < ca.size() ? ca[i] : a, i < cb.size() ? cb[i] : b};
}

bool followsInReadingOrder(QWidget* a, QWidget* b, const QWidget* window) {
    const auto [blockA, blockB] = blocksOf(a, b);
    const QRect ra = rectIn(blockA, window), rb = rectIn(blockB, window);
    return rb.top() >= ra.bottom() - kTolerance || rb.left() >= ra.right() - kTolerance;
}

// Checks the rule above on a window whose focus is in it; returns the cycle.
std::vector<QWidget*> checkFocusChain(QWidget* window) {
    const std::vector<QWidget*> cycle = tabCycle(window);
    const QStringList names = namesOf(cycle);
    SCOPED_TRACE("Tab visits: " + names.join(QStringLiteral(", ")).toStdString());

    for (QWidget* control : cycle) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(a && !a->text(QAccessible::Name).trimmed().isEmpty())
            << nameOf(control).toStdString() << " has no accessible name";
    }

    for (QWidget* control : controlsOf(window))
        EXPECT_TRUE(std::find(cycle.begin(), cycle.end(), control) != cycle.end() ||
                    groupIsReached(control, cycle))
            << nameOf(control).toStdString() << " is never reached by Tab";

    QStringList against;
    for (size_t i = 0; i < cycle.size(); ++i) {
        QWidget* a = cycle[i];
        QWidget* b = cycle[(i + 1) % cycle.size()];
        if (cycle.size() > 1 && !followsInReadingOrder(a, b, window))
            against << nameOf(a) + " -> " + nameOf(b);
    }
    if (cycle.size() > 1) {
        EXPECT_EQ(against.size(), 1) << "steps against the reading order: "
                                     << against.join(QStringLiteral("; ")).toStdString();
    }

    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        int runs = 0;
        for (size_t i = 0; i < cycle.size(); ++i) {
            const bool in = group->isAncestorOf(cycle[i]);
            const bool before = group->isAncestorOf(cycle[(i + cycle.size() - 1) % cycle.size()]);
            if (in && !before) ++runs;
        }
        EXPECT_LE(runs, 1) << nameOf(group).toStdString() << " is entered more than once";
    }
    return cycle;
}

void activate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class KeyboardWalk : public ConfigureTest {
  protected:
    void SetUp() override {
        ConfigureTest::SetUp();
        zel::SetModalRunner([this](QDialog& d) {
            modalRuns << d.objectName();
            return int(QDialog::Rejected);
        });
    }
    // F4 and Alt+Down in every combo edit of the cycle press its "...".
    void checkEllipsisKeys(const std::vector<QWidget*>& cycle) {
        for (QWidget* w : cycle) {
            auto* field = qobject_cast<QLineEdit*>(w);
            if (!field || !field->property("zelComboEdit").toBool()) continue;
            SCOPED_TRACE(field->objectName().toStdString());
            auto* action = field->findChild<QAction*>(field->objectName() + "Button");
            ASSERT_TRUE(action);
            bool named = false;
            for (auto* b : field->findChildren<QToolButton*>())
                named = named || (b->defaultAction() == action && !b->accessibleName().isEmpty());
            EXPECT_TRUE(named) << "the \"...\" has no accessible name";
            EXPECT_TRUE(action->toolTip().contains("F4")) << action->toolTip().toStdString();
            int pressed = 0;
            const auto connection =
                QObject::connect(action, &QAction::triggered, [&pressed] { ++pressed; });
            // The mask field opens the mask dialog (run by the test's runner, cancelled), a sound
            // field the file dialog (answered "cancelled").
            const bool mask = field->objectName() == "txtPwdMask";
            field->setFocus();
            for (const auto& [key, modifier] : {std::pair{Qt::Key_F4, Qt::NoModifier},
                                                std::pair{Qt::Key_Down, Qt::AltModifier}}) {
                if (!mask) ui.answerFiles({std::nullopt});
                const int before = pressed;
                QTest::keyClick(field, key, modifier);
                EXPECT_EQ(pressed, before + 1)
                    << QKeySequence(key | modifier).toString().toStdString();
            }
            if (mask) {
                EXPECT_EQ(modalRuns, QStringList({"frmZelPwdMaskDef", "frmZelPwdMaskDef"}));
            }
            modalRuns.clear();
            QObject::disconnect(connection);
        }
    }
    QStringList modalRuns;
};

// Every product of the table: Tab through each shown page; Ctrl+Tab, Ctrl+PageDown and
// Ctrl+Shift+Tab visit exactly the product's tabs, in order, and nothing else.
TEST_F(KeyboardWalk, EveryShownPageOfEveryProductAndOnlyThose) {
    for (const zel::TProductTabs& row : zel::ProductTabTable()) {
        const std::string product(row.productId);
        SCOPED_TRACE(product);
        addSession(product, "1.0.0", "Walk");
        // Every optional control enabled where the product shows it: the stored password field,
        // every sound row, the e-mail fields.
        auto key = sessionKey(product, "1.0.0", "Walk");
        key.setString("PasswordStored", "1");
        for (const char* flag : {"Snd CI", "Snd CW", "Snd CC", "Snd EM", "Snd EI", "Snd EC",
                                 "Snd EX", "Snd LT"})
            key.setString(flag, "1");
        key.setString("EmailEnabled", "1");
        open(product.c_str(), "1.0.0", "Walk");
        activate(*dialog);

        QStringList expected;
        for (const zel::TTabSheetInfo& sheet : zel::TabSheets())
            if (row.tabs.has(sheet.tab)) expected << QString::fromUtf8(sheet.caption.data());
        EXPECT_EQ(shownTabs(), expected);

        // Pages of other products are not in the page control and none of their controls shows.
        for (const zel::TTabSheetInfo& sheet : zel::TabSheets()) {
            if (row.tabs.has(sheet.tab)) continue;
            zel::TConfigTab* page = dialog->tab(sheet.tab);
            ASSERT_TRUE(page);
            EXPECT_EQ(dialog->pgcConfig->indexOf(page), -1) << sheet.name;
            EXPECT_FALSE(page->isVisible()) << sheet.name;
        }

        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            const QString caption = dialog->pgcConfig->tabText(dialog->pgcConfig->currentIndex());
            SCOPED_TRACE(caption.toStdString());
            visited << caption;
            checkEllipsisKeys(checkFocusChain(dialog.get()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        EXPECT_EQ(visited, expected) << "Ctrl+Tab";
        EXPECT_EQ(currentPage(), "tbsGeneral") << "Ctrl+Tab comes back to the first tab";

        for (const auto& [keyName, key, modifiers, reverse] :
             {std::tuple{"Ctrl+PageDown", Qt::Key_PageDown,
                         Qt::KeyboardModifiers(Qt::ControlModifier), false},
              std::tuple{"Ctrl+Shift+Tab", Qt::Key_Backtab,
                         Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier), true}}) {
            QStringList seen;
            for (int i = 0; i < expected.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                seen << dialog->pgcConfig->tabText(dialog->pgcConfig->currentIndex());
            }
            // From the first tab: forwards the second one first, backwards the last one.
            QStringList want = expected.mid(1) + expected.mid(0, 1);
            if (reverse) std::reverse(want.begin(), want.end() - 1);
            EXPECT_EQ(seen, want) << keyName;
        }
        dialog.reset();
    }
}

TEST_F(KeyboardWalk, PasswordMaskDialog) {
    zel::TfrmZelPwdMaskDef mask;
    mask.loadMask("CVCVCN");
    activate(mask);
    checkFocusChain(&mask);
}

TEST_F(KeyboardWalk, AclEntryDialogAsTheTemplateTabOpensIt) {
    zel::TFormACL acl;
    acl.RBLocal()->setChecked(true);
    acl.RBRemote()->setEnabled(false);
    acl.setupEntry(true, 1, {}, 2, {}, {}, {});
    activate(acl);
    EXPECT_EQ(focusedControl(&acl), acl.cboOwner()) << "the owner box takes the focus first";
    const std::vector<QWidget*> cycle = checkFocusChain(&acl);
    // Owner, look-up, Grant and Deny, ALL: in the order they stand.
    const QStringList names = namesOf(cycle);
    EXPECT_LT(names.indexOf("cboOwner"), names.indexOf("RBGrant"));
    EXPECT_LT(names.indexOf("RBGrant"), names.indexOf("CBALL"));
}

TEST_F(KeyboardWalk, AclEntryDialogWithEveryChoiceEnabled) {
    zel::TFormACL acl;
    acl.setupEntry(false, 0, {}, 2, {}, {}, {});
    activate(acl);
    checkFocusChain(&acl);
}

TEST_F(KeyboardWalk, MailRecipientDialog) {
    zel::TfrmMapiRecipient recipient(QStringLiteral("Select Recipient"));
    activate(recipient);
    checkFocusChain(&recipient);
}

TEST_F(KeyboardWalk, ProgressDialog) {
    zel::TfrmZelProgress progress;
    progress.setKind(9);
    progress.setMax(4);
    activate(progress);
    const std::vector<QWidget*> cycle = checkFocusChain(&progress);
    EXPECT_EQ(namesOf(cycle), QStringList{"cmdCancel"});
}

}  // namespace

namespace {

// The dialog opens with the focus in the logon name, where typing goes, with the focus frame
// drawn; Space there does not touch the utility-wide "Confirmation On Exit".
TEST_F(KeyboardWalk, OpensWithTheFocusVisiblyInTheFirstField) {
    for (const zel::TProductTabs& row : zel::ProductTabTable()) {
        const std::string product(row.productId);
        SCOPED_TRACE(product);
        addSession(product, "1.0.0", "Focus");
        open(product.c_str(), "1.0.0", "Focus");
        activate(*dialog);
        EXPECT_EQ(nameOf(focusedControl(dialog.get())), "txtSessUserId");
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_KeyboardFocusChange)) << "focus frame shown";
        auto* confirm = field<QCheckBox>("cbConfirmOnExit");
        const bool confirmBefore = confirm->isChecked();
        QTest::keyClicks(QApplication::focusWidget(), "ops 1");
        EXPECT_EQ(edit("txtSessUserId")->text(), "ops 1");
        EXPECT_EQ(confirm->isChecked(), confirmBefore);
        dialog.reset();
    }
}

}  // namespace
