// The Properties dialog takes the machine's mail clients from the program's kept answer
// (TMailClientCheck): it asks the mail system nothing when the answer is there, waits for the
// check when it is not, and keeps a default client that OK changed.
#include <QSignalSpy>

#include "ConfigureFixture.h"
#include "support/AnswerGate.h"

using namespace zeltest;
using zel::TMailClients;

namespace {

class KeptMailAnswer : public ConfigureTest {
  protected:
    void SetUp() override {
        ConfigureTest::SetUp();
        auto key = addSession();
        key.setString("EmailEnabled", "1");
        key.setString("Transport", "MAPI");
    }
    void TearDown() override {
        while (mailCheck->running()) {  // a check still waiting: let it end
            answers.answer({});
            awaitAnswer();
        }
        ConfigureTest::TearDown();
    }
    void checkAnswersFromTheQueue() {
        newProgramRun([this] { return answers.ask(); });
    }
    void awaitAnswer() {
        while (mailCheck->running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();  // an arrival the dialog kept already
    }
    QStringList providers() {
        auto* box = field<QComboBox>("cboEmailProviders");
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    QString provider() { return field<QComboBox>("cboEmailProviders")->currentText(); }

    AnswerGate<TMailClients> answers;  // the check's answers, handed out by the test
};

TEST_F(KeptMailAnswer, TheDialogShowsTheKeptAnswerAndAsksTheMailSystemNothing) {
    // The mail system itself says something else each time: what shows is the kept answer.
    struct Case {
        const char* name;
        TMailClients kept;
        QStringList items;
        QString selected;
        bool mapiTransport;  // the session's "MAPI" transport read as MAPI
    } cases[] = {
        {"clients and default", {true, {"Thunderbird", "Evolution"}, "Thunderbird"},
         {"Evolution", "Thunderbird"}, "Thunderbird", true},
        {"no clients listed", {true, {}, "Mutt"}, {"Mutt"}, "Mutt", true},
        {"no MAPI", {false, {}, ""}, {}, "", false},
    };
    mail.installed = true;
    mail.clients = {"From the machine"};
    mail.defaultClient = "From the machine";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checkAnswersFromTheQueue();
        answers.answer(c.kept);
        mailCheck->askOnce();
        awaitAnswer();
        mail.discoveries = 0;
        open();
        EXPECT_EQ(providers(), c.items);
        EXPECT_EQ(provider(), c.selected);
        EXPECT_EQ(dialog->mapiInstalledAtOpen(), c.kept.installed);
        EXPECT_EQ(dialog->record().TransportMapi, c.mapiTransport);
        EXPECT_EQ(mail.discoveries, 0);
        EXPECT_EQ(mailCheck->asked(), 1);
    }
}

TEST_F(KeptMailAnswer, WithNoAnswerYetTheDialogWaitsForTheCheckAndUsesItsAnswer) {
    const TMailClients first{true, {"Thunderbird", "Evolution"}, "Evolution"};
    const TMailClients second{true, {"Thunderbird", "Claws"}, "Claws"};
    struct Case {
        const char* name;
        bool started;     // the program's check started before the dialog opened
        bool askedAgain;  // and Refresh asked for one more meanwhile
    } cases[] = {
        {"the program started into the dialog", true, false},
        {"no check was started", false, false},
        {"a second check asked before the first answered", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checkAnswersFromTheQueue();
        QSignalSpy arrived(mailCheck.get(), &zel::TMailClientCheck::answered);
        answers.answer(first);  // the second answer waits until the test hands it out
        if (c.started) mailCheck->askOnce();
        if (c.askedAgain) mailCheck->ask();
        open();
        EXPECT_EQ(provider(), "Evolution");
        EXPECT_TRUE(dialog->record().TransportMapi);
        ASSERT_TRUE(mailCheck->clients());
        EXPECT_EQ(mailCheck->clients()->defaultClient, "Evolution");
        // The queued arrival of the answer the dialog kept is announced once and changes nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(arrived.count(), 1);
        EXPECT_EQ(mailCheck->running(), c.askedAgain);
        EXPECT_EQ(mailCheck->clients()->defaultClient, "Evolution");
        if (c.askedAgain) {
            answers.answer(second);
            awaitAnswer();
            EXPECT_EQ(arrived.count(), 2);
            EXPECT_EQ(mailCheck->clients()->defaultClient, "Claws");
        }
        EXPECT_EQ(mailCheck->asked(), c.askedAgain ? 2 : 1);
    }
}

TEST_F(KeptMailAnswer, OkKeepsTheDefaultItChangedAndARefusedChangeKeepsTheOldOne) {
    struct Case {
        const char* name;
        bool refuse;
        bool writeNothing;
        std::string keptDefault;
    } cases[] = {{"changed", false, false, "Evolution"},
                 {"refused", true, false, "Thunderbird"},
                 {"nothing written", false, true, "Thunderbird"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProgramRun();  // the mail system's own answer, asked when the dialog opens
        mail.installed = true;
        mail.clients = {"Thunderbird", "Evolution"};
        mail.defaultClient = "Thunderbird";
        mail.refuseChange = c.refuse;
        mail.writeNothing = c.writeNothing;
        mail.changes.clear();
        ui.messages.clear();
        mail.discoveries = 0;
        open();
        EXPECT_EQ(mail.discoveries, 3);  // installed, the clients, the default: once each
        field<QComboBox>("cboEmailProviders")->setCurrentText("Evolution");
        clickOk();
        const bool refused = c.refuse || c.writeNothing;
        ASSERT_EQ(ui.messages.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(ui.messages[0].text.substr(0, 22), "E-Mail Provider Error:");
        }
        EXPECT_EQ(mailCheck->clients()->defaultClient, c.keptDefault);
        mail.discoveries = 0;
        open();
        EXPECT_EQ(provider(), QString::fromStdString(c.keptDefault));
        EXPECT_EQ(mail.discoveries, 0);
    }
}

TEST_F(KeptMailAnswer, ADialogOpenedDuringARecheckUsesThePreviousAnswerAndItsChangeStays) {
    checkAnswersFromTheQueue();
    answers.answer({true, {"Thunderbird", "Evolution"}, "Thunderbird"});
    mailCheck->askOnce();
    awaitAnswer();
    mail.installed = true;
    mail.clients = {"Thunderbird", "Evolution"};

    mailCheck->ask();  // Refresh: the check reads the machine while the user works
    open();
    EXPECT_TRUE(mailCheck->running());
    EXPECT_EQ(provider(), "Thunderbird");
    field<QComboBox>("cboEmailProviders")->setCurrentText("Evolution");
    clickOk();
    EXPECT_EQ(mail.changes, std::vector<std::string>{"Evolution"});
    // The check read the machine before the change: its answer keeps the new default.
    answers.answer({true, {"Thunderbird", "Evolution", "Claws"}, "Thunderbird"});
    awaitAnswer();
    EXPECT_EQ(mailCheck->clients()->clients.size(), 3u);
    EXPECT_EQ(mailCheck->clients()->defaultClient, "Evolution");
    open();
    EXPECT_EQ(provider(), "Evolution");
}

}  // namespace
