// The summary byte for byte, written in the notation of the printed layout: ">" stands for a tab
// and "|" for a line end (CR LF); the text is otherwise literal.
#include "properties/SessionSummary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "store/SessionValues.h"
#include "support/SummaryLayout.h"

using namespace zel;
using zeltest::col;
using zeltest::layout;

namespace {

// These are ready-made texts rather than figures read from the machine, so the memory section can
// be compared byte for byte on any computer.
TMemoryFigures sampleMemory() {
    TMemoryFigures m;
    m.memoryLoad = "57%";
    m.availPhys = "3072 MB";
    m.availPageFile = "1024 MB";
    m.availTotal = "4096 MB";
    m.totalPhys = "8192 MB";
    m.totalPageFile = "2048 MB";
    m.totalTotal = "10240 MB";
    return m;
}

// Builds what the summary needs besides the session record. The product's row comes from
// FindProductTabs and decides which sections appear, while name and version are printed as given,
// so the version need not match a real release.
TSummarySource source(const char* product, const char* version, const char* session) {
    TSummarySource s;
    s.sessionName = session;
    s.applicationName = product;
    s.applicationVersion = version;
    s.product = FindProductTabs(product);
    s.timeZone = "(UTC+01:00) W. Europe Standard Time";
    s.memory = sampleMemory();
    return s;
}

// The base record of the QMV tests. Its email settings are complete, including the SMTP ones, so a
// test can flip a single flag and see which lines that flag removes.
TSessionRecord qmvRecord() {
    TSessionRecord r;
    r.User = "OPER.MANAGER";
    r.PasswordMask = "CVCVCN";
    r.Comment_Remarks = "Main NonStop system, node \\PROD1";
    r.ConfirmOnExit = true;
    r.Server = "$ZGW1";
    r.Host_IP_Addr = "10.20.1.15";
    r.TcpIp_Port = 1024;
    // A track bar position counts in steps of ten seconds, so 18 prints as "180 sec." and the SMTP
    // position 6 below prints as "60 sec."
    r.TimeoutPosition = 18;
    r.AutoLogoff = 30;
    r.MailProvider = "Thunderbird";
    r.EmailEnabled = true;
    r.TransportMapi = false;
    r.SmtpAddr = "mail.example.com";
    r.SmtpPort = 25;
    r.SmtpTimeoutPosition = 6;
    r.EmailName = "ZEL Client Notification";
    r.EmailAddrOrig = "nonstop-ops@example.com";
    r.EmailAddrReply = "ops-replies@example.com";
    // The memory line is derived from this number of entries: 5000 gives "14 MB", and half as
    // many, 2500, gives "7 MB" in a later test.
    r.QmvMemoryPool = 5000;
    r.JobAttachment = TJobAttachment::textPages;
    return r;
}

// The part before the email section, shared by the QMV tests. The raw string keeps the backslash
// of \PROD1 as it is. It stops after the provider line without a blank line, so the text joined to
// it must match what follows directly.
const char* const kQmvHead = R"(Session: Production|
|
>General|
|
>>Application Name = QMV|
>>Version = 3.1.0|
>>User Id = OPER.MANAGER|
>>Mask = CVCVCN|
>>Comment = Main NonStop system, node \PROD1|
>>Confirm On Exit = >>TRUE|
>>Time Zone = (UTC+01:00) W. Europe Standard Time|
|
>TCP/IP|
|
>>Server = $ZGW1|
>>Hosting Address = 10.20.1.15|
>>Port = 1024|
>>Timeout = 180 sec.|
>>Automatic logoff after = 30 minutes of inactivity|
>>E-Mail Provider = Thunderbird|
)";

// The part after the email section. Its first "|" is the blank line that ends that section, so the
// text joined before it must not bring that line along. The two blank lines before Spooler belong
// to the layout.
const char* const kQmvTail = R"(|
>QMV Memory Pool|
|
>>Current Memory = 57%|
|
>>Available Physical Memory = 3072 MB|
>>Available Page File = 1024 MB|
>>Total Available Memory = 4096 MB|
|
>>Total Physical Memory = 8192 MB|
>>Total Page File = 2048 MB|
>>Total Memory = 10240 MB|
|
>>Buffer Size (Event Entries) = 5000|
>>Approximate Memory Allocation = 14 MB|
|
|
>Spooler|
|
>>Email Spooler Jobs Attachments As: Text with Page Breaks|
|
)";

}  // namespace

// With email on and SMTP chosen, the section has both the server block and the user block, and the
// user block includes the reply address.
TEST(SessionSummary, QmvWithSmtpEmail) {
    const std::string expected = layout(std::string(kQmvHead) + R"(>Email Configuration|
|
>>Transport = Simple Mail Transfer Protocol (SMTP)|
|
>>Server Information|
|
>>>SMTP Address = mail.example.com|
>>>Port = 25|
>>>Timeout = 60 sec.|
|
>>User Information|
|
>>>Name = ZEL Client Notification|
>>>Email Address = nonstop-ops@example.com|
>>>Reply Address = ops-replies@example.com|
)" + kQmvTail);
    EXPECT_EQ(buildSummary(qmvRecord(), source("QMV", "3.1.0", "Production")), expected);
}

// Head and tail stay the same in both cases, which shows that the email settings change nothing
// outside their own section. With email off, one heading replaces the section, and two blank lines
// follow it: one written here and one from the start of the tail.
TEST(SessionSummary, QmvWithEmailOffOrMapi) {
    TSessionRecord off = qmvRecord();
    off.EmailEnabled = false;
    EXPECT_EQ(buildSummary(off, source("QMV", "3.1.0", "Production")),
              layout(std::string(kQmvHead) + ">Email Feature Is Disabled|\n|\n" + kQmvTail));

    // The record still holds an SMTP address, port, timeout and reply address. Under MAPI the
    // summary leaves out the whole server block and the reply address, even though the values are
    // there.
    TSessionRecord mapi = qmvRecord();
    mapi.TransportMapi = true;
    EXPECT_EQ(buildSummary(mapi, source("QMV", "3.1.0", "Production")),
              layout(std::string(kQmvHead) + R"(>Email Configuration|
|
>>Transport = Windows Messaging System (MAPI)|
|
>>User Information|
|
>>>Name = ZEL Client Notification|
>>>Email Address = nonstop-ops@example.com|
)" + kQmvTail));
}

namespace {

// The base record of the BASTIONE tests. Confirm is not set here, and the expected text relies on
// its defaults, which have all ten confirmations on.
TSessionRecord bastioneRecord() {
    TSessionRecord r;
    r.User = "SECURITY.ADMIN";
    r.PasswordMask = "CVCVCN";
    r.Comment_Remarks = "Safeguard administration";
    r.ConfirmOnExit = false;
    r.Server = "$SFGW";
    r.Host_IP_Addr = "10.1.0.9";
    r.TcpIp_Port = 3000;
    r.TimeoutPosition = 18;
    r.AutoLogoff = 15;
    r.MailProvider = "";
    r.JobAttachment = TJobAttachment::webPage;
    // The string is a run of two-letter codes without separators. These five codes select all five
    // features, so the second column of the feature table stays empty.
    r.MenuOptions = TMenuOptions::decode("SMPMLSRQBW");
    r.DisableObjectDeletes = true;
    r.Multi_Command = TMultiCommand::Alter;
    r.Multi_ACL = TMultiACL::Repl;
    r.ConfirmMulti = true;
    r.Broadcast_Select = false;
    // The blanks around the owner are there on purpose: the summary must print "255,255" without
    // them.
    r.SubVolOwner = "  255,255 ";
    // The rows test the column widths. The name is padded to 20 characters and the second column
    // to 8, each followed by a space, and the third is padded to 16. The second name has 28
    // characters, so it is printed uncut and pushes the rest of its row to the right.
    r.DefaultACLs = {{"SECURITY.ADMIN", "Grant", "R,W,E,P"},
                     {"SUPER.SUPER-OPERATIONS-GROUP", "Deny", "P"},
                     {"255,255", "Grant", "R,W,E,P,C,O"}};
    return r;
}

// Everything after the feature table (all ten confirmations checked).
std::string bastioneRest() {
    // Both headings go through col(), even the last one on the line, but a row with nothing in the
    // second column ends right after its text.
    return ">>" + col("SELECTED FEATURES") + ">>" + col("UNSELECTED FEATURES") + R"(|
>>-Add|
>>-Alter|
>>-Delete|
>>-Next File|
>>-Release|
>>-Freeze|
>>-Thaw|
>>-Restore|
>>-List|
>>-Submit|
|
>>Deletion|
|
>>[CHECKED] Disable Object Deletion|
>>[UNCHECKED] Disable User Deletion|
>>[UNCHECKED] Enable Complete Deletion from Safeguard|
|
>Broadcast|
|
>>Multiple Object Processing - ALTER existing objects, but do not ADD new objects|
>>Multiple ACL Processing - REPLACE entire entry, deleting existing entries|
|
>>[CHECKED] Prompt for multiple object options|
>>[UNCHECKED] Prompt for Broadcast Systems|
|
>Guardian Default Subvolume Protection Template|
|
>>OWNER ID: 255,255|
|
>Default Subvolume Access Control List|
|
>>SECURITY.ADMIN       Grant    R,W,E,P         |
>>SUPER.SUPER-OPERATIONS-GROUP Deny     P               |
>>255,255              Grant    R,W,E,P,C,O     |
)";
}

// The provider is empty in this record, yet its line stays and keeps the space after the equals
// sign. The feature table is left to the caller because it varies between the tests.
std::string bastioneHead() {
    return R"(Session: Security|
|
>General|
|
>>Application Name = BASTIONE|
>>Version = 2.0.0|
>>User Id = SECURITY.ADMIN|
>>Mask = CVCVCN|
>>Comment = Safeguard administration|
>>Confirm On Exit = >>FALSE|
>>Time Zone = (UTC+01:00) W. Europe Standard Time|
|
>TCP/IP|
|
>>Server = $SFGW|
>>Hosting Address = 10.1.0.9|
>>Port = 3000|
>>Timeout = 180 sec.|
>>Automatic logoff after = 15 minutes of inactivity|
>>E-Mail Provider = |
|
>Spooler|
|
>>Email Spooler Jobs Attachments As: Web Page|
|
|
>Bastione Options|
|
>>Bastione Feature Selection|
|
)";
}

}  // namespace

// With nothing unselected, each feature row holds just its first column, in the product's fixed
// order of features.
TEST(SessionSummary, BastioneWithAllFeatures) {
    const std::string features = ">>" + col("SELECTED FEATURES") + ">>" +
                                 col("UNSELECTED FEATURES") + R"(|
>>-Safeguard Management|
>>-Policy Management|
>>-Logsight (Safeguard Audit)|
>>-RQX (Compliance)|
>>-Bellward|
|
>>Command Confirmations|
|
)";
    EXPECT_EQ(buildSummary(bastioneRecord(), source("BASTIONE", "2.0.0", "Security")),
              layout(bastioneHead() + features + bastioneRest()));
}

TEST(SessionSummary, BastioneWithPolicyManagementAndBellward) {
    TSessionRecord r = bastioneRecord();
    // Two codes give three selected features. Selected and unselected ones fill their columns
    // independently, so Logsight stands beside Safeguard Management simply because each is first
    // in its column, and Bellward, third of the selected, has no neighbour.
    r.MenuOptions = TMenuOptions::decode("PMBW");  // Safeguard Management comes with PM
    const std::string features = ">>" + col("SELECTED FEATURES") + ">>" +
                                 col("UNSELECTED FEATURES") + "|\n>>-" +
                                 col("Safeguard Management") + ">>-Logsight (Safeguard Audit)|\n" +
                                 ">>-" + col("Policy Management") + ">>-RQX (Compliance)|\n" +
                                 R"(>>-Bellward|
|
>>Command Confirmations|
|
)";
    EXPECT_EQ(buildSummary(r, source("BASTIONE", "2.0.0", "Security")),
              layout(bastioneHead() + features + bastioneRest()));
}

// Alter and Thaw move to the first two rows of the second column, beside Add and Delete, and the
// other eight confirmations close up in the first.
TEST(SessionSummary, ConfirmationsLeftOutStandInTheSecondColumn) {
    TSessionRecord r = bastioneRecord();
    r.Confirm.Alter = false;
    r.Confirm.Thaw = false;
    const std::string text = buildSummary(r, source("BASTIONE", "2.0.0", "Security"));
    // Here three tabs separate the columns, while the feature table above uses two. The difference
    // is part of the expected bytes.
    const std::string table = layout(
        ">>" + col("SELECTED FEATURES") + ">>" + col("UNSELECTED FEATURES") + "|>>-" + col("Add") +
        ">>>-Alter|>>-" + col("Delete") + ">>>-Thaw|>>-Next File|>>-Release|>>-Freeze|" +
        ">>-Restore|>>-List|>>-Submit|");
    EXPECT_NE(text.find(table), std::string::npos) << text;
}

TEST(SessionSummary, OnlyTheProductsTabsAppearInTheirOrder) {
    struct Case {
        const char* product;
        std::vector<const char*> sections;
    };
    // The cases below take their pointers from this array. The std::find further down compares
    // pointers, not characters, so a heading typed again as a literal in a case might not be
    // recognised as the same one.
    const char* const all[] = {">General|",
                               ">TCP/IP|",
                               ">Email Configuration|",
                               ">QMV Memory Pool|",
                               ">Spooler|",
                               ">Sound Scheme|",
                               ">Bastione Options|",
                               ">Broadcast|",
                               ">Guardian Default Subvolume Protection Template|"};
    // An unknown product has no sections at all; its summary is the session line alone.
    const Case cases[] = {
        {"QMV", {all[0], all[1], all[2], all[3], all[4]}},
        {"BELLWARD", {all[0], all[1], all[3], all[4], all[5]}},
        {"BASTIONE", {all[0], all[1], all[4], all[6], all[7], all[8]}},
        {"VISTRA", {all[0], all[1], all[4], all[7]}},
        {"SCRIVEL", {all[0], all[1]}},
        {"UNKNOWN", {}},
    };
    // The same record serves every product and has email switched on. BELLWARD must still show no
    // email section, so the product's tabs decide and not the stored values.
    TSessionRecord r = qmvRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const std::string text = buildSummary(r, source(c.product, "1.0", "S"));
        // Each search starts at the previous hit, so a heading that is present but stands too
        // early is not found and the test fails.
        size_t at = 0;
        for (const char* section : c.sections) {
            const size_t found = text.find(layout(section), at);
            ASSERT_NE(found, std::string::npos) << section << " in order in\n" << text;
            at = found;
        }
        // The reverse check: a heading the case does not list must not appear anywhere in the
        // text.
        for (const char* section : all) {
            if (std::find(c.sections.begin(), c.sections.end(), section) == c.sections.end()) {
                EXPECT_EQ(text.find(layout(section)), std::string::npos) << section;
            }
        }
        if (c.sections.empty()) {
            EXPECT_EQ(text, layout("Session: S|"));
        }
    }
}

// Events 1 and 8 are set by hand and the six between them keep their defaults, which print as
// disabled with an empty file. The two blanks before "(enabled)" in the first line are part of the
// layout.
TEST(SessionSummary, SoundSchemeListsTheEightEventsInOrder) {
    TSessionRecord r;
    r.Sounds[0] = {true, "/opt/zel/Sounds/1-01-Horn.wav"};
    r.Sounds[7] = {false, ""};
    const std::string text = buildSummary(r, source("BELLWARD", "2.5.1", "Audit"));
    const std::string expected = layout(R"(>Sound Scheme|
|
>>Console - Information  (enabled) = /opt/zel/Sounds/1-01-Horn.wav|
>>Console - Warning (disabled) = |
>>Console - Critical (disabled) = |
>>E-Mail (disabled) = |
>>EMS - Info (disabled) = |
>>EMS - Critical (disabled) = |
>>Execute (disabled) = |
>>Log To (disabled) = |
)");
    // Without this check a shorter text would make the subtraction below wrap around, and substr
    // would throw instead of reporting a readable failure.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << "the last section";
}

// Out-of-range values are printed as the limited values, not as stored. Position 200 becomes 99
// and prints as 990 seconds; a buffer of 100 becomes 2500, and the memory estimate follows the
// limited number with 7 MB.
TEST(SessionSummary, ValuesShowAsTheDialogsFieldsHoldThem) {
    TSessionRecord r = qmvRecord();
    r.TcpIp_Port = 70000;          // the port field holds 0..32767
    r.AutoLogoff = 3;              // on: at least 5 minutes
    r.QmvMemoryPool = 100;         // the buffer field holds 2500..1048575
    r.SmtpPort = 12345;            // the SMTP port field holds 0..9999
    r.TimeoutPosition = 200;       // the track bar ends at 99
    r.Comment_Remarks = "caf\xC3\xA9 \xE2\x82\xAC \xE2\x9C\x93";  // é, €, and a tick mark
    const std::string text = buildSummary(r, source("QMV", "3.1.0", "Production"));
    for (const char* line : {">>Port = 32767|", ">>Automatic logoff after = 5 minutes of inactivity|",
                             ">>Buffer Size (Event Entries) = 2500|",
                             ">>Approximate Memory Allocation = 7 MB|", ">>>Port = 9999|",
                             ">>Timeout = 990 sec.|"})
        EXPECT_NE(text.find(layout(line)), std::string::npos) << line;
    // The record holds UTF-8 and the summary one byte per character: the two bytes of é become E9,
    // the three of € become 80, and the tick mark becomes a single question mark.
    EXPECT_NE(text.find("Comment = caf\xE9 \x80 ?\r\n"), std::string::npos)
        << "single-byte text; a character the code page lacks becomes ?";

    // Zero means off and is not raised to the minimum of five, unlike the 3 above.
    r.AutoLogoff = 0;
    EXPECT_NE(buildSummary(r, source("QMV", "3.1.0", "Production"))
                  .find("Automatic logoff after = 0 minutes of inactivity"),
              std::string::npos);
}

// Empty values keep their labels and line ends, so no line disappears when a value is missing.
TEST(SessionSummary, EmptyValuesGiveEmptyTexts) {
    TSessionRecord r;
    r.User.clear();
    r.PasswordMask.clear();
    r.Host_IP_Addr.clear();
    TSummarySource s;
    s.product = FindProductTabs("BASTIONE");
    const std::string text = buildSummary(r, s);
    // Nine characters of "Session: " plus CR and LF make the eleven compared here.
    EXPECT_EQ(text.substr(0, 11), "Session: \r\n");
    EXPECT_NE(text.find(layout(">>User Id = |>>Mask = |")), std::string::npos);
    EXPECT_NE(text.find(layout(">>Time Zone = |")), std::string::npos);
    // With no owner and no list entries, the heading of the access list is followed directly by
    // its closing blank line.
    EXPECT_NE(text.find(layout(">>OWNER ID: ||>Default Subvolume Access Control List||")),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// The arguments are whether MAPI is installed, the clients and the default. A match ignores case
// but returns the list's spelling. An unlisted default gives the first client in sorted order, so
// Evolution wins although Thunderbird is passed first. With no clients the default itself is
// returned.
TEST(SessionSummary, ProviderBoxChoosesLikeTheDialog) {
    EXPECT_EQ(ProviderBoxText(false, {"Evolution"}, "Evolution"), "");
    EXPECT_EQ(ProviderBoxText(true, {"Thunderbird", "Evolution"}, "evolution"), "Evolution");
    EXPECT_EQ(ProviderBoxText(true, {"Thunderbird", "Evolution"}, "Mutt"), "Evolution");
    EXPECT_EQ(ProviderBoxText(true, {}, "Mutt"), "Mutt");
    EXPECT_EQ(ProviderBoxText(true, {}, ""), "");
}
