// The address book of the Linux mail backend, driven through its Simple MAPI function table:
// names resolved from "Name <address>" or a bare address, one recipient picked in the recipient
// window (here a recording stand-in), logon and logoff without a profile.
#include <gtest/gtest.h>

#include "platform/mapi/AddressBook.h"
#include "platform/mapi/XdgMailBackend.h"

using namespace zel::mapi;

namespace {

// Fills a new table with the five entries these tests call. The backend is static so that it lives
// on after the table filled from it has been returned.
MapiFunctionTable linuxTable() {
    static zel::platform::XdgMailBackend backend;
    MapiFunctionTable t;
    for (auto name : {"MAPILogon", "MAPILogoff", "MAPIFreeBuffer", "MAPIAddress", "MAPIResolveName"})
        backend.lookup(name, t);
    return t;
}

// Installs a recipient window for the test's lifetime and records what it was asked.
struct PromptScope {
    std::vector<std::string> captions;
    // Empty stands for a cancel. It is read at each call, so a test can change it while the window
    // is installed.
    std::optional<MapiRecipDesc> answer;
    RecipientPrompt previous;
    PromptScope() {
        // The lambda holds this, so the object must not be copied or moved while installed. The
        // destructor puts the previous prompt back, which keeps a pointer to a dead scope from
        // staying behind.
        previous = SetRecipientPrompt([this](const std::string& caption) {
            captions.push_back(caption);
            return answer;
        });
    }
    ~PromptScope() { SetRecipientPrompt(previous); }
};

}  // namespace

TEST(AddressBook, PlausibleAddresses) {
    for (const char* good : {"user@host", "jane.roe@example.com", "a+tag@sub.example.co.uk",
                             "o'neil@example.com", "x@xn--bcher-kva.example", "ops-1@my-host.org"})
        EXPECT_TRUE(IsPlausibleMailAddress(good)) << good;
    // Dots may not lead, trail or double on either side of the @, and a domain may not begin or
    // end with a hyphen or contain an underscore.
    for (const char* bad :
         {"", "Ops Desk", "@host", "user@", "user@@host", "us er@host", "user@ho st", "user@.host",
          "user@host.", "user@-host", "user@host-", ".user@host", "user.@host", "us..er@host",
          "user@host..com", "a<b@host", "a\"b@host", "user@ho_st", "user@host;x"})
        EXPECT_FALSE(IsPlausibleMailAddress(bad)) << bad;
    // 250 letters and "@host" make 255 characters, each of them allowed, so only the length can
    // refuse this one.
    EXPECT_FALSE(IsPlausibleMailAddress(std::string(250, 'a') + "@host"));
}

TEST(AddressBook, ResolveNameGivesNameAndAddressOrUnknownRecipient) {
    const MapiFunctionTable t = linuxTable();
    // Result 0 is success and 14 is MAPI's unknown recipient. Quotes and outer spaces are dropped
    // from the name, and an address without a name serves as the name too.
    struct Case {
        const char* text;
        MapiResult result;
        const char* name;
        const char* address;
    } cases[] = {
        {"Jane Roe <jane@example.com>", 0, "Jane Roe", "jane@example.com"},
        {"  \"Roe, Jane\"  < jane@example.com >  ", 0, "Roe, Jane", "jane@example.com"},
        {"jane@example.com", 0, "jane@example.com", "jane@example.com"},
        {"<jane@example.com>", 0, "jane@example.com", "jane@example.com"},
        {"ZEL Client Notification", 14, "kept", "kept@example.com"},
        {"", 14, "kept", "kept@example.com"},
        {"Jane <not an address>", 14, "kept", "kept@example.com"},
        {"Jane <jane@example.com", 14, "kept", "kept@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand so that the rows with result 14 can show that a failed lookup leaves
        // name and address untouched.
        MapiRecipDesc r{0, 0, "kept", "kept@example.com"};
        EXPECT_EQ(t.resolveName(0, 0, c.text, 0, 0, r), c.result);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.address, c.address);
        if (c.result == 0) {
            // Class 1 is MAPI_TO; the descriptor went in with 0, so the call itself set it.
            EXPECT_EQ(r.recipClass, 1u);
        }
    }
}

TEST(AddressBook, AddressAsksTheRecipientWindowForOneRecipient) {
    const MapiFunctionTable t = linuxTable();
    std::vector<MapiRecipDesc> picked;
    // No window installed: nothing can be picked, which counts as a cancel.
    EXPECT_EQ(t.address(0, 0, "", 1, "", {}, 11, 0, picked), 1u);
    EXPECT_TRUE(picked.empty());

    PromptScope window;
    EXPECT_EQ(t.address(0, 0, "Sender", 1, "", {}, 11, 0, picked), 1u);  // cancelled
    EXPECT_TRUE(picked.empty());
    window.answer = MapiRecipDesc{0, 0, "Jane Roe", "jane@example.com"};
    EXPECT_EQ(t.address(0, 0, "", 1, "", {}, 11, 0, picked), 0u);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].name, "Jane Roe");
    EXPECT_EQ(picked[0].address, "jane@example.com");
    // The window's answer had class 0, and the call made it a To recipient.
    EXPECT_EQ(picked[0].recipClass, 1u);
    // The call made before the window was installed left no entry, while the cancelled one did. An
    // empty caption is passed on as it is.
    EXPECT_EQ(window.captions, (std::vector<std::string>{"Sender", ""}));
    EXPECT_EQ(t.freeBuffer(&picked), 0u);
}

TEST(AddressBook, LogonAndLogoffSucceedWithoutAProfile) {
    const MapiFunctionTable t = linuxTable();
    MapiSession session = 0;
    EXPECT_EQ(t.logon(0, "", "", mapiNewSession, 0, session), 0u);
    // The handle started at 0, so a nonzero value shows that logon filled it in.
    EXPECT_NE(session, 0u);
    EXPECT_EQ(t.logoff(session, 0, 0, 0), 0u);
}
