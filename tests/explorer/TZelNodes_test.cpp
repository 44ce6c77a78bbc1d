// The product, application, version and session levels on a real hive.
#include "ExplorerFixture.h"
#include "forms/SessionPropertiesHook.h"
#include "explorer/TZelNodeSession.h"
#include "explorer/TZelSessionSummary.h"

#include <QLineEdit>

using namespace zeltest;
using zel::TZelTreeView;

TEST_F(ExplorerTest, ProductsAreKnownClientsOnlyInRegistrySpelling) {
    sampleData();
    // This key is in lower case with a blank on each side. It still counts as a known client, and
    // both list and tree show the spelling unchanged; the leading blank sorts it first.
    zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\ reelscan \\1.0.0");
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(listCaptions(), (QStringList{" reelscan ", "BELLWARD", "QMV", "VISTRA"}));
    // Tree nodes come in the reverse of the registry's order.
    QStringList treeOrder;
    for (int i = 0; i < root()->childCount(); ++i) treeOrder << root()->child(i)->text(0);
    EXPECT_EQ(treeOrder, (QStringList{"VISTRA", "QMV", "BELLWARD", " reelscan "}));
    EXPECT_EQ(list()->columnCaption(0), "Application");
}

TEST_F(ExplorerTest, VersionsAreThreePartKeysOnly) {
    sampleData();
    // Two, four and five parts are left out; of these keys "9.9.9" alone has three and appears
    // beside the sample versions, with "Version " put in front.
    for (const char* v : {"3.1", "3.1.0.5", "1.0.0.0.0", "9.9.9"})
        zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\QMV\\" + v);
    open(zel::TZelNodeApp::Class());
    EXPECT_EQ(listCaptions(), (QStringList{"Version 2.0.0", "Version 3.1.0", "Version 9.9.9"}));
    EXPECT_EQ(list()->columnCaption(0), "Release");
    EXPECT_EQ(list()->item(0)->imageIndex, 2);
}

TEST_F(ExplorerTest, SessionsShowSummaryAndDefaultPicture) {
    sampleData();
    // Exercises the clean-up of stored text: the blanks around the address and the server go, and
    // the 200-character comment is cut to 128.
    addSession("QMV", "3.1.0", "Long", "  10.1.1.1 ", 5, " $SRV ", std::string(200, 'c'));
    auto bare = zel::reg::RegKey::create(hive, sessionsPath("QMV", "3.1.0") + "\\Bare");
    bare.setString("TcpIp_Port", "4000");  // not a DWORD: the default shows
    // The stored current name differs from the key in case and blanks, yet the row "Prod" must get
    // picture 4.
    setCurrent("QMV", "3.1.0", "  prod ");
    open(zel::TZelNodeVer::Class());
    ASSERT_EQ(listCaptions(), (QStringList{"Bare", "Long", "Prod", "Test"}));
    auto row = [&](const char* name) {
        zel::TZelListItem* it = list()->findCaption(name);
        // The picture index is put in front of the columns, so one comparison covers the current
        // mark and the summary.
        return QStringList{QString::number(it->imageIndex)} + it->subItems;
    };
    EXPECT_EQ(row("Prod"), (QStringList{"4", "192.168.1.10", "3000", "$ZELP", "Production"}));
    EXPECT_EQ(row("Test"), (QStringList{"3", "192.168.1.11", "3001", "$ZELT", ""}));
    EXPECT_EQ(row("Bare"), (QStringList{"3", "0.0.0.0", "1024", "", ""}));
    EXPECT_EQ(row("Long"), (QStringList{"3", "10.1.1.1", "5", "$SRV", QString(128, 'c')}));
    QStringList headers;
    for (int c = 0; c < list()->columnCount(); ++c) headers << list()->columnCaption(c);
    EXPECT_EQ(headers, (QStringList{"Session", "Address", "Port", "Server", "Comment"}));
}

TEST_F(ExplorerTest, EmptyVersionGetsDefaultSessionMarkedCurrent) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* bellward = child(root(), "BELLWARD");
    // Selecting the product and then its version walks down the tree. Showing the version, which
    // has no sessions, is what creates "Default" in the hive and makes it current.
    select(bellward);
    select(child(bellward, "Version 1.2.0"));
    EXPECT_EQ(listCaptions(), QStringList{"Default"});
    EXPECT_EQ(list()->item(0)->imageIndex, 4);
    auto created = zel::reg::RegKey::open(hive, sessionsPath("BELLWARD", "1.2.0") + "\\Default");
    // Has to stop the test on failure, because the next line dereferences the key.
    ASSERT_TRUE(created);
    EXPECT_EQ(created->valueNames().size(), 14u);  // the new-session defaults
    EXPECT_EQ(list()->item(0)->subItems, (QStringList{"0.0.0.0", "1024", "", ""}));
    EXPECT_EQ(zel::TZelNodeVer::currentSessionOf("BELLWARD", "1.2.0"), "Default");
}

TEST_F(ExplorerTest, RenameRulesAndMessages) {
    const std::string tooLong =
        "Session Naming Error:\r\nSession name must be 30 characters or less. Please ensure that "
        "the session name is not longer than 30 characters.";
    const std::string notUnique =
        "Session Naming Error:\r\nSession name is not unique. Please ensure that all session "
        "names are unique.";
    const std::string thirty(30, 'A');
    sampleData();
    open(zel::TZelNodeVer::Class());
    // Goes through the real inline editor: opens it on the item, replaces the text and confirms
    // with Return. The events are pumped before the caller looks at the list, so that queued work
    // from the edit is done.
    auto rename = [&](const QString& from, const QString& typed) {
        zel::TZelListItem* it = list()->findCaption(from);
        EXPECT_TRUE(it);
        list()->editCaption(it);
        auto* edit = qobject_cast<QLineEdit*>(list()->editor());
        EXPECT_TRUE(edit);
        if (!edit) return;
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        pump();
    };
    // The steps build on each other, each starting from the names the previous one left. "  PROD
    // " trims to the session's own name apart from case, so nothing changes and nothing is
    // reported. "test" collides with "Test" regardless of case. 31 characters are refused, while 3
    // blanks, 30 characters and 2 blanks are accepted, as the length is taken after trimming.
    struct Step {
        QString from, typed;
        QStringList after;
        std::string message;
    } steps[] = {
        {"Prod", "  PROD  ", {"Prod", "Test"}, ""},
        {"Prod", "test", {"Prod", "Test"}, notUnique},
        {"Prod", QString::fromStdString(thirty + "B"), {"Prod", "Test"}, tooLong},
        {"Prod",
         "   " + QString::fromStdString(thirty) + "  ",
         {QString::fromStdString(thirty), "Test"},
         ""},
        {"Test", "Live", {QString::fromStdString(thirty), "Live"}, ""},
    };
    for (const auto& s : steps) {
        // Emptied for each step, so the count of 1 below means one message from this rename alone.
        ui.messages.clear();
        rename(s.from, s.typed);
        EXPECT_EQ(listCaptions(), s.after) << s.typed.toStdString();
        if (s.message.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << s.typed.toStdString();
        } else {
            ASSERT_EQ(ui.messages.size(), 1u) << s.typed.toStdString();
            EXPECT_EQ(ui.messages[0].text, s.message);
            EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
            EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
        }
    }
    // The renamed default stays current; renaming another session leaves it alone.
    EXPECT_EQ(zel::TZelNodeVer::currentSessionOf("QMV", "3.1.0"), thirty);
    EXPECT_TRUE(hive->keyExists(sessionsPath("QMV", "3.1.0") + "\\" + thirty));
    EXPECT_FALSE(hive->keyExists(sessionsPath("QMV", "3.1.0") + "\\Prod"));
    auto moved = zel::reg::RegKey::open(hive, sessionsPath("QMV", "3.1.0") + "\\Live");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->value("Host_IP_Addr")->text(), "192.168.1.11");  // values moved along
    // The node behind the item must take the new name as well, not just the list's row and the
    // registry key.
    EXPECT_EQ(list()->findCaption("Live")->data->caption, "Live");
}

TEST_F(ExplorerTest, NameKeyFilterDropsPathAndNonAsciiCharactersDuringEditOnly) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    std::vector<QChar> seen;
    // Stands for a handler the list already had. Editing replaces it for a while, so seen must
    // stay empty until the edit ends.
    list()->onKeyPress = [&](QChar& c) { seen.push_back(c); };
    list()->editCaption(list()->findCaption("Test"));
    auto* edit = qobject_cast<QLineEdit*>(list()->editor());
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, "a/b\\c");
    // Built by hand with key code 0, so the character reaches the editor through the event's text
    // alone.
    QKeyEvent umlaut(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x00E9)));
    QApplication::sendEvent(edit, &umlaut);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_TRUE(seen.empty());
    QTest::keyClick(edit, Qt::Key_Escape);  // cancelled: the list's own handler is back
    pump();
    EXPECT_FALSE(list()->isEditing());
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
    ASSERT_TRUE(list()->onKeyPress);
    QChar c('x');
    // Called directly to show that the handler now in place is the one set above: it records this
    // one character and nothing from the edit.
    list()->onKeyPress(c);
    EXPECT_EQ(seen.size(), 1u);

    // Pasted text cannot carry a path either.
    list()->editCaption(list()->findCaption("Test"));
    // Fetched again because the earlier pointer belonged to the edit that was cancelled.
    edit = qobject_cast<QLineEdit*>(list()->editor());
    ASSERT_TRUE(edit);
    // setText sends no key presses, so the key filter never sees these separators; they still have
    // to be gone when the name is stored as "xyz".
    edit->setText("x\\y/z");
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "xyz"}));
    EXPECT_TRUE(hive->keyExists(sessionsPath("QMV", "3.1.0") + "\\xyz"));
}

TEST_F(ExplorerTest, OpenItemUsesPropertiesDialog) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->setSelected(list()->findCaption("Test"));
    zel::TSessionLocator seen;
    // Replaces the dialog with a function that notes which session it was asked for and answers as
    // if the user had confirmed new values.
    zel::SetOpenSessionProperties([&](const zel::TSessionLocator& loc, QWidget*) {
        seen = loc;
        return std::optional<zel::TSessionPropertiesResult>(
            zel::TSessionPropertiesResult{" 1.2.3.4 ", "99", " $NEW ", " " + QString(200, 'x')});
    });
    explorer->tbbProperties->trigger();
    // The hook refers to the local variable seen, so it is removed before that variable goes out
    // of scope and before another test could call it.
    zel::SetOpenSessionProperties(nullptr);
    EXPECT_EQ(seen.internalName(), "ZELQMV");
    EXPECT_EQ(seen.productVersion(), "3.1.0.0");
    EXPECT_EQ(seen.sessionName(), "Test");
    // Values from the dialog are trimmed before they are shown, but the comment keeps all 200
    // characters, unlike one read from the registry, which is cut to 128.
    EXPECT_EQ(list()->findCaption("Test")->subItems,
              (QStringList{"1.2.3.4", "99", "$NEW", QString(200, 'x')}));
}
