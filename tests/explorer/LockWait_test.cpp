// Paste while another program holds the registry's write lock: the window shows that it waits
// (busy cursor and status text) until the lock is free and no longer after; the name
// "New Session #n" is chosen once the lock is the window's, so a name the other program took
// meanwhile is not written into.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QStatusBar>

#include "explorer/ExplorerFixture.h"
#include "forms/TLockWaitIndicator.h"
#include "support/ChildProcess.h"

namespace {

using zel::reg::RegKey;
using zeltest::ChildProcess;
using zeltest::ExplorerTest;

TEST_F(ExplorerTest, PasteWaitsForAnotherProgramsLockAndShowsIt) {
    zel::TLockWaitIndicator indicator;  // made before the windows, as the program does
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->setSelected(list()->findCaption("Prod"));
    explorer->mnuEditCopy->trigger();

    struct Seen {
        bool waiting;
        bool busyCursor;
        QString status;
    };
    std::vector<Seen> seen;
    QObject::connect(&indicator, &zel::TLockWaitIndicator::waitingChanged, [&](bool waiting) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.push_back({waiting, cursor && cursor->shape() == Qt::WaitCursor,
                        explorer->stbMain->currentMessage()});
    });

    // The other program makes "New Session #1" and keeps the lock for a while.
    const std::string sessions = zeltest::sessionsPath("QMV", "3.1.0");
    ChildProcess writer(ZEL_HOLD_WRITE, {ZEL_HOLD_WRITE, hive->fileName(), "1500",
                                         sessions + "\\New Session #1", "Comment_Remarks",
                                         "the other program's"});
    std::string line;
    ASSERT_TRUE(writer.readLine(line));
    ASSERT_EQ(line, "locked");
    explorer->mnuEditPaste->trigger();
    EXPECT_EQ(writer.wait(), 0);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].waiting);
    EXPECT_TRUE(seen[0].busyCursor);
    EXPECT_EQ(seen[0].status, zel::TfrmZelExplorer::kLockWaitText);
    EXPECT_FALSE(seen[1].waiting);
    EXPECT_FALSE(seen[1].busyCursor);
    EXPECT_TRUE(seen[1].status.isEmpty());
    EXPECT_FALSE(indicator.waiting());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The other program's session is as it made it; the pasted one took the next name.
    auto theirs = RegKey::open(hive, sessions + "\\New Session #1");
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->value("Comment_Remarks")->text(), "the other program's");
    EXPECT_FALSE(theirs->value("Host_IP_Addr"));
    auto pasted = RegKey::open(hive, sessions + "\\New Session #2");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->value("Host_IP_Addr")->text(), "192.168.1.10");
    EXPECT_TRUE(ui.messages.empty());
    QApplication::clipboard()->clear();
}

}  // namespace
