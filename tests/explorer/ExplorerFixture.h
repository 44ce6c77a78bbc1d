/*
 * Writes sessions into a registry hive, opens an explorer window on it and drives that window with
 * mouse events, so a test can compare what is listed with what is stored. Tests usually seed the
 * hive first, then call open(), then select tree nodes or sessions and read the captions back. The
 * tree and list helpers dereference the window pointer, which is null before open() and after
 * closeExplorer(). Menu texts and the Paste state land in fields that the popup handler fills.
 */
#pragma once
// The GUI tests' registry (GuiRegistryTest) with client products, versions and sessions, a mail
// system that a test can install, and helpers to open and drive the explorer.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItem>
#include <memory>

#include "explorer/TZelListView.h"
#include "explorer/TZelNodeApp.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "store/MakerRootKey.h"
#include "support/qt/GuiRegistryFixture.h"
#include "transfer/RegistryBackup.h"

namespace zeltest {

class ExplorerTest : public GuiRegistryTest {
  protected:
    RecordingMailBackend& mailBackend() override { return mail; }
    void closeWindows() override { explorer.reset(); }
    // Lets the event loop run until the mail check has answered.
    void awaitMailCheck() {
        while (mailCheck->running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void addSession(const std::string& product, const std::string& version, const std::string& name,
                    const std::string& address = "10.0.0.1", uint32_t port = 2000,
                    const std::string& server = "$ZEL", const std::string& comment = "") {
        auto key = zel::reg::RegKey::create(hive, sessionsPath(product, version) + "\\" + name);
        key.setString("Host_IP_Addr", address);
        key.setDword("TcpIp_Port", port);
        key.setString("Server", server);
        if (!comment.empty()) key.setString("Comment_Remarks", comment);
    }
    // Stores the name without checking that such a session exists.
    void setCurrent(const std::string& product, const std::string& version,
                    const std::string& name) {
        zel::reg::RegKey::create(hive,
                                 std::string(zel::kMakerRootKey) + "\\" + product + "\\" + version)
            .setString("CurrentSession", name);
    }
    // QMV 3.1.0 (Prod, Test; Prod current), QMV 2.0.0 (Old), BELLWARD 1.2.0 (empty version),
    // VISTRA 4.0.1 (Main), SetupDesk 3.1.0 (the utility itself), OTHER 1.0.0.
    void sampleData() {
        addSession("QMV", "3.1.0", "Prod", "192.168.1.10", 3000, "$ZELP", "Production");
        addSession("QMV", "3.1.0", "Test", "192.168.1.11", 3001, "$ZELT");
        setCurrent("QMV", "3.1.0", "Prod");
        addSession("QMV", "2.0.0", "Old");
        zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\BELLWARD\\1.2.0");
        addSession("VISTRA", "4.0.1", "Main");
        addSession("SetupDesk", "3.1.0", "Default");
        addSession("OTHER", "1.0.0", "X");
    }

    zel::TfrmZelExplorer& open(const zel::TZelNodeClass& rootClass, const char* product = "QMV",
                               const char* version = "3.1.0") {
        // The old window goes before the locator is replaced, so it never sees the new one.
        explorer.reset();
        locator = zel::TSessionLocator::fromArguments({product, version});
        explorer = std::make_unique<zel::TfrmZelExplorer>(locator, rootClass);
        // Records the menu's visible entries, with "-" for a separator.
        explorer->popupMenu = [this](QMenu* menu, QPoint) {
            shownMenu.clear();
            for (QAction* a : menu->actions()) {
                if (a->isVisible())
                    shownMenu << (a->isSeparator() ? QStringLiteral("-") : a->text());
                // Not reset per menu: without a &Paste entry the earlier value stays.
                if (a->text() == QStringLiteral("&Paste")) pasteEnabled = a->isEnabled();
            }
            // The text must match exactly, "&" included, and stays set for later menus until the
            // test clears it.
            if (!triggerInMenu.isEmpty())
                for (QAction* a : menu->actions())
                    if (a->text() == triggerInMenu) a->trigger();
        };
        explorer->show();
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
        // The window asks the mail check once its first picture has been painted.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mailCheck->asked() > 0; }, 5000));
        // The wait has no time limit, so a test that holds the answer back must clear
        // awaitMailOnOpen first or this would hang.
        if (awaitMailOnOpen) awaitMailCheck();
        return *explorer;
    }
    // Closes the window as the user does and forgets it.
    void closeExplorer() {
        explorer->close();
        explorer.reset();
    }

    zel::TZelTreeView* tree() { return explorer->tvMain; }
    zel::TZelListView* list() { return explorer->lvMain; }
    QTreeWidgetItem* root() { return tree()->topLevelItem(0); }
    // Searches direct children only. A null parent gives null, so lookups can be nested.
    QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text) {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text) return parent->child(i);
        return nullptr;
    }
    // Selects the node as a click does.
    void select(QTreeWidgetItem* node) {
        ASSERT_TRUE(node);
        // Scrolling comes first: it expands collapsed parents and brings the node into the
        // viewport, without which the rectangle below could not be clicked.
        tree()->scrollToItem(node);
        QRect r = tree()->visualItemRect(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(tree()->currentItem(), node);
    }
    // Selects one session of the shown list, as a click does.
    void selectSession(const char* name) {
        zel::TZelListItem* item = list()->findCaption(name);
        ASSERT_TRUE(item) << name;
        list()->clearSelection();
        list()->setSelected(item);
    }
    // What `zelsession export QMV -o` writes.
    std::string qmvBackup() {
        // A backup that cannot be built comes back as an empty string.
        return zel::buildBackupText(hive, "\\" + std::string(zel::kMakerRootKey) + "\\QMV")
            .value_or("");
    }
    QStringList listCaptions() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->caption;
        return out;
    }
    // The rectangle is in viewport coordinates, as rightClickList() expects.
    QRect itemRect(int row) {
        QAbstractItemView* v = list()->currentView();
        return v->visualRect(v->model()->index(row, 0));
    }
    void rightClickList(QPoint pos) {
        QTest::mousePress(list()->currentView()->viewport(), Qt::RightButton, {}, pos);
        QTest::mouseRelease(list()->currentView()->viewport(), Qt::RightButton, {}, pos);
    }
    // Handles pending events once and does not wait for work still running elsewhere.
    static void pump() { QCoreApplication::processEvents(); }

    RecordingMailBackend mail;
    bool awaitMailOnOpen = true;
    std::unique_ptr<zel::TfrmZelExplorer> explorer;
    QStringList shownMenu;
    QString triggerInMenu;
    bool pasteEnabled = false;
};

}  // namespace zeltest
