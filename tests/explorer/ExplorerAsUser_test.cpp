// Faults found by walking the explorer as a user does: focus after a naming error, double-click
// on the selected session, F1, the mail body's line ends, the toolbar's height across a restart
// and the tree pane's width at first start.
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"
#include "support/posix/XdgPlaces.h"
#include "ExplorerFixture.h"
#include "RecordingPropertiesOpener.h"
#include "explorer/TToolBarOptions.h"
#include "explorer/TZelSplitter.h"
#include "platform/help/Help.h"
#include "platform/mapi/XdgMailBackend.h"

using namespace zeltest;

namespace {

// What a help viewer was asked to show; answers as the test says.
struct RecordingHelpViewer final : zel::help::IHelpViewer {
    bool answer = true;
    std::vector<std::pair<std::string, int>> shown;
    bool show(const std::string& file, int context) override {
        shown.emplace_back(file, context);
        return answer;
    }
};

using zeltest::readFile;

}  // namespace

class ExplorerAsUserTest : public ExplorerTest {
  protected:
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(list()->editor()); }
    void clickItem(const char* caption) {
        const int row = list()->indexOf(list()->findCaption(caption));
        ASSERT_GE(row, 0);
        QTest::mouseClick(list()->currentView()->viewport(), Qt::LeftButton, {},
                          itemRect(row).center());
    }
    // Lets a double-click interval pass, so that a rename started by a click would be open.
    static void waitDoubleClickInterval() {
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
};

TEST_F(ExplorerAsUserTest, AfterANamingErrorTheKeyboardReachesTheListAgain) {
    sampleData();
    const struct {
        const char* typed;
        const char* error;
    } cases[] = {{"Test", "Session name is not unique."},
                 {"A name of thirty-one characters", "Session name must be 30 characters"}};
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
    // The message box is modal and takes the focus while it is open, as the real one does.
    ui.whileShown = [](const RecordedMessage&) {
        QWidget box;
        box.setWindowTitle(QStringLiteral("box"));
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        box.activateWindow();
        (void)QTest::qWaitForWindowActive(&box);
        box.setFocus();
        pump();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        list()->clearSelection();
        list()->setSelected(list()->findCaption("Prod"));
        list()->editCaption(list()->selected());
        ASSERT_TRUE(editor());
        editor()->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(editor(), Qt::Key_Return);
        pump();  // the editor commits: the box shows and goes
        // The window manager activates the explorer again when the box has gone.
        explorer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
        pump();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.error), std::string::npos);
        EXPECT_FALSE(list()->isEditing());
        EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget(), list()->currentView());
        // The keyboard works on the list without a click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(list()->selected());
        EXPECT_EQ(list()->selected()->caption, "Test");
    }
}

TEST_F(ExplorerAsUserTest, DoubleClickOnTheSelectedSessionOpensPropertiesOnly) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
    RecordingPropertiesOpener properties;

    list()->clearSelection();
    clickItem("Test");  // selects it
    EXPECT_FALSE(list()->hasScheduledEdit());
    waitDoubleClickInterval();
    ASSERT_EQ(list()->selected()->caption, "Test");
    ASSERT_FALSE(list()->isEditing());
    // A user's double-click: a click (which asks for the rename), then the second press.
    clickItem("Test");
    const int row = list()->indexOf(list()->selected());
    QTest::mouseDClick(list()->currentView()->viewport(), Qt::LeftButton, {},
                       itemRect(row).center());
    EXPECT_EQ(properties.opened, std::vector<std::string>{"Test"});
    waitDoubleClickInterval();
    EXPECT_FALSE(list()->isEditing());

    // A single click on the selected session still starts the rename, after the interval.
    clickItem("Test");
    EXPECT_FALSE(list()->isEditing());
    waitDoubleClickInterval();
    ASSERT_TRUE(list()->isEditing());
    QTest::keyClick(editor(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
}

TEST_F(ExplorerAsUserTest, F1OpensTheHelpFileOrSaysWhyNot) {
    sampleData();
    const std::string program = zel::ProgramFile();
    zel::SetProgramFile(dir.file("zelConfig"));
    RecordingHelpViewer viewer;
    zel::help::IHelpViewer* previous = zel::help::setHelpViewer(&viewer);
    struct Restore {
        std::string program;
        zel::help::IHelpViewer* viewer;
        ~Restore() {
            zel::SetProgramFile(program);
            zel::help::setHelpViewer(viewer);
        }
    } restore{program, previous};

    const struct {
        const char* helpFile;  // beside the program at opening
        bool removeBeforeF1;
        bool viewerAnswers;
        const char* status;
        int context;  // the context handed to the viewer, 0 when it is not asked
    } cases[] = {
        {nullptr, false, true, "No help file is installed beside the program.", 0},
        {"Vistra.hlp", false, true, "Opening help file Vistra.hlp ...", 210},
        {"Bastione.hlp", false, true, "Opening help file Bastione.hlp ...", 509},
        {"Vistra.hlp", false, false, "No program is set up to open the help file Vistra.hlp.", 210},
        {"Vistra.hlp", true, true, "The help file Vistra.hlp is missing.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        viewer.shown.clear();
        viewer.answer = c.viewerAnswers;
        if (c.helpFile) std::ofstream(dir.file(c.helpFile)) << "help";
        open(zel::TZelNodeVer::Class());
        explorer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
        if (c.removeBeforeF1) std::filesystem::remove(dir.file(c.helpFile));
        list()->currentView()->setFocus();
        QTest::keyClick(list()->currentView(), Qt::Key_F1);
        EXPECT_EQ(explorer->stbMain->currentMessage().toStdString(), c.status);
        if (c.context) {
            ASSERT_EQ(viewer.shown.size(), 1u);
            EXPECT_EQ(viewer.shown[0].first, dir.file(c.helpFile));
            EXPECT_EQ(viewer.shown[0].second, c.context);
        } else {
            EXPECT_TRUE(viewer.shown.empty());
        }
        closeExplorer();
        if (c.helpFile) std::filesystem::remove(dir.file(c.helpFile));
    }
}

TEST_F(ExplorerAsUserTest, TheMailClientGetsTheBodyWithLineFeeds) {
    sampleData();
    // xdg-utils of our own: xdg-mime names a mail client, xdg-email keeps its arguments.
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    const std::string args = dir.file("xdg-email-args");
    std::ofstream(bin + "/xdg-mime") << "#!/bin/sh\necho mail.desktop\n";
    std::ofstream(bin + "/xdg-email") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; "
                                         "done > '" +
                                             args + "'\n";
    ::chmod((bin + "/xdg-mime").c_str(), 0700);
    ::chmod((bin + "/xdg-email").c_str(), 0700);
    zel::platform::XdgMailOptions options;
    options.xdgEmail = bin + "/xdg-email";
    options.xdgMime = bin + "/xdg-mime";
    options.environment = zeltest::privateXdgEnvironment(dir.file("xdg"));
    zel::platform::XdgMailBackend backend(options);
    zel::setMapiBackend(&backend);

    open(zel::TZelNodeVer::Class());
    ASSERT_TRUE(explorer->tbbSendTo->isEnabled());
    list()->setSelected(list()->findCaption("Prod"));
    explorer->tbbSendTo->trigger();
    EXPECT_TRUE(ui.messages.empty());
    const std::string all = readFile(args);
    std::vector<std::string> argv;
    for (size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
        argv.push_back(all.substr(at, end - at));
    auto body = std::find(argv.begin(), argv.end(), "--body");
    ASSERT_NE(body, argv.end());
    ASSERT_NE(body + 1, argv.end());
    const std::string& text = *(body + 1);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("database.\n\nContact your email administrator"), std::string::npos);
}

TEST_F(ExplorerAsUserTest, ToolbarWithoutTextIsAsHighAfterARestartAsWhenSwitchedLive) {
    sampleData();
    open(zel::TZelNodeProduct::Class());
    const int withText = explorer->cb->height();
    explorer->toolBarOptions()->showText->trigger();  // off, live
    pump();
    const int live = explorer->cb->height();
    const int liveToolbar = explorer->tb->height();
    EXPECT_LT(live, withText);
    closeExplorer();

    open(zel::TZelNodeProduct::Class());
    pump();
    ASSERT_FALSE(explorer->toolBarOptions()->showText->isChecked());
    EXPECT_EQ(explorer->tb->height(), liveToolbar);
    EXPECT_EQ(explorer->cb->height(), live);

    explorer->toolBarOptions()->showText->trigger();  // on again: as high as at first
    pump();
    EXPECT_EQ(explorer->cb->height(), withText);
}

TEST_F(ExplorerAsUserTest, AtFirstStartTheTreeShowsTheRootCaptionWithoutAScrollBar) {
    sampleData();
    ASSERT_FALSE(std::filesystem::exists(dir.file("cache/nskCache/FORM.ctx")));
    open(zel::TZelNodeProduct::Class());
    pump();
    QScrollBar* bar = tree()->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LE(tree()->visualItemRect(root()).right(), tree()->viewport()->width());
    EXPECT_GE(explorer->pnlTvContainer->width(), 185);

    // A width the user chose is kept, scroll bar or not.
    explorer->splMain->setPaneWidth(120);
    closeExplorer();
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(explorer->pnlTvContainer->width(), 120);
}
