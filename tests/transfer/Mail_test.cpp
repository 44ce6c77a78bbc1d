/*
 * Checks how a file is mailed through MAPI and how mail clients are discovered, with no real mail
 * system involved. A test sets the answers of a RecordingBackend, and sendMapiMail runs through a
 * TMapiLoader that gets its functions from that backend by name. Those functions log their calls
 * in the backend while message boxes land in ScriptedUiServices, so a test compares both records
 * afterwards. The discovery tests install the backend for the whole program or pass it directly.
 */
#include "transfer/Mail.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/ScriptedUiServices.h"
#include "transfer/TMapiLoader.h"

using namespace zel;
using namespace zel::mapi;

namespace {

// One recorded call. session stays 0 for a logon, which has none to pass, and message is filled
// for MAPISendMail alone.
struct Call {
    std::string function;
    uint32_t flags = 0;
    MapiSession session = 0;
    MapiMessage message;
};

// A mail system whose functions record their calls and answer as the test says.
class RecordingBackend : public IMapiBackend {
  public:
    bool installed = true;
    bool libraryThere = true;
    // Without a value defaultMapiProfile fails, and sendMapiMail then skips logon and logoff.
    std::optional<std::string> profile = "Outlook";
    std::vector<std::string> missing;  // function names the library lacks
    MapiResult logonResult = 0;
    MapiResult sendResult = 0;
    std::vector<Call> calls;
    std::vector<std::string> lookups;
    int loads = 0;

    bool mapiInstalled() override { return installed; }
    bool defaultMapiProfile(std::string& name) override {
        if (!profile) return false;
        name = *profile;
        return true;
    }
    // These three fail without touching their argument, which lets the discovery test see that the
    // caller's values survive.
    bool listMailClients(std::vector<std::string>&) override { return false; }
    bool readDefaultMailClient(std::string&) override { return false; }
    bool writeDefaultMailClient(const std::string&) override { return false; }
    bool loadLibrary() override {
        ++loads;
        return libraryThere;
    }
    void lookup(const std::string& name, MapiFunctionTable& t) override {
        lookups.push_back(name);
        // The table entry stays empty for a missing function, though the lookup is already
        // recorded; the loader then answers 1 in its place.
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) return;
        if (name == "MAPILogon")
            t.logon = [this](MapiWindow, const std::string&, const std::string&, uint32_t flags,
                             uint32_t, MapiSession& s) {
                calls.push_back({"MAPILogon", flags, 0, {}});
                // A session is given only on success; 77 is a value the tests can recognise in the
                // later send and logoff.
                if (logonResult == 0) s = 77;
                return logonResult;
            };
        if (name == "MAPILogoff")
            t.logoff = [this](MapiSession s, MapiWindow, uint32_t flags, uint32_t) {
                calls.push_back({"MAPILogoff", flags, s, {}});
                return MapiResult(0);
            };
        if (name == "MAPISendMail")
            t.sendMail = [this](MapiSession s, MapiWindow, const MapiMessage& m, uint32_t flags,
                                uint32_t) {
                calls.push_back({"MAPISendMail", flags, s, m});
                return sendResult;
            };
        // Its calls are not recorded, so functions() does not show them.
        if (name == "MAPIResolveName")
            t.resolveName = [](MapiSession, MapiWindow, const std::string&, uint32_t, uint32_t,
                               MapiRecipDesc&) { return MapiResult(0); };
    }

    std::vector<std::string> functions() const {
        std::vector<std::string> f;
        for (auto& c : calls) f.push_back(c.function);
        return f;
    }
};

class MailTest : public ::testing::Test {
  protected:
    RecordingBackend backend;
    // Works on backend, so it is declared after it and destroyed before it.
    TMapiLoader loader{backend};
    zeltest::ScriptedUiServices ui;

    void send(const std::string& path = "/tmp/zelA1", const std::string& name = "Prod.reg") {
        sendMapiMail(loader, path, name, "ZEL QMV 3.1.0 Session (Prod.reg)", "Open the attached");
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (auto& m : ui.messages) t.push_back(m.text);
        return t;
    }
};

}  // namespace

// 27 is already beyond the table and gets the general text; mapiErrorMessage still shows the
// number, as with 1000.
TEST(MapiResultText, TableAndBeyond) {
    EXPECT_EQ(mapiResultText(0), "Success");
    EXPECT_EQ(mapiResultText(12), "Attachement open error");
    EXPECT_EQ(mapiResultText(26), "not supported");
    EXPECT_EQ(mapiResultText(27), "Unknown MAPI error");
    EXPECT_EQ(mapiErrorMessage(21), "MAPI Error 21: Ambiguos recipient");
    EXPECT_EQ(mapiErrorMessage(1000), "MAPI Error 1000: Unknown MAPI error");
}

// The session the logon gave must reach both the send and the logoff, or the mail would not go out
// in it and it would not be the one closed.
TEST_F(MailTest, WithProfileLogsOnSendsWithDialogFlagAndLogsOff) {
    send();
    ASSERT_EQ(backend.functions(),
              (std::vector<std::string>{"MAPILogon", "MAPISendMail", "MAPILogoff"}));
    EXPECT_EQ(backend.calls[0].flags, mapiLogonUi);
    EXPECT_EQ(backend.calls[1].flags, 8u);
    EXPECT_EQ(backend.calls[1].session, 77u);
    EXPECT_EQ(backend.calls[2].session, 77u);
    const MapiMessage& m = backend.calls[1].message;
    EXPECT_EQ(m.subject, "ZEL QMV 3.1.0 Session (Prod.reg)");
    EXPECT_EQ(m.noteText, "Open the attached");
    EXPECT_TRUE(m.recipients.empty());
    ASSERT_EQ(m.files.size(), 1u);
    EXPECT_EQ(m.files[0].pathName, "/tmp/zelA1");
    EXPECT_EQ(m.files[0].fileName, "Prod.reg");
    EXPECT_EQ(m.files[0].position, 0xFFFFFFFFu);
    EXPECT_TRUE(ui.messages.empty());
}

// With no profile nothing is logged on, so the send passes session 0 and its flags add 1 and 2 to
// the 8 of the profile case (8 + 2 + 1 = 11). No session was opened, so none is closed.
TEST_F(MailTest, NoProfileSendsWithFlags11AndNoLogoff) {
    backend.profile.reset();
    send();
    ASSERT_EQ(backend.functions(), (std::vector<std::string>{"MAPISendMail"}));
    EXPECT_EQ(backend.calls[0].flags, 11u);
    EXPECT_EQ(backend.calls[0].session, 0u);
}

// A result of 1 from the logon is shown as an error, while the same result from the send is
// silent. The send then takes the flags of the case without a profile, and no logoff follows.
TEST_F(MailTest, CancelledLogonIsShownAndSendingGoesOnWithoutSession) {
    backend.logonResult = 1;
    send();
    EXPECT_EQ(texts(), (std::vector<std::string>{"MAPI Error 1: Aborted by user"}));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::ok);
    ASSERT_EQ(backend.functions(), (std::vector<std::string>{"MAPILogon", "MAPISendMail"}));
    EXPECT_EQ(backend.calls[1].flags, 11u);
}

TEST_F(MailTest, SendResultsShownExceptSuccessAndCancel) {
    struct Case {
        MapiResult result;
        std::vector<std::string> shown;
    };
    for (const Case& c :
         {Case{0, {}}, Case{1, {}}, Case{11, {"MAPI Error 11: Attachment not found"}},
          Case{40, {"MAPI Error 40: Unknown MAPI error"}}}) {
        // ui keeps its messages across rounds, so an earlier round's text would otherwise count
        // for the next one.
        ui.messages.clear();
        backend.sendResult = c.result;
        send();
        EXPECT_EQ(texts(), c.shown) << c.result;
    }
}

// An empty path with a name of blanks makes no attachment, but the mail still goes out between its
// logon and logoff.
TEST_F(MailTest, BlankAttachmentSendsNoFile) {
    send("", "   ");
    ASSERT_EQ(backend.calls.size(), 3u);
    EXPECT_TRUE(backend.calls[1].message.files.empty());
    // Emptied so that index 1 is the second mail's MAPISendMail.
    backend.calls.clear();
    send("", "Prod.reg");  // a name alone still makes an attachment
    EXPECT_EQ(backend.calls[1].message.files.size(), 1u);
}

TEST_F(MailTest, LoaderLoadsOnceLooksUpEachFunctionOnce) {
    send();
    send();
    // Two mails need one load and three lookups, in order of first use; MAPIResolveName is not
    // looked up because nothing called it.
    EXPECT_EQ(backend.loads, 1);
    EXPECT_EQ(backend.lookups,
              (std::vector<std::string>{"MAPILogon", "MAPISendMail", "MAPILogoff"}));
}

// A function that cannot be had answers 1, the code of a cancelled send, which sendMapiMail does
// not show. The session that was opened is still logged off.
TEST_F(MailTest, MissingFunctionOrLibraryAnswersOneSilently) {
    backend.missing = {"MAPISendMail"};
    send();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(backend.functions(), (std::vector<std::string>{"MAPILogon", "MAPILogoff"}));

    RecordingBackend absent;
    absent.installed = false;
    // With a profile there would be a logon, and its answer 1 would be shown as "Aborted by user",
    // failing the check for no messages.
    absent.profile.reset();  // no messaging profile either, as on a machine without MAPI
    TMapiLoader noMapi(absent);
    sendMapiMail(noMapi, "/tmp/x", "x.reg", "s", "b");
    EXPECT_EQ(absent.loads, 0);  // never loaded when MAPI is not installed
    EXPECT_TRUE(absent.calls.empty());
    EXPECT_TRUE(ui.messages.empty());
    MapiRecipDesc r;
    EXPECT_EQ(noMapi.MAPIResolveName(0, 0, "a", 0, 0, r), 1u);
}

TEST_F(MailTest, DiscoveryLeavesListAndNameWhenUnreadable) {
    setMapiBackend(&backend);
    std::vector<std::string> list{"earlier"};
    listMailClients(list);
    EXPECT_EQ(list, (std::vector<std::string>{"earlier"}));
    std::string name = "kept";
    defaultMailClient(name, false);
    EXPECT_EQ(name, "kept");
    std::string profile;
    EXPECT_TRUE(defaultMapiProfile(profile));
    EXPECT_EQ(profile, "Outlook");
    EXPECT_TRUE(mapiInstalled());
    // The installed pointer is to a member of the fixture, which dies with this test, so it is
    // taken out first.
    setMapiBackend(nullptr);
}

TEST(MailClients, TheClientsAndTheDefaultAreAskedOnlyWithMapiAndAFailedReadGivesEmpty) {
    // A mail system that may scribble on what it is given before it fails.
    struct Backend : RecordingBackend {
        std::optional<std::vector<std::string>> clients;
        std::optional<std::string> defaultClient;
        std::vector<std::string> asked;
        bool mapiInstalled() override {
            asked.push_back("installed");
            return installed;
        }
        bool listMailClients(std::vector<std::string>& list) override {
            asked.push_back("list");
            // Writes to the list even when it then reports failure; "half read" in the result
            // would mean that readMailClients kept it.
            list = clients.value_or(std::vector<std::string>{"half read"});
            return clients.has_value();
        }
        bool readDefaultMailClient(std::string& name) override {
            asked.push_back("default");
            name = defaultClient.value_or("half read");
            return defaultClient.has_value();
        }
    };
    using List = std::vector<std::string>;
    // The third row shows that a failed list does not stop the default from being asked: the
    // clients come back empty, the default is still "Mutt".
    struct Case {
        const char* name;
        bool installed;
        std::optional<List> clients;
        std::optional<std::string> defaultClient;
        List wantClients;
        std::string wantDefault;
        List wantAsked;
    } cases[] = {
        {"no MAPI: nothing more asked", false, List{"Mutt"}, "Mutt", {}, "", {"installed"}},
        {"both read", true, List{"Mutt", "Evolution"}, "Evolution", {"Mutt", "Evolution"},
         "Evolution", {"installed", "list", "default"}},
        {"no list", true, std::nullopt, "Mutt", {}, "Mutt", {"installed", "list", "default"}},
        {"no default", true, List{"Mutt"}, std::nullopt, {"Mutt"}, "",
         {"installed", "list", "default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend backend;
        backend.installed = c.installed;
        backend.clients = c.clients;
        backend.defaultClient = c.defaultClient;
        const TMailClients found = readMailClients(backend);
        EXPECT_EQ(found.installed, c.installed);
        EXPECT_EQ(found.clients, c.wantClients);
        EXPECT_EQ(found.defaultClient, c.wantDefault);
        EXPECT_EQ(backend.asked, c.wantAsked);
    }
}
