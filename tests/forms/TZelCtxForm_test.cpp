/*
 * Checks how a form keeps its placement in FORM.ctx and how its system menu follows the handlers
 * that are set. The fixture points the cache directory at a temporary folder, so SaveContext
 * writes there and the tests read the same file back through IniFile. The values sit in a section
 * named after the form's object name or its ctxLabel, which is why the save and load tests set one
 * of them first. OnCtxSave and OnCtxLoad receive the same ini file for the form's own keys.
 */
#include "forms/TZelCtxForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/AppPaths.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

using zel::IniFile;
using zel::TZelCtxForm;

namespace {

class CtxFormTest : public ::testing::Test {
  protected:
    void SetUp() override { zel::SetCacheDirectory(dir.path().string()); }
    // The directory set in SetUp is not held by the fixture, so it is cleared here while dir still
    // exists; members are destroyed only after TearDown.
    void TearDown() override { zel::SetCacheDirectory(""); }
    std::string ctxPath() const { return dir.file("nskCache/FORM.ctx"); }
    zeltest::TempDir dir;
};

// Gives each entry as text#data, so one list comparison covers order, wording and command number:
// a separator with data 3 reads "-#3".
QStringList menuTexts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + "#" + a->data().toString();
    return out;
}

}  // namespace

TEST_F(CtxFormTest, SavesPlacementAndOwnKeysAndLoadsThemBack) {
    {
        TZelCtxForm form;
        form.setObjectName("frmTest");
        form.OnCtxSave = [](TZelCtxForm&, IniFile& ini) { ini.writeInteger("frmTest", "Mine", 7); };
        form.setGeometry(40, 50, 300, 200);
        form.SaveContext();
    }
    IniFile ini(ctxPath());
    EXPECT_EQ(ini.readInteger("frmTest", "WindowState", -1), 0);
    EXPECT_EQ(ini.readInteger("frmTest", "Width", -1), 300);
    EXPECT_EQ(ini.readInteger("frmTest", "Mine", -1), 7);

    TZelCtxForm form;
    form.setObjectName("frmTest");
    int mine = 0;
    form.OnCtxLoad = [&](TZelCtxForm&, IniFile& f) { mine = f.readInteger("frmTest", "Mine", 0); };
    // Starts from a size unlike the stored one, so 300 by 200 can only come from the file.
    form.resize(10, 10);
    form.LoadContext();
    EXPECT_EQ(form.size(), QSize(300, 200));
    EXPECT_EQ(form.x(), ini.readInteger("frmTest", "Left", -1));
    EXPECT_EQ(form.y(), ini.readInteger("frmTest", "Top", -1));
    EXPECT_EQ(mine, 7);
}

TEST_F(CtxFormTest, MaximizedStoresOnlyStateAndFixedSizeNeverStoresSize) {
    {
        TZelCtxForm form;
        form.ctxLabel = "Max";
        form.setWindowState(Qt::WindowMaximized);
        form.SaveContext();
        TZelCtxForm fixed;
        fixed.ctxLabel = "Fixed";
        fixed.setFixedSize(200, 100);
        fixed.SaveContext();
    }
    IniFile ini(ctxPath());
    // The whole key list is compared, so a stray Width or Top stored for a maximized form would
    // fail.
    EXPECT_EQ(ini.keyNames("Max"), std::vector<std::string>{"WindowState"});
    EXPECT_EQ(ini.readInteger("Max", "WindowState", -1), 2);
    EXPECT_EQ(ini.keyNames("Fixed"), (std::vector<std::string>{"WindowState", "Top", "Left"}));
    TZelCtxForm again;
    again.ctxLabel = "Max";
    again.LoadContext();
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(CtxFormTest, BadValuesKeepCurrentAndFailuresAreSwallowed) {
    std::filesystem::create_directories(dir.file("nskCache"));
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // LoadContext reads it. The folder has to exist first because ofstream creates none.
    std::ofstream(ctxPath()) << "[frmBad]\nTop=abc\nLeft=15\nWidth=\n";
    TZelCtxForm form;
    form.setObjectName("frmBad");
    form.setGeometry(5, 25, 120, 90);
    // The placement still arrives although this handler throws: Left moves x from 5 to 15, while
    // the unusable Top and the empty Width leave 25 and 120.
    form.OnCtxLoad = [](TZelCtxForm&, IniFile&) { throw std::runtime_error("handler"); };
    EXPECT_NO_THROW(form.LoadContext());
    EXPECT_EQ(form.y(), 25);
    EXPECT_EQ(form.x(), 15);
    EXPECT_EQ(form.width(), 120);

    form.OnCtxSave = [](TZelCtxForm&, IniFile&) { throw std::runtime_error("handler"); };
    EXPECT_NO_THROW(form.SaveContext());
    IniFile ini(ctxPath());
    EXPECT_EQ(ini.readString("frmBad", "Top", ""), "abc");  // file untouched

    // A place on a screen that is no longer there keeps the current place.
    std::ofstream(ctxPath()) << "[frmBad]\nTop=-30000\nLeft=-30000\nWidth=300\nHeight=200\n";
    form.LoadContext();
    EXPECT_EQ(form.pos(), QPoint(15, 25));
    EXPECT_EQ(form.size(), QSize(300, 200));

    zel::SetCacheDirectory("");
    TZelCtxForm none;
    none.SaveContext();  // no cache directory: writes nothing
    EXPECT_EQ(none.ctxFile(), "");
}

TEST_F(CtxFormTest, PrintAndCopyEntriesOnlyWhenHandlersAreSet) {
    TZelCtxForm plain;
    EXPECT_TRUE(plain.systemMenu()->isEmpty());

    TZelCtxForm copyOnly;
    int copies = 0;
    copyOnly.setOnFormCopy([&](TZelCtxForm&) { ++copies; });
    EXPECT_EQ(menuTexts(copyOnly.systemMenu()), (QStringList{"&Copy Window#2", "-#3"}));

    TZelCtxForm both;
    int prints = 0;
    both.setOnFormCopy([&](TZelCtxForm&) { ++copies; });
    both.setOnFormPrint([&](TZelCtxForm&) { ++prints; });
    // Copy was set first, yet Print leads: the order of the entries does not follow the order of
    // the calls.
    EXPECT_EQ(menuTexts(both.systemMenu()),
              (QStringList{"&Print Window#1", "&Copy Window#2", "-#3"}));
    EXPECT_EQ(both.systemMenu()->actions()[0]->shortcut(), QKeySequence("Ctrl+Alt+P"));
    EXPECT_EQ(both.systemMenu()->actions()[1]->shortcut(), QKeySequence("Ctrl+Alt+Ins"));
    both.show();
    both.activateWindow();
    // Qt runs window shortcuts only for the active window, so the key clicks below have to wait
    // for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&both));
    QTest::keyClick(&both, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&both, Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(both.systemCommand(1));
    // 3 is the separator's number, so there is no handler to run.
    EXPECT_FALSE(both.systemCommand(3));
    EXPECT_EQ(prints, 2);
}
