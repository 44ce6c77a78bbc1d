// The mail-client check answers late: the explorer is usable before the answer, and the mail
// commands follow the answer when it arrives. The probe waits until the test lets it answer.
#include "explorer/ExplorerFixture.h"
#include "support/AnswerGate.h"

namespace {

using zeltest::ExplorerTest;

// A mail check whose answers the test hands out one by one.
using Gate = zeltest::AnswerGate<bool>;

class LateMailAnswerTest : public ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        mailCheck = std::make_unique<zel::TMailClientCheck>(
            [this] { return zel::TMailClients{gate.ask(), {}, {}}; });
        zel::TMailClientCheck::setProgram(mailCheck.get());
        awaitMailOnOpen = false;
    }
    void TearDown() override {
        while (mailCheck->running()) {  // a check still waiting: let it end
            gate.answer(false);
            awaitMailCheck();
        }
        ExplorerTest::TearDown();
    }
    bool mailOn() {
        EXPECT_EQ(explorer->mnuFileEmail->isEnabled(), explorer->tbbSendTo->isEnabled());
        return explorer->tbbSendTo->isEnabled();
    }
    Gate gate;
};

TEST_F(LateMailAnswerTest, TheMailCommandsFollowTheAnswerWhenItArrives) {
    // Where the user is when each answer arrives, and what the mail commands show then.
    struct Case {
        const char* name;
        bool atVersion;  // a version's sessions listed (commands on) or the product level
        bool answer;
        bool mailOnAfter;
    };
    const Case cases[] = {
        {"installed, sessions listed", true, true, true},
        {"none, sessions listed", true, false, false},
        {"installed, product level", false, true, false},
        {"none, product level", false, false, false},
    };
    sampleData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mailCheck = std::make_unique<zel::TMailClientCheck>(
            [this] { return zel::TMailClients{gate.ask(), {}, {}}; });
        zel::TMailClientCheck::setProgram(mailCheck.get());
        open(zel::TZelNodeProduct::Class());
        QTreeWidgetItem* qmv = child(root(), "QMV");
        select(qmv);
        if (c.atVersion) select(child(qmv, "Version 3.1.0"));
        // Nothing waited for the check: the list is there and the other commands are on.
        ASSERT_TRUE(mailCheck->running());
        EXPECT_EQ(list()->count(), 2);
        EXPECT_EQ(explorer->mnuFileNew->isEnabled(), c.atVersion);
        EXPECT_FALSE(mailOn());

        gate.answer(c.answer);
        awaitMailCheck();
        EXPECT_EQ(mailCheck->answer(), c.answer);
        EXPECT_EQ(mailOn(), c.mailOnAfter);
        // Selecting a version later uses the kept answer without asking again.
        select(child(qmv, "Version 2.0.0"));
        EXPECT_EQ(mailOn(), c.answer);
        EXPECT_EQ(mailCheck->asked(), 1);
        closeExplorer();
    }
}

TEST_F(LateMailAnswerTest, TheCheckStartsOnlyOnceTheWindowIsPainted) {
    sampleData();
    locator = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    explorer = std::make_unique<zel::TfrmZelExplorer>(locator, zel::TZelNodeVer::Class());
    pump();
    EXPECT_EQ(mailCheck->asked(), 0);  // built and filled, not yet on the screen
    explorer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return mailCheck->asked() == 1; }, 5000));
    gate.answer(true);
    awaitMailCheck();
    EXPECT_TRUE(mailOn());
}

TEST_F(LateMailAnswerTest, RefreshAsksAgainAndKeepsTheAnswerUntilTheNewOneArrives) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    gate.answer(true);
    awaitMailCheck();
    ASSERT_TRUE(mailOn());

    explorer->tbbRefresh->trigger();
    explorer->tbbRefresh->trigger();  // asked during a check: one more check follows it
    EXPECT_TRUE(mailCheck->running());
    EXPECT_EQ(list()->count(), 2);
    EXPECT_TRUE(mailOn());  // the kept answer meanwhile
    gate.answer(false);
    while (mailCheck->asked() < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(mailCheck->answer(), false);
    EXPECT_FALSE(mailOn());
    gate.answer(true);
    awaitMailCheck();
    EXPECT_TRUE(mailOn());
    EXPECT_EQ(mailCheck->asked(), 3);
}

}  // namespace
