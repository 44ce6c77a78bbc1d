// The filter box above the session list: what it finds, the status bar's count, Ctrl+F and
// Escape, the text kept across versions, and the commands acting on what is shown.
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <memory>

#include "explorer/ExplorerFixture.h"
#include "platform/qt/ImageLibrary.h"
#include "store/SessionCatalog.h"
#include "transfer/RegistryExport.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace {

using zeltest::ExplorerTest;

class FilterBoxTest : public ExplorerTest {
  protected:
    QLineEdit* box() { return explorer->txtFilter; }
    QString status() { return explorer->lblSessionCount->text(); }
    // Types a name into the open caption editor and presses Enter.
    void renameTo(const QString& name) {
        auto* edit = qobject_cast<QLineEdit*>(list()->editor());
        ASSERT_TRUE(edit);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        pump();
    }
    void typeInBox(const QString& text) {
        box()->setFocus();
        box()->clear();
        QTest::keyClicks(box(), text);
    }
    // QMV 3.1.0: Prod (current), Test, Staging; QMV 2.0.0: Old.
    void versions() {
        sampleData();
        addSession("QMV", "3.1.0", "Staging", "172.16.0.5", 4100, "$STAGE", "before release");
    }
};

// Each user action on the box, with the list and the count it leaves. Steps run in order on one
// window, so that later steps see what earlier ones left (the text kept across versions).
TEST_F(FilterBoxTest, TableOfWhatTheBoxShows) {
    versions();
    open(zel::TZelNodeProduct::Class());
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    EXPECT_FALSE(box()->isEnabled());  // versions listed: nothing to filter
    EXPECT_EQ(box()->placeholderText(), "Filter sessions");
    select(child(qmv, "Version 3.1.0"));
    ASSERT_TRUE(box()->isEnabled());

    enum Action { Type, CtrlF, Escape, Version2, Version3, VersionsLevel };
    struct Step {
        const char* what;
        Action action;
        const char* text;
        QStringList shown;
        const char* status;
        bool boxFocused;
    } const steps[] = {
        {"empty box hides nothing", Type, "", {"Prod", "Staging", "Test"}, "", true},
        {"name", Type, "stag", {"Staging"}, "1 of 3 sessions", true},
        {"address", Type, "168.1.11", {"Test"}, "1 of 3 sessions", true},
        {"port", Type, "4100", {"Staging"}, "1 of 3 sessions", true},
        {"server", Type, "$ZELT", {"Test"}, "1 of 3 sessions", true},
        {"comment", Type, "release", {"Staging"}, "1 of 3 sessions", true},
        {"several columns", Type, "192.168.1.1", {"Prod", "Test"}, "2 of 3 sessions", true},
        {"upper case finds lower", Type, "PRODUCTION", {"Prod"}, "1 of 3 sessions", true},
        {"lower case finds upper", Type, "$zelp", {"Prod"}, "1 of 3 sessions", true},
        {"mixed case", Type, "sTaGiNg", {"Staging"}, "1 of 3 sessions", true},
        {"no match", Type, "nowhere", {}, "0 of 3 sessions", true},
        {"blanks are text", Type, " Prod", {}, "0 of 3 sessions", true},
        {"kept across versions", Type, "zel", {"Prod", "Test"}, "2 of 3 sessions", true},
        {"other version, same text", Version2, nullptr, {"Old"}, "1 of 1 sessions", false},
        {"versions are never filtered", VersionsLevel, nullptr,
         {"Version 2.0.0", "Version 3.1.0"}, "", false},
        {"back at the version", Version3, nullptr, {"Prod", "Test"}, "2 of 3 sessions", false},
        {"Ctrl+F focuses the box", CtrlF, nullptr, {"Prod", "Test"}, "2 of 3 sessions", true},
        {"Escape clears it", Escape, nullptr, {"Prod", "Staging", "Test"}, "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.action) {
            case Type:
                typeInBox(QString::fromLatin1(s.text));
                break;
            case CtrlF:
                list()->currentView()->setFocus();
                QTest::keyClick(explorer.get(), Qt::Key_F, Qt::ControlModifier);
                break;
            case Escape:
                QTest::keyClick(box(), Qt::Key_Escape);
                break;
            case Version2:
                select(child(qmv, "Version 2.0.0"));
                break;
            case Version3:
                select(child(qmv, "Version 3.1.0"));
                break;
            case VersionsLevel:
                select(qmv);
                break;
        }
        pump();
        EXPECT_EQ(listCaptions(), s.shown);
        EXPECT_EQ(status(), QString::fromLatin1(s.status));
        EXPECT_EQ(box()->hasFocus(), s.boxFocused);
        if (s.action == CtrlF) {
            EXPECT_EQ(box()->selectedText(), box()->text());
        }
        if (s.action == Escape) {
            EXPECT_EQ(box()->text(), "");
            EXPECT_TRUE(list()->currentView()->hasFocus());
            EXPECT_TRUE(explorer->isVisible());  // Escape never closes the window
        }
        // What is shown can be worked with at once: a shown session is selected.
        if (list()->holdsSessions()) {
            if (s.shown.isEmpty()) {
                EXPECT_EQ(list()->selected(), nullptr);
            } else {
                EXPECT_TRUE(list()->selected()) << "nothing selected";
            }
        }
    }
    EXPECT_EQ(ui.beeps, 0);
}

TEST_F(FilterBoxTest, TheClearButtonComesOnceTheWindowIsPaintedAndClearsTheBox) {
    versions();
    locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    explorer = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeVer::Class());
    pump();
    EXPECT_FALSE(box()->isClearButtonEnabled());  // not before the first picture
    explorer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return box()->isClearButtonEnabled(); }, 5000));
    typeInBox(QStringLiteral("Prod"));
    EXPECT_EQ(listCaptions(), QStringList{QStringLiteral("Prod")});
    auto* clear = box()->findChild<QToolButton*>();  // the button the box shows for its text
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_EQ(list()->count(), 3);
}

TEST_F(FilterBoxTest, CtrlFWithoutSessionsListedBeeps) {
    versions();
    open(zel::TZelNodeProduct::Class());
    QTest::keyClick(explorer.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(box()->hasFocus());
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(FilterBoxTest, CommandsActOnWhatIsShownAndTheCurrentSessionStays) {
    versions();
    open(zel::TZelNodeVer::Class());
    typeInBox("t");  // Staging, Test (and Prod: "Production")
    typeInBox("test");  // hides Prod, the current session
    EXPECT_EQ(listCaptions(), QStringList{"Test"});
    ASSERT_TRUE(list()->selected());
    EXPECT_EQ(list()->selected()->caption, "Test");
    EXPECT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Prod");

    // Delete acts on the shown, selected session; the filter stays.
    ui.answerMessages({zel::MsgResult::yes});
    explorer->mnuFileDelete->trigger();
    EXPECT_FALSE(zel::reg::RegKey::open(hive, zeltest::sessionsPath("QMV", "3.1.0") + "\\Test"));
    EXPECT_EQ(box()->text(), "test");
    EXPECT_EQ(listCaptions(), QStringList{});
    EXPECT_EQ(status(), "0 of 2 sessions");
    EXPECT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Prod");

    // A new session stays shown while the user names it, whatever the filter, and is not made
    // the current one (the version has others).
    explorer->mnuFileNew->trigger();
    ASSERT_TRUE(list()->isEditing());
    EXPECT_EQ(listCaptions(), QStringList{"New Session #1"});
    EXPECT_EQ(status(), "1 of 3 sessions");
    renameTo("Lab");
    EXPECT_EQ(listCaptions(), QStringList{"Lab"});
    EXPECT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Prod");

    // Rename in place of a shown row to a name the filter does not find: the row stays.
    typeInBox("stag");
    ASSERT_EQ(listCaptions(), QStringList{"Staging"});
    list()->editCaption(list()->item(0));
    ASSERT_TRUE(list()->isEditing());
    renameTo("Rehearsal");
    EXPECT_TRUE(zel::reg::RegKey::open(hive, zeltest::sessionsPath("QMV", "3.1.0") + "\\Rehearsal"));
    EXPECT_EQ(listCaptions(), QStringList{"Rehearsal"});
    EXPECT_EQ(box()->text(), "stag");

    // Set As Default on a shown session moves the mark, also onto hidden rows' pictures.
    explorer->mnuFileSetDefault->trigger();
    EXPECT_EQ(zel::currentSession(hive, "QMV", "3.1.0"), "Rehearsal");
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(listCaptions(), (QStringList{"Lab", "Prod", "Rehearsal"}));
    ASSERT_TRUE(list()->findCaption("Rehearsal"));
    EXPECT_EQ(list()->findCaption("Prod")->imageIndex, 3);
    EXPECT_EQ(list()->findCaption("Rehearsal")->imageIndex, 4);
}

TEST_F(FilterBoxTest, SelectionAndRowsKeepTheirSessionsAsTheTextChanges) {
    versions();
    open(zel::TZelNodeVer::Class());
    list()->setSelected(list()->findCaption("Test"));
    typeInBox("1");  // Prod, Staging, Test all have a "1"
    ASSERT_TRUE(list()->selected());
    EXPECT_EQ(list()->selected()->caption, "Test");
    // The model's rows behind the shown ones: item(), indexOf() and caption() agree.
    typeInBox("192");
    for (int row = 0; row < list()->count(); ++row) {
        EXPECT_EQ(list()->indexOf(list()->item(row)), row);
        EXPECT_EQ(list()->caption(row), list()->item(row)->caption);
    }
    EXPECT_EQ(list()->indexOf(list()->findCaption("Staging")), -1);  // hidden
    EXPECT_EQ(list()->totalCount(), 3);
    // Every view shows the same rows.
    explorer->mnuViewSmallIcons->trigger();
    EXPECT_EQ(list()->currentView()->model()->rowCount(), 2);
    EXPECT_EQ(list()->currentView()->model()->headerData(0, Qt::Horizontal).toString(),
              "Session");
}

// A session dropped on the box filters by its name, not by its whole registry text; other text
// goes in as it is.
TEST_F(FilterBoxTest, ASessionDroppedOnTheBoxFiltersByItsName) {
    versions();
    open(zel::TZelNodeVer::Class());
    auto drop = [&](const QMimeData* data) {
        const QPoint at = box()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box(), &dropped);
        return dropped.isAccepted();
    };
    std::unique_ptr<QMimeData> session(
        zel::newSessionMimeData(zel::sessionKeyPath("QMV", "3.1.0", "Staging"), "ZELQMV"));
    EXPECT_TRUE(drop(session.get()));
    EXPECT_EQ(box()->text(), "Staging");
    EXPECT_EQ(listCaptions(), QStringList{"Staging"});

    box()->clear();
    QMimeData plain;
    plain.setText("172.16");
    EXPECT_TRUE(drop(&plain));
    EXPECT_EQ(box()->text(), "172.16");
    EXPECT_EQ(listCaptions(), QStringList{"Staging"});
}

}  // namespace

// Renders the explorer with a filtered list for a person to look at. Runs only when
// ZEL_SCREENSHOT_DIR names a folder.
TEST_F(FilterBoxTest, Screenshot) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll"));
    for (int i = 0; i < 40; ++i)
        addSession("QMV", "3.1.0", (i % 3 ? "Branch " : "Production ") + std::to_string(100 + i),
                   "10.20." + std::to_string(i % 4) + "." + std::to_string(10 + i),
                   3000 + static_cast<uint32_t>(i % 3), i % 3 ? "$ZGW2" : "$ZGW1",
                   i % 3 ? "Branch office" : "Production floor");
    setCurrent("QMV", "3.1.0", "Production 103");
    open(zel::TZelNodeVer::Class());
    explorer->resize(760, 420);
    QTest::keyClick(explorer.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(box(), "prod");
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), "14 of 40 sessions");
    explorer->grab().save(out + "/explorer_filtered.png");
}
