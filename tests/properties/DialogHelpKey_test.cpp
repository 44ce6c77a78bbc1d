// F1 in the dialogs: the program's help file at the dialog's help context (the Properties dialog:
// the active tab's), or an information box saying why not.
#include <fstream>

#include "ConfigureFixture.h"
#include "guardian/qt/TFormACL.h"
#include "platform/help/Help.h"
#include "properties/qt/TfrmZelPwdMaskDef.h"

namespace {

using zel::MsgIcon;
using zeltest::ConfigureTest;

// Stands in for the real viewer: it keeps each request in order and reports success, so no help
// window opens.
struct RecordingHelpViewer final : zel::help::IHelpViewer {
    std::vector<std::pair<std::string, int>> shown;
    bool show(const std::string& file, int context) override {
        shown.emplace_back(file, context);
        return true;
    }
};

class DialogHelpKey : public ConfigureTest {
  protected:
    void SetUp() override {
        ConfigureTest::SetUp();
        // The program file is a program-wide setting, so the old one is kept for TearDown. The new
        // one lies in the test's own folder, where each test decides which help files exist beside
        // it.
        program_ = zel::ProgramFile();
        zel::SetProgramFile(dir.file("prog/zelConfig"));
        std::filesystem::create_directories(dir.file("prog"));
        previous_ = zel::help::setHelpViewer(&viewer);
    }
    // The viewer is a member of this fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override {
        zel::help::setHelpViewer(previous_);
        zel::SetProgramFile(program_);
        ConfigureTest::TearDown();
    }
    void helpFile(const char* name) { std::ofstream(dir.file(std::string("prog/") + name)) << "x"; }
    // F1 where the focus is in the window; the file and context the viewer was asked for.
    std::pair<std::string, int> pressF1(QWidget& window) {
        window.show();
        window.activateWindow();
        // The key goes to the application's focus widget, which exists only once a window of the
        // program is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        viewer.shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        // No request, or more than one, gives an empty name and context 0, which matches none of
        // the expected topics.
        if (viewer.shown.size() != 1) return {};
        return viewer.shown[0];
    }

    RecordingHelpViewer viewer;
    std::string program_;
    zel::help::IHelpViewer* previous_ = nullptr;
};

TEST_F(DialogHelpKey, PropertiesDialogAtTheActiveTabsContext) {
    helpFile("Vistra.hlp");
    const std::string file = dir.file("prog/Vistra.hlp");
    addSession("BASTIONE", "2.0.0", "Prod");
    open("BASTIONE", "2.0.0", "Prod");
    const struct {
        zel::TSessionTab tab;
        int context;
    } cases[] = {{zel::TSessionTab::General, 513},
                 {zel::TSessionTab::TcpIp, 588},
                 {zel::TSessionTab::Spooler, 589},
                 {zel::TSessionTab::Options, 513}};  // a sheet without a topic: the dialog's
    // One open dialog serves all the cases, so the context has to follow the tab on each press.
    for (const auto& c : cases) {
        dialog->showTab(c.tab);
        EXPECT_EQ(pressF1(*dialog), std::pair(file, c.context));
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogHelpKey, MaskAndAclDialogsAtTheirContexts) {
    helpFile("Vistra.hlp");
    const std::string file = dir.file("prog/Vistra.hlp");
    zel::TfrmZelPwdMaskDef mask;
    EXPECT_EQ(pressF1(mask), std::pair(file, 61));
    mask.hide();
    zel::TFormACL acl;
    acl.setupEntry(true, 1, {}, 2, {}, {}, {});
    EXPECT_EQ(pressF1(acl), std::pair(file, 172));
}

TEST_F(DialogHelpKey, BastioneHelpHasTopicsOfItsOwn) {
    helpFile("Bastione.hlp");
    const std::string file = dir.file("prog/Bastione.hlp");
    addSession();
    open();
    // The contexts go with the help file, not with the session's product: a QMV session beside
    // Bastione.hlp expects 118, while the BASTIONE session beside Vistra.hlp expects 513 on its
    // first tab.
    EXPECT_EQ(pressF1(*dialog), std::pair(file, 118));
    zel::TfrmZelPwdMaskDef mask;
    EXPECT_EQ(pressF1(mask), std::pair(file, 289));
}

TEST_F(DialogHelpKey, WithoutAHelpFileABoxSaysWhy) {
    addSession();
    open();
    // The empty pair means the viewer was not asked; the message box below takes its place.
    EXPECT_EQ(pressF1(*dialog), (std::pair<std::string, int>{}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Help");
    EXPECT_EQ(ui.messages[0].text, "No help file is installed beside the program.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::information);
    ui.messages.clear();
    // Closing the box must leave the dialog open.
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
