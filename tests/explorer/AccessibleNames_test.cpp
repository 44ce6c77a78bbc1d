// Every control of the explorer and of the Deleted Sessions window that the keyboard can reach
// has a name that a screen reader says: the label it stands beside, its own text, or a name of
// its own for the lists, the filter box and the picture-only buttons.
#include <QAccessible>
#include <QLineEdit>
#include <QWidget>

#include "ExplorerFixture.h"
#include "explorer/TfrmDeletedSessions.h"

using namespace zeltest;

namespace {

// The focusable, shown controls below window whose accessible name is empty.
QStringList unnamedControls(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->focusPolicy() == Qt::NoFocus) continue;
        if (w->focusProxy()) continue;  // the proxy is asked
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (a && a->text(QAccessible::Name).trimmed().isEmpty())
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
    }
    return out;
}

}  // namespace

TEST_F(ExplorerTest, EveryReachableControlHasAnAccessibleName) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    EXPECT_EQ(unnamedControls(explorer.get()), QStringList{});
    // The walk notices a control whose name is taken away.
    const QString name = explorer->txtFilter->accessibleName();
    explorer->txtFilter->setAccessibleName({});
    EXPECT_EQ(unnamedControls(explorer.get()), QStringList{"txtFilter"});
    explorer->txtFilter->setAccessibleName(name);
    explorer->mnuEditDeletedSessions->trigger();
    ASSERT_TRUE(explorer->deletedSessionsWindow());
    EXPECT_EQ(unnamedControls(explorer->deletedSessionsWindow()), QStringList{});
}
