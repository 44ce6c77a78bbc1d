// Which pane has the keyboard focus can be seen: tabbing moves the focus across the tree, the
// filter box and the list, and the focused pane (only it) is framed and shows its selection in
// the highlight colour.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "explorer/ExplorerFixture.h"
#include "explorer/TPaneFocus.h"

namespace {

using zeltest::ExplorerTest;

TEST_F(ExplorerTest, TheFocusedPaneShowsThatItHasTheFocus) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
    zel::TPaneFocus* focus = explorer->paneFocus;
    ASSERT_TRUE(focus);
    ASSERT_NE(focus->selectionColour(true), focus->selectionColour(false));
    QWidget* const panes[] = {tree(), explorer->txtFilter, list()};

    auto expectFocused = [&](QWidget* expected, const char* step) {
        SCOPED_TRACE(step);
        for (QWidget* pane : panes)
            EXPECT_EQ(pane->property(zel::TPaneFocus::kFocusedProperty).toBool(),
                      pane == expected)
                << pane->objectName().toStdString();
        EXPECT_EQ(focus->focusedPane(), expected);
        // The selections of the tree and the list: the highlight only where the focus is.
        QWidget* const views[] = {tree(), list()->currentView()};
        for (QWidget* view : views) {
            const bool focused = expected && (view == expected || expected->isAncestorOf(view));
            for (auto group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(view->palette().color(group, QPalette::Highlight),
                          focus->selectionColour(focused))
                    << view->objectName().toStdString();
        }
        EXPECT_EQ(focus->frame()->isVisible(), expected != nullptr);
        if (expected) {
            EXPECT_EQ(focus->frame()->geometry(),
                      QRect(expected->mapTo(explorer.get(), QPoint(0, 0)), expected->size()));
        }
    };
    auto press = [](int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    };

    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                      tree()->visualItemRect(root()).center());
    expectFocused(tree(), "clicked into the tree");
    press(Qt::Key_Tab);
    expectFocused(explorer->txtFilter, "Tab: the filter box");
    press(Qt::Key_Tab);
    expectFocused(list(), "Tab: the list");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    expectFocused(explorer->txtFilter, "Shift+Tab: the filter box");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    expectFocused(tree(), "Shift+Tab: the tree");

    // The frame follows the list when the tree pane is hidden and the list moves left.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    explorer->mnuViewTree->trigger();
    pump();
    ASSERT_FALSE(explorer->pnlTvContainer->isVisible());
    expectFocused(list(), "the list after the tree pane went");

    // Another window takes the focus: no pane of this one has it.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    expectFocused(nullptr, "another window active");
}

}  // namespace

TEST_F(ExplorerTest, TheWindowOpensWithTheFocusInTheList) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused == list() || list()->isAncestorOf(focused));
    EXPECT_TRUE(list()->property(zel::TPaneFocus::kFocusedProperty).toBool());
    EXPECT_EQ(explorer->paneFocus->focusedPane(), list());
    // The first key goes to the list: Down makes a session current.
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_TRUE(list()->currentView()->currentIndex().isValid());
    // Tab goes from pane to pane only: every stop is a pane that shows it has the focus.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SCOPED_TRACE(QApplication::focusWidget()->objectName().toStdString());
        EXPECT_TRUE(explorer->paneFocus->focusedPane());
    }
}
