// Another program changes the registry while the explorer shows a version: a second connection
// to the same file makes the changes, and the test runs the explorer's check directly (the timer
// and the file watcher only decide when it runs), then lets events run until the version read
// again off the window's thread has arrived.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "explorer/ExplorerFixture.h"
#include "explorer/TZelNodeSession.h"
#include "store/SessionCatalog.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;
using zeltest::ExplorerTest;

class LiveListTest : public ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        other = Hive::open(dir.file("registry.db"));
    }
    void TearDown() override {
        other.reset();
        ExplorerTest::TearDown();
    }
    static std::string key(const std::string& name, const std::string& version = "3.1.0") {
        return zeltest::sessionsPath("QMV", version) + "\\" + name;
    }
    QStringList row(const QString& name) {
        zel::TZelListItem* it = list()->findCaption(name);
        return it ? QStringList{it->caption} + it->subItems : QStringList{};
    }
    // Runs the window's check and lets events run until the sessions read again have arrived.
    bool takeOutside() {
        const bool seen = explorer->checkOutsideChanges();
        awaitRead();
        return seen;
    }
    void awaitRead() {
        while (explorer->readingOutsideChanges())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QLineEdit* captionEditor() { return qobject_cast<QLineEdit*>(list()->editor()); }
    // Counts the shown model's resets: the list must follow with row signals.
    int resets = 0;
    void countResets() {
        QObject::connect(list()->shownModel(), &QAbstractItemModel::modelReset,
                         [this] { ++resets; });
    }
    std::shared_ptr<Hive> other;  // the other program
};

TEST_F(LiveListTest, TheListFollowsAndKeepsSelectionFilterAndTheCurrentMark) {
    sampleData();
    addSession("QMV", "3.1.0", "Staging", "192.168.1.12", 3002, "$ZELS");
    open(zel::TZelNodeVer::Class());
    countResets();
    EXPECT_FALSE(takeOutside());  // nothing changed: nothing read
    list()->setSelected(list()->findCaption("Test"));
    explorer->txtFilter->setText("192.168");
    ASSERT_EQ(listCaptions(), (QStringList{"Prod", "Staging", "Test"}));

    {
        Hive::Transaction t(*other);
        auto added = RegKey::create(other, key("Added"));
        added.setString("Host_IP_Addr", "192.168.1.99");
        added.setDword("TcpIp_Port", 4000);
        RegKey::create(other, key("Hidden")).setString("Host_IP_Addr", "10.0.0.7");
        other->deleteTree(key("Staging"));
        auto test = RegKey::open(other, key("Test"));
        test->setString("Server", "$NEW");
        test->setString("Comment_Remarks", "changed outside");
        RegKey::create(other, std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0")
            .setString("CurrentSession", "Test");
        t.commit();
    }
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listCaptions(), (QStringList{"Added", "Prod", "Test"}));  // "Hidden" filtered out
    EXPECT_EQ(row("Test"), (QStringList{"Test", "192.168.1.11", "3001", "$NEW", "changed outside"}));
    EXPECT_EQ(row("Added"), (QStringList{"Added", "192.168.1.99", "4000", "", ""}));
    ASSERT_TRUE(list()->selected());
    EXPECT_EQ(list()->selected()->caption, "Test");
    EXPECT_EQ(explorer->txtFilter->text(), "192.168");
    EXPECT_EQ(list()->findCaption("Test")->imageIndex, 4);  // the mark moved
    EXPECT_EQ(list()->findCaption("Prod")->imageIndex, 3);
    EXPECT_EQ(explorer->lblSessionCount->text(), "3 of 4 sessions");
    EXPECT_EQ(list()->findCaption("Staging"), nullptr);
    EXPECT_FALSE(takeOutside());  // seen once

    // A change that makes a shown row no longer match hides it; one that makes a hidden row
    // match shows it.
    RegKey::open(other, key("Hidden"))->setString("Host_IP_Addr", "192.168.7.7");
    RegKey::open(other, key("Added"))->setString("Host_IP_Addr", "10.1.1.1");
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(listCaptions(), (QStringList{"Hidden", "Prod", "Test"}));

    explorer->txtFilter->clear();
    EXPECT_EQ(listCaptions(), (QStringList{"Added", "Hidden", "Prod", "Test"}));
    EXPECT_EQ(resets, 0);
    // The window's own commands see the rows as they are now.
    list()->setSelected(list()->findCaption("Added"));
    ui.answerMessages({zel::MsgResult::yes});
    explorer->mnuFileDelete->trigger();
    EXPECT_FALSE(RegKey::open(hive, key("Added")));
    EXPECT_EQ(listCaptions(), (QStringList{"Hidden", "Prod", "Test"}));
}

TEST_F(LiveListTest, TheSessionsInSightStayInSight) {
    for (int i = 0; i < 300; ++i) addSession("QMV", "3.1.0", "S" + std::to_string(1000 + i));
    open(zel::TZelNodeVer::Class());
    QAbstractItemView* view = list()->currentView();
    view->scrollTo(view->model()->index(150, 0), QAbstractItemView::PositionAtTop);
    const QString top = view->indexAt(QPoint(5, 5)).data().toString();
    ASSERT_EQ(top, "S1150");
    RegKey::create(other, key("A0001"));  // sorts above everything
    RegKey::create(other, key("A0002"));
    other->deleteTree(key("S1000"));
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(list()->count(), 301);
    EXPECT_EQ(view->indexAt(QPoint(5, 5)).data().toString(), top);
}

TEST_F(LiveListTest, ARenameInProgressEndsWithAMessageWhenItsSessionIsDeleted) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->editCaption(list()->findCaption("Test"));
    ASSERT_TRUE(list()->isEditing());
    captionEditor()->setText("Renamed");
    other->deleteTree(key("Test"));
    EXPECT_TRUE(takeOutside());
    EXPECT_FALSE(list()->isEditing());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Session Naming Error:\r\nSession \"Test\" no longer exists. Another program has "
              "deleted it.");
    ui.messages.clear();
    EXPECT_EQ(listCaptions(), QStringList{"Prod"});
    EXPECT_FALSE(RegKey::open(hive, key("Renamed")));
    EXPECT_FALSE(RegKey::open(hive, key("Test")));
    // The list's keys work as before the edit.
    EXPECT_FALSE(list()->onKeyPress);

    // A rename in progress of a session that stays is not disturbed by other changes.
    list()->editCaption(list()->findCaption("Prod"));
    ASSERT_TRUE(list()->isEditing());
    captionEditor()->setText("Li");
    RegKey::create(other, key("Another"));
    RegKey::open(other, key("Prod"))->setString("Comment_Remarks", "edited outside");
    EXPECT_TRUE(takeOutside());
    ASSERT_TRUE(list()->isEditing());
    EXPECT_EQ(captionEditor()->text(), "Li");
    captionEditor()->setText(captionEditor()->text() + "ve");
    QTest::keyClick(captionEditor(), Qt::Key_Return);
    pump();
    EXPECT_TRUE(RegKey::open(hive, key("Live")));
    EXPECT_EQ(listCaptions(), (QStringList{"Another", "Live"}));
    EXPECT_EQ(row("Live").value(4), "edited outside");
    EXPECT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Live");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LiveListTest, ARenameCommittedAfterItsSessionWentIsRefused) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->editCaption(list()->findCaption("Test"));
    captionEditor()->setText("Renamed");
    other->deleteTree(key("Test"));  // the check has not run yet
    QTest::keyClick(captionEditor(), Qt::Key_Return);
    pump();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("\"Test\" no longer exists"), std::string::npos);
    ui.messages.clear();
    EXPECT_FALSE(RegKey::open(hive, key("Renamed")));
    // The file watcher may have let the window take the change already while events ran.
    takeOutside();
    EXPECT_EQ(listCaptions(), QStringList{"Prod"});
}

TEST_F(LiveListTest, RowsReadBeforeTheListsOwnChangeAreReadAgain) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    RegKey::create(other, key("Outside"));
    // The check starts the read; the rows can only arrive through the event loop, so the own
    // change below is made while they are under way, and they may lack it.
    ASSERT_TRUE(explorer->checkOutsideChanges());
    list()->setSelected(list()->findCaption("Test"));
    explorer->mnuFileSetDefault->trigger();
    ASSERT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Test");
    awaitRead();
    EXPECT_EQ(explorer->outsideReads(), 2);
    EXPECT_EQ(listCaptions(), (QStringList{"Outside", "Prod", "Test"}));
    EXPECT_EQ(list()->findCaption("Test")->imageIndex, 4);
    EXPECT_EQ(list()->findCaption("Prod")->imageIndex, 3);
}

TEST_F(LiveListTest, RowsOfAVersionLeftMeanwhileAreDropped) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    RegKey::create(other, key("Outside"));
    ASSERT_TRUE(explorer->checkOutsideChanges());
    select(child(qmv, "Version 2.0.0"));  // read now, with the change
    awaitRead();
    EXPECT_EQ(listCaptions(), QStringList{"Old"});
    select(child(qmv, "Version 3.1.0"));
    EXPECT_EQ(listCaptions(), (QStringList{"Outside", "Prod", "Test"}));
}

TEST_F(LiveListTest, OtherVersionsAreReadAgainWhenSelected) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 2.0.0"));
    select(child(qmv, "Version 3.1.0"));
    RegKey::create(other, key("Fresh", "2.0.0"));
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
    select(child(qmv, "Version 2.0.0"));
    EXPECT_EQ(listCaptions(), (QStringList{"Fresh", "Old"}));
}

TEST_F(LiveListTest, OwnChangesAndAModalWindowDoNotTrigger) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    // The window's own writes are its own to show.
    list()->setSelected(list()->findCaption("Test"));
    explorer->mnuFileSetDefault->trigger();
    EXPECT_FALSE(takeOutside());
    // While another window is modal, the change waits for it to close.
    QDialog modal(explorer.get());
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    RegKey::create(other, key("Later"));
    EXPECT_FALSE(takeOutside());
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
    modal.close();
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(listCaptions(), (QStringList{"Later", "Prod", "Test"}));
}

// The tree follows too: products and versions another program adds appear, and those it removes
// go, with their lists and commands.
TEST_F(LiveListTest, TheTreeFollowsProductsAndVersions) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    auto children = [](QTreeWidgetItem* node) {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    };
    const std::string maker(zel::kMakerRootKey);
    ASSERT_EQ(children(qmv), (QStringList{"Version 3.1.0", "Version 2.0.0"}));
    RegKey::create(other, key("Fresh", "4.0.0"));
    RegKey::create(other, maker + "\\REELSCAN\\1.0.0");
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(children(qmv), (QStringList{"Version 4.0.0", "Version 3.1.0", "Version 2.0.0"}));
    EXPECT_TRUE(child(root(), "REELSCAN"));
    // The selected application lists its versions as they are now.
    EXPECT_EQ(listCaptions(), (QStringList{"Version 2.0.0", "Version 3.1.0", "Version 4.0.0"}));
    select(child(qmv, "Version 4.0.0"));
    EXPECT_EQ(listCaptions(), QStringList{"Fresh"});
    ASSERT_TRUE(explorer->mnuFileNew->isEnabled());

    // The selected version is removed: the application is selected, its list and the session
    // commands follow.
    other->deleteTree(maker + "\\QMV\\4.0.0");
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(tree()->currentItem(), qmv);
    EXPECT_EQ(children(qmv), (QStringList{"Version 3.1.0", "Version 2.0.0"}));
    EXPECT_EQ(listCaptions(), (QStringList{"Version 2.0.0", "Version 3.1.0"}));
    EXPECT_FALSE(explorer->mnuFileNew->isEnabled());
    EXPECT_FALSE(explorer->mnuEditCopy->isEnabled());  // Undo stays usable
    EXPECT_FALSE(RegKey::open(hive, maker + "\\QMV\\4.0.0"));  // nothing made it again

    // A product removed elsewhere in the tree goes with its versions.
    select(child(root(), "VISTRA"));
    select(qmv);
    other->deleteTree(maker + "\\VISTRA");
    EXPECT_TRUE(takeOutside());
    EXPECT_FALSE(child(root(), "VISTRA"));
    EXPECT_EQ(tree()->currentItem(), qmv);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LiveListTest, AVersionAtTheRootThatGoesEmptiesItsListUntilItIsBack) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    const std::string version = std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0";
    other->deleteTree(version);
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(explorer->mnuFileNew->isEnabled());
    EXPECT_FALSE(explorer->mnuEditCopy->isEnabled());  // Undo stays usable
    EXPECT_FALSE(explorer->txtFilter->isEnabled());
    EXPECT_FALSE(RegKey::open(hive, version));

    RegKey::create(other, key("Back"));
    EXPECT_TRUE(takeOutside());
    EXPECT_EQ(listCaptions(), QStringList{"Back"});
    EXPECT_TRUE(explorer->mnuFileNew->isEnabled());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
