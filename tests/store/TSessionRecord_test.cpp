/*
 * Covers the record behind a session's property pages: converting stored values to what the
 * controls show, reading a session into a TSessionRecord, and writing it back. The fixture creates
 * a session with defaults; tests then alter stored values directly, call read() and write(), and
 * compare either single values or a dump of the whole session key. Two outcomes of a write that
 * does not finish are told apart: a refused mail client keeps the steps already done, while an
 * exception rolls everything back. The set of tabs passed in decides which values are touched at
 * all. The product table that supplies those sets is tested at the end.
 */
#include "store/TSessionRecord.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <tuple>

#include "properties/ProductTabs.h"
#include "store/PasswordScrambler.h"
#include "store/RegistryRoutines.h"
#include "store/SessionValues.h"
#include "store/StoreFixture.h"

using namespace zel;

namespace {

const std::string kSessions = "\\Software\\Veltrane Systems Inc.\\BASTIONE\\3.1.0\\Sessions";
const std::string kSession = kSessions + "\\S1";

// Every value of a key and its subkeys, for "exactly as before" comparisons.
using Dump = std::vector<std::tuple<std::string, std::string, uint32_t, std::vector<uint8_t>>>;
// Appends a key's own values first, then descends into each subkey. The path is part of every
// entry, so equal value names in different keys stay distinct, and type and raw data are compared
// as well as the text.
void dumpKey(const reg::RegKey& key, Dump& out) {
    for (const auto& v : key.values()) out.emplace_back(key.path(), v.name, v.type, v.data);
    for (const auto& name : key.subkeyNames())
        if (auto sub = key.openSubkey(name)) dumpKey(*sub, out);
}

// Holds two TIni objects on one hive, both opened at the "Sessions" key. readSession refuses a
// pair that lies on different hives, so they must share it. Calls through read() and write() use
// the session S1.
class SessionRecordTest : public zeltest::StoreTest {
  protected:
    TIni ini{hive};
    TIni settings{hive};

    // The keys must be open before InitSessionDefaults, which creates S1 relative to the open key.
    // ASSERT is used because no test makes sense without that session.
    void SetUp() override {
        ASSERT_TRUE(ini.OpenKey(kSessions, true));
        ASSERT_TRUE(settings.OpenKey(kSessions, true));
        ini.SetLazyWrite(false);
        settings.SetLazyWrite(false);
        ASSERT_TRUE(InitSessionDefaults(ini, "S1"));
    }

    // Uses create rather than open, so calling it brings the session key into being if it is gone.
    // Code that needs to know whether the key exists must ask the hive instead.
    reg::RegKey session() { return reg::RegKey::create(hive, kSession); }
    void set(std::string_view name, std::string_view text) { session().setString(name, text); }
    // An absent value gives a marker text, so a comparison fails with a readable message instead
    // of dereferencing an empty optional.
    std::string get(std::string_view name) {
        auto v = session().value(name);
        return v ? v->text() : std::string("<missing>");
    }
    // The marker number covers both an absent value and one that is not a DWORD; no test expects
    // it as a real value.
    uint32_t getDword(std::string_view name) {
        auto v = session().value(name);
        return v && v->dword() ? *v->dword() : 0xDEADBEEF;
    }
    Dump dump() {
        Dump d;
        dumpKey(session(), d);
        return d;
    }

    // By default all tabs are shown and MAPI counts as installed. The program folder is a fixed
    // text, so the expected sound paths do not depend on the machine.
    TSessionRecord read(TSessionTabs tabs = TSessionTabs::all(), bool mapi = true) {
        TReadOptions o;
        o.tabs = tabs;
        o.mapiInstalled = mapi;
        o.programFolder = "/opt/zel/";
        return readSession(ini, settings, "S1", o);
    }
    // The empty changer suits tests that leave MailProvider equal to MailProviderAtOpen, since the
    // changer is then not called.
    TWriteResult write(const TSessionRecord& r, TSessionTabs tabs = TSessionTabs::all(),
                       const TMailClientChanger& changer = {}) {
        return writeSession(ini, settings, "S1", r, tabs, changer);
    }
};

// ---- Conversions ----

TEST(SessionRecordConversions, TimeoutPositions) {
    struct Case {
        int64_t ms;
        int position;  // TimeoutToPosition
        int gate;      // held in the gateway track bar's range 6..99
        int smtp;      // held in the SMTP track bar's range 1..99
    };
    // A position is the milliseconds divided by 10000, rounded to the nearest whole number with
    // ties going to the even one, then held in the range. So 975000 is 97.5 and 985000 is 98.5,
    // and both give 98. 5000 is 0.5, rounds to 0 and is raised to 1, or to 6 for the gateway.
    const Case cases[] = {
        {1800000, 99, 99, 99},  // a new session's 30 minutes
        {990000, 99, 99, 99},  {990001, 99, 99, 99}, {5000, 1, 6, 1},
        {9999, 1, 6, 1},       {0, 1, 6, 1},         {-20000, 1, 6, 1},
        {10000, 1, 6, 1},      {14999, 1, 6, 1},     {15000, 2, 6, 2},  // 1.5: the even neighbour 2
        {25000, 2, 6, 2},                                               // 2.5: the even neighbour 2
        {35000, 4, 6, 4},                                               // 3.5: the even neighbour 4
        {25001, 3, 6, 3},      {65000, 6, 6, 6},     {75000, 8, 8, 8},
        {180000, 18, 18, 18},  {985000, 98, 98, 98}, {975000, 98, 98, 98},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeoutToPosition(c.ms), c.position) << c.ms;
        EXPECT_EQ(TimeoutToPosition(c.ms, kGateTimeoutMinPosition, kGateTimeoutMaxPosition), c.gate)
            << c.ms;
        EXPECT_EQ(TimeoutToPosition(c.ms, kSmtpTimeoutMinPosition, kSmtpTimeoutMaxPosition), c.smtp)
            << c.ms;
    }
    // The way back is a plain multiplication by 10000. Times that were rounded or held in the
    // range therefore do not return to their old value: 1800000 becomes position 99 and then
    // 990000.
    EXPECT_EQ(PositionToTimeout(6), 60000u);
    EXPECT_EQ(PositionToTimeout(99), 990000u);
    EXPECT_EQ(TimeoutLabel(18), "180 sec.");
    EXPECT_EQ(TimeoutLabel(6), "60 sec.");
}

TEST(SessionRecordConversions, JobAttachment) {
    // The match is exact, including case, dot and blanks. Everything else becomes textPages, so an
    // unknown text that is read and written back turns into ".DOC".
    EXPECT_EQ(JobAttachmentFromText(".TXT"), TJobAttachment::textOnly);
    EXPECT_EQ(JobAttachmentFromText(".HTM"), TJobAttachment::webPage);
    for (const char* other : {".txt", ".htm", ".DOC", "", " .TXT", "TXT"})
        EXPECT_EQ(JobAttachmentFromText(other), TJobAttachment::textPages) << other;
    EXPECT_EQ(JobAttachmentText(TJobAttachment::textOnly), ".TXT");
    EXPECT_EQ(JobAttachmentText(TJobAttachment::webPage), ".HTM");
    EXPECT_EQ(JobAttachmentText(TJobAttachment::textPages), ".DOC");
}

TEST(SessionRecordConversions, MenuOptions) {
    struct Case {
        const char* stored;
        TMenuOptions boxes;
        const char* written;
    };
    // The first flag of the boxes stands for all five codes together and is set only when each is
    // present. Decoding finds codes anywhere in the text, while encoding uses one fixed order and
    // drops unknown characters: "xxLSyy" is written as "LS".
    const Case cases[] = {
        {"SMPMLSRQBW", {true, true, true, true, true, true}, "SMPMLSRQBW"},
        {"BWRQLSPMSM", {true, true, true, true, true, true}, "SMPMLSRQBW"},  // any order: All
        {"PM", {false, true, true, false, false, false}, "SMPM"},            // PM brings SM with it
        {"", {}, ""},
        {"xxLSyy", {false, false, false, true, false, false}, "LS"},
        {"sm", {}, ""},  // codes are upper case
        {"RQBW", {false, false, false, false, true, true}, "RQBW"},
    };
    for (const Case& c : cases) {
        TMenuOptions m = TMenuOptions::decode(c.stored);
        EXPECT_EQ(m, c.boxes) << c.stored;
        EXPECT_EQ(m.encode(), c.written) << c.stored;
    }
}

TEST(SessionRecordConversions, PolicyOpenModeAndAclData) {
    EXPECT_EQ(PolicyOpenModeFromNumber(1), TPolicyOpenMode::alwaysOpenThis);
    EXPECT_EQ(PolicyOpenModeFromNumber(2), TPolicyOpenMode::openLast);
    // Numbers other than 1 and 2 all mean never, including 3, which is the number stored for it.
    for (int n : {3, 0, -1, 4, 99}) EXPECT_EQ(PolicyOpenModeFromNumber(n), TPolicyOpenMode::never);

    // The text is split at the first dash only, so further dashes stay in the last part. Without a
    // dash the whole text is the last part and the middle one is empty.
    EXPECT_EQ(TAclEntry::fromStored("8,1", "Grant-R,W"), (TAclEntry{"8,1", "Grant", "R,W"}));
    EXPECT_EQ(TAclEntry::fromStored("8,1", "R,W"), (TAclEntry{"8,1", "", "R,W"}));
    EXPECT_EQ(TAclEntry::fromStored("8,1", "Deny-R-W"), (TAclEntry{"8,1", "Deny", "R-W"}));
    EXPECT_EQ(TAclEntry::fromStored("8,1", ""), (TAclEntry{"8,1", "", ""}));
    EXPECT_EQ((TAclEntry{"8,1", "Grant", "R"}).storedData(), "Grant-R");
}

// ---- Reading and writing ----

TEST_F(SessionRecordTest, NewSessionReadsItsDefaults) {
    TSessionRecord r = read();
    EXPECT_EQ(r.TimeoutPosition, 99);  // 1800000
    EXPECT_EQ(r.TcpIp_Port, 1024u);
    EXPECT_EQ(r.Host_IP_Addr, "0.0.0.0");
    EXPECT_EQ(r.PasswordMask, "CVCVCN");
    EXPECT_EQ(r.SmtpTimeoutPosition, 18);
    EXPECT_EQ(r.Collector, "$S");
    EXPECT_TRUE(r.TransportMapi);  // missing "Transport" is "MAPI"
    EXPECT_TRUE(r.MenuOptions.all);
    EXPECT_EQ(r.AutoLogoff, 30);
    // The program folder from the read options is put in front of the default sound file.
    EXPECT_EQ(r.Sounds[0].file, "/opt/zel/Sounds/1-01-Horn.wav");
    EXPECT_EQ(r.Sounds[7].file, "/opt/zel/Sounds/0-02-Bang.wav");
    EXPECT_EQ(r.PolicyOpenMode, TPolicyOpenMode::never);

    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(getDword("Timeout"), 990000u);  // OK stores position 99
    // This timeout is stored as decimal text, whereas the gateway's "Timeout" is a DWORD. Position
    // 18 times 10000 gives 180000.
    EXPECT_EQ(get("SmtpTimeout"), "180000");
}

TEST_F(SessionRecordTest, GatewayTimeoutBelowTheTrackBarIsRaisedToItsMinimum) {
    session().setDword("Timeout", 5000);
    TSessionRecord r = read();
    EXPECT_EQ(r.TimeoutPosition, 6);
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(getDword("Timeout"), 60000u);
    // 15000, 25000 and 35000 round to 2, 2 and 4 and are all raised to 6. 155000 is 15.5 and lies
    // above the minimum, so its rounding to the even 16 becomes visible.
    for (auto [ms, pos] : {std::pair{15000u, 6}, {25000u, 6}, {35000u, 6}, {155000u, 16}}) {
        session().setDword("Timeout", ms);
        EXPECT_EQ(read().TimeoutPosition, pos) << ms;
    }
    set("SmtpTimeout", "35000");
    // The SMTP range starts at 1, so the rounded value shows here where the gateway would give 6.
    EXPECT_EQ(read().SmtpTimeoutPosition, 4);
    set("SmtpTimeout", "25000");
    EXPECT_EQ(read().SmtpTimeoutPosition, 2);
}

TEST_F(SessionRecordTest, TransportIsMapiOnlyWhenExactlyMapiAndInstalled) {
    // Another case or a trailing blank is enough to lose the match. The last row has the right
    // text but no MAPI installed, so the stored text alone does not decide.
    struct Case {
        const char* stored;
        bool mapi;
        bool expected;
    } cases[] = {{"MAPI", true, true},
                 {"mapi", true, false},
                 {"SMTP", true, false},
                 {"MAPI ", true, false},
                 {"MAPI", false, false}};
    for (const Case& c : cases) {
        set("Transport", c.stored);
        EXPECT_EQ(read(TSessionTabs::all(), c.mapi).TransportMapi, c.expected) << c.stored;
    }
    // Without MAPI "Transport" is not read at all: a wrong type there does not matter.
    session().setDword("Transport", 1);
    EXPECT_NO_THROW(read(TSessionTabs::all(), false));
}

TEST_F(SessionRecordTest, PasswordNotStoredShowsEmptyAndIsReplacedByTheEmptyForm) {
    // A properly scrambled password is planted, so the empty result must come from the
    // "PasswordStored" flag and not from text that cannot be unscrambled.
    std::string stored = "secret";
    ScramblePassword(stored);
    set("Password", stored);
    set("PasswordStored", "0");
    TSessionRecord r = read();
    EXPECT_FALSE(r.PasswordStored);
    EXPECT_EQ(r.Password, "");

    ASSERT_TRUE(write(r).ok());
    std::string now = get("Password");
    // The empty password is scrambled too and takes 24 characters, the same as the eight-character
    // password in the next test. The stored length does not tell whether there is a password.
    EXPECT_EQ(now.size(), 24u);
    EXPECT_NE(now, stored);
    UnscramblePassword(now);
    EXPECT_EQ(now, "");

    // A password in the record is not stored while "Store Password" is off.
    r.Password = "leak";
    ASSERT_TRUE(write(r).ok());
    now = get("Password");
    UnscramblePassword(now);
    EXPECT_EQ(now, "");
}

TEST_F(SessionRecordTest, StoredPasswordRoundTripsScrambled) {
    TSessionRecord r = read();
    r.PasswordStored = true;
    r.Password = "abc12345";
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("PasswordStored"), "1");
    EXPECT_NE(get("Password"), "abc12345");
    EXPECT_EQ(get("Password").size(), 24u);
    EXPECT_EQ(read().Password, "abc12345");
}

TEST_F(SessionRecordTest, PasswordThatCannotBeStoredIsRefusedAndNothingWritten) {
    settings.ConfirmAppOnExit = true;
    // The first password has nine characters, one more than the longest one stored in these tests.
    // The second is only seven bytes long and is refused for its non-ASCII letter, written here as
    // two UTF-8 bytes.
    for (const char* bad : {"123456789", "p\xC3\xA4sswd"}) {
        const Dump before = dump();
        TSessionRecord r = read();
        r.PasswordStored = true;
        r.Password = bad;
        // These changes would show in the dump or in the settings object if the password were
        // checked only after the first values had been written.
        r.Server = "CHANGED";
        r.ConfirmOnExit = false;
        TWriteResult result = write(r);
        EXPECT_EQ(result.status, TWriteResult::Status::passwordRefused) << bad;
        // The message is the one CheckStorablePassword gives. The fallback "?" makes the
        // comparison fail if that function accepts the password.
        EXPECT_EQ(result.message, CheckStorablePassword(bad).value_or("?"));
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(dump(), before) << bad;
        EXPECT_TRUE(settings.ConfirmAppOnExit);
    }
}

TEST_F(SessionRecordTest, CommentIsCutTo128AndStoredCutAndTrimmed) {
    set("Comment_Remarks", std::string(200, 'c'));
    TSessionRecord r = read();
    // Reading already cuts the text, so an unchanged record shortens the stored comment when it is
    // written.
    EXPECT_EQ(r.Comment_Remarks, std::string(128, 'c'));
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("Comment_Remarks"), std::string(128, 'c'));

    r.Comment_Remarks = "  note  ";
    r.User = "  SUPER.OP  ";
    r.Server = "$ZGW  ";
    r.Collector = " $S1 ";
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("Comment_Remarks"), "note");
    // The user name loses only its trailing blanks. Its leading ones are kept, unlike those of the
    // comment and the collector.
    EXPECT_EQ(get("User"), "  SUPER.OP");
    EXPECT_EQ(get("Server"), "$ZGW");
    EXPECT_EQ(get("Collector"), "$S1");
}

TEST_F(SessionRecordTest, NeverOpenPolicyLeavesTheStoredPolicy) {
    set("PolicyOpenMode", "1");
    set("AlwaysOpenThisPolicy", "$DATA.POL.P1");
    TSessionRecord r = read();
    EXPECT_EQ(r.PolicyOpenMode, TPolicyOpenMode::alwaysOpenThis);
    EXPECT_EQ(r.AlwaysOpenThisPolicy, "$DATA.POL.P1");

    // In mode never only the mode itself is written. The policy name in the record is dropped and
    // the stored one stays, ready for a later return to mode 1.
    r.PolicyOpenMode = TPolicyOpenMode::never;
    r.AlwaysOpenThisPolicy = "ignored";
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("PolicyOpenMode"), "3");
    EXPECT_EQ(get("AlwaysOpenThisPolicy"), "$DATA.POL.P1");

    // Read only in mode 1.
    EXPECT_EQ(read().AlwaysOpenThisPolicy, "");
    set("PolicyOpenMode", "2");
    EXPECT_EQ(read().PolicyOpenMode, TPolicyOpenMode::openLast);
    set("PolicyOpenMode", "7");
    // An unknown number reads as never, so writing this record would store 3 in its place.
    EXPECT_EQ(read().PolicyOpenMode, TPolicyOpenMode::never);

    r = read();
    r.PolicyOpenMode = TPolicyOpenMode::alwaysOpenThis;
    r.AlwaysOpenThisPolicy = "  $DATA.POL.P2 ";
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("PolicyOpenMode"), "1");
    EXPECT_EQ(get("AlwaysOpenThisPolicy"), "$DATA.POL.P2");
}

TEST_F(SessionRecordTest, DefaultAclsSplitAtTheFirstDash) {
    auto acls = reg::RegKey::create(hive, kSession + "\\DefaultACLs");
    acls.setString("8,1", "R,W");
    acls.setString("newgroup,255", "Deny-R-W");
    TSessionRecord r = read();
    ASSERT_EQ(r.DefaultACLs.size(), 2u);
    EXPECT_EQ(r.DefaultACLs[0], (TAclEntry{"8,1", "", "R,W"}));
    EXPECT_EQ(r.DefaultACLs[1], (TAclEntry{"newgroup,255", "Deny", "R-W"}));

    r.DefaultACLs.push_back({"9,9", "Grant", "E"});
    ASSERT_TRUE(write(r).ok());
    // An entry read without a dash gains a leading one when written: "R,W" becomes "-R,W". It
    // still reads the same, because splitting at that dash leaves the middle part empty.
    EXPECT_EQ(reg::RegKey::open(hive, kSession + "\\DefaultACLs")->value("8,1")->text(), "-R,W");
    EXPECT_EQ(read().DefaultACLs.size(), 3u);

    // An empty list removes the subkey itself rather than leaving an empty key behind.
    r.DefaultACLs.clear();
    ASSERT_TRUE(write(r).ok());
    EXPECT_FALSE(hive->keyExists(kSession + "\\DefaultACLs"));
}

TEST_F(SessionRecordTest, AutomaticLogoffMinutes) {
    const TSessionTabs bastione = ProductSessionTabs("BASTIONE");
    // Zero stays zero, but 3 is raised to 5. Negative numbers become 0 and large ones are held at
    // 9999. The adjusted number is what the write stores, so opening and confirming a session
    // changes such a value.
    for (auto [stored, shown] :
         {std::pair{"3", 5}, {"0", 0}, {"45", 45}, {"-4", 0}, {"20000", 9999}}) {
        set("AutoLogoff", stored);
        TSessionRecord r = read(bastione);
        EXPECT_EQ(r.AutoLogoff, shown) << stored;
        ASSERT_TRUE(write(r, bastione).ok());
        EXPECT_EQ(get("AutoLogoff"), std::to_string(shown)) << stored;
    }
}

TEST_F(SessionRecordTest, EveryValueRoundTrips) {
    // The values lie within their ranges and carry no outer blanks, so no clamping, trimming or
    // cutting hides a field that fails to return.
    TSessionRecord r = read();
    r.Comment_Remarks = "Production";
    r.User = "SUPER.OP";
    r.PasswordStored = true;
    r.Password = "pw";
    r.PasswordMask = "CVC";
    r.Server = "$ZGW";
    r.IPv6Mode = true;
    r.Host_IP_Addr = "fe80::1";
    r.TcpIp_Port = 2048;
    r.TimeoutPosition = 12;
    r.EmailEnabled = true;
    r.TransportMapi = false;
    r.EmailName = "Ops";
    r.EmailAddrOrig = "ops@example.com";
    r.EmailAddrReply = "reply@example.com";
    r.SmtpAddr = "smtp.example.com";
    r.SmtpPort = 587;
    r.SmtpTimeoutPosition = 3;
    r.QmvMemoryPool = 9000;
    r.ShowGroup = r.ShowAll = r.GridLines_RS = r.OutputOnHold = true;
    r.JobAttachment = TJobAttachment::webPage;
    r.Collector = "$S2";
    for (auto& s : r.Sounds) s = {true, "/tmp/x.wav"};
    // These codes are already in the order in which they are encoded, so the stored text below
    // equals this one.
    r.MenuOptions = TMenuOptions::decode("LSBW");
    r.Confirm.Alter = r.Confirm.Continue = false;
    r.DisableUserDeletes = r.DisableObjectDeletes = r.CompleteDelete = true;
    r.PolicyOpenMode = TPolicyOpenMode::alwaysOpenThis;
    r.AlwaysOpenThisPolicy = "$A.B.C";
    r.SafeguardLookupEntry = false;
    r.Multi_Command = TMultiCommand::Alter;
    r.Multi_ACL = TMultiACL::Repl;
    r.ConfirmMulti = false;
    r.Broadcast_Select = true;
    r.AutoLogoff = 15;
    r.SubVolOwner = "8,1";
    r.DefaultACLs = {{"8,1", "Grant", "R,W"}, {"9,1", "Deny", "E"}};
    ASSERT_TRUE(write(r).ok());
    // Compares the whole record at once. The checks after it pin the stored spelling, which a
    // round trip alone would not catch if reader and writer erred in the same way.
    EXPECT_EQ(read(), r);
    EXPECT_EQ(get("Transport"), "SMTP");
    EXPECT_EQ(get("JobAttachment"), ".HTM");
    EXPECT_EQ(get("MenuOptions"), "LSBW");
    // Two forms of stored boolean occur side by side: digits for the confirmations and words such
    // as "TRUE" for the delete options.
    EXPECT_EQ(get("CONFIRM_CONTINUE"), "0");
    EXPECT_EQ(get("DisableUserDeletes"), "TRUE");
    EXPECT_EQ(get("Multi_Command"), "ALTER");
    // The test sets neither of these in the record, yet the write has to leave them with these
    // numbers.
    EXPECT_EQ(getDword("TraceLevel"), 0u);
    EXPECT_EQ(getDword("Max_Msg"), 16384u);
}

TEST_F(SessionRecordTest, TimeZoneDecidesTziOffsetAndTimeBase) {
    TTimeZoneInformation berlin;
    // The bias is what must be added to local time to reach UTC, so the stored offset has the
    // opposite sign: -60 becomes 60. The daylight bias is not added to it.
    berlin.Bias = -60;
    berlin.DaylightBias = -60;
    berlin.setStandardName("W. Europe Standard Time");
    TSessionRecord r = read();
    r.TimeZone = berlin;
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(session().value("TZI")->data, berlin.toBytes());
    EXPECT_EQ(get("GMTOffset"), "60");
    EXPECT_EQ(get("TimeBase"), "LCT");

    r.TimeZone = TTimeZoneInformation{};  // UTC without daylight time
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(get("GMTOffset"), "0");
    EXPECT_EQ(get("TimeBase"), "GMT");
    // Without a time zone the value is still written, as 172 zero bytes. That is the size of the
    // Windows TIME_ZONE_INFORMATION structure: 4 + 64 + 16 + 4 + 64 + 16 + 4.
    r.TimeZone.reset();
    ASSERT_TRUE(write(r).ok());
    EXPECT_EQ(session().value("TZI")->data, std::vector<uint8_t>(172, 0));
}

TEST_F(SessionRecordTest, HiddenTabValuesAreLeftUntouched) {
    // SCRIVEL shows General and TCP / IP only.
    const TSessionTabs scrivel = ProductSessionTabs("SCRIVEL");
    set("EmailName", "keep");
    set("Transport", "mapi");
    set("QmvMemoryPool", "abc");
    set("ShowGroup", "yes");
    set("JobAttachment", ".txt");
    set("Snd CI", "1");
    set("MenuOptions", "PM");
    set("PolicyOpenMode", "9");
    set("Multi_Command", "replace");
    set("AutoLogoff", "3");
    set("SubVolOwner", "8,1");
    // Several of the planted values would be changed by a normal read and write: a log-off of 3
    // would become 5 and ".txt" would become ".DOC". Finding them as planted shows that hidden
    // values are not even normalised.
    reg::RegKey::create(hive, kSession + "\\DefaultACLs").setString("8,1", "R");
    // Names of the values written whatever tabs are shown. A value added to that part of the write
    // must be listed here as well, or the comparison below fails.
    const std::set<std::string> rewritten = {
        "Comment_Remarks", "User",       "Password", "PasswordMask", "PasswordStored", "TZI",
        "GMTOffset",       "TimeBase",   "Server",   "Host_IP_Addr", "TcpIp_Port",     "IPv6Mode",
        "Timeout",         "TraceLevel", "Max_Msg",  "Max_Packet",   "HeartBeat"};
    // Dumps the session without the rewritten values. The filter looks at the value name only, in
    // whichever key it occurs.
    auto others = [&] {
        Dump d = dump(), out;
        for (auto& e : d)
            if (!rewritten.count(std::get<1>(e))) out.push_back(e);
        return out;
    };
    const Dump before = others();

    TReadOptions o;
    o.tabs = scrivel;
    TSessionRecord r = readSession(ini, settings, "S1", o);
    r.Server = "$ZGW";
    // Fields of hidden tabs are changed in the record, so a write that ignored the tab set would
    // be noticed.
    r.EmailName = "changed";
    r.QmvMemoryPool = 1;
    r.Collector = "$X";
    r.MenuOptions = {};
    r.AutoLogoff = 0;
    r.DefaultACLs.clear();
    ASSERT_TRUE(write(r, scrivel).ok());
    EXPECT_EQ(get("Server"), "$ZGW");
    EXPECT_EQ(others(), before);

    // An unlisted product shows no tab: still only the General and TCP / IP values are written.
    EXPECT_TRUE(ProductSessionTabs("NOSUCH").empty());
    ASSERT_TRUE(write(r, ProductSessionTabs("NOSUCH")).ok());
    EXPECT_EQ(others(), before);
}

TEST_F(SessionRecordTest, WrongTypedValueEndsTheRead) {
    // A DWORD where text is expected raises an error even on a shown tab's ordinary field, and the
    // message names the value.
    session().setDword("Server", 7);
    try {
        read();
        FAIL() << "no error";
    } catch (const reg::RegistryError& e) {
        EXPECT_EQ(e.code(), reg::RegError::invalidData);
        EXPECT_NE(std::string(e.what()).find("Server"), std::string::npos) << e.what();
    }
    // Each wrong value is put right before the next is planted, since the read ends at the first
    // one it meets.
    session().setString("Server", "$ZGW");
    session().setBinary("PasswordStored", {1});
    EXPECT_THROW(read(), reg::RegistryError);
    session().setString("PasswordStored", "1");
    // A DWORD stored as text reads as its default (the DWORD reader), not as an error.
    session().setString("TcpIp_Port", "2000");
    EXPECT_EQ(read().TcpIp_Port, 1024u);
    // A Broadcast value of the wrong type matters only where the Broadcast tab is shown.
    session().setDword("Multi_ACL", 1);
    // The first product has no Broadcast tab and the second does, so the same stored value is
    // ignored once and raises an error once.
    EXPECT_NO_THROW(read(ProductSessionTabs("QMV")));
    EXPECT_THROW(read(ProductSessionTabs("VISTRA")), reg::RegistryError);
}

TEST_F(SessionRecordTest, RefusedMailClientStopsTheWriteAfterStepFive) {
    set("EmailName", "old");
    set("QmvMemoryPool", "100");
    set("Collector", "$OLD");
    const TSessionTabs qmv = ProductSessionTabs("QMV");
    TSessionRecord r = read(qmv);
    // The changed fields lie on both sides of the mail client step: server and timeout are written
    // before it, and e-mail name, memory pool and collector after it.
    r.Server = "$NEW";
    r.TimeoutPosition = 10;
    r.EmailName = "new";
    r.QmvMemoryPool = 200;
    r.Collector = "$NEW";
    r.MailProviderAtOpen = "Thunderbird";
    r.MailProvider = "Evolution";
    std::vector<std::string> asked;
    // Records the requested name and then refuses. writeSession turns this exception into a result
    // whose message is its text, so the caller sees a status and no throw.
    auto refuse = [&](const std::string& name) {
        asked.push_back(name);
        throw std::runtime_error("Access is denied");
    };
    TWriteResult result = write(r, qmv, refuse);
    EXPECT_EQ(result.status, TWriteResult::Status::mailClientRefused);
    EXPECT_EQ(result.message, "Access is denied");
    EXPECT_EQ(asked, std::vector<std::string>{"Evolution"});
    // Steps 1 to 5 are kept...
    EXPECT_EQ(get("Server"), "$NEW");
    EXPECT_EQ(getDword("Timeout"), 100000u);
    // ...and nothing after step 6 is written.
    EXPECT_EQ(get("EmailName"), "old");
    EXPECT_EQ(get("QmvMemoryPool"), "100");
    EXPECT_EQ(get("Collector"), "$OLD");
    // The kept steps are committed: another view of the file sees them.
    auto again = reg::Hive::open(hive->fileName());
    EXPECT_EQ(reg::RegKey::open(again, kSession)->value("Server")->text(), "$NEW");

    // An unchanged provider does not ask; a changed one that is accepted goes on to the end.
    asked.clear();
    // The refusing changer is passed again on purpose: had it been called, the write would have
    // failed and the name would be in the list.
    r.MailProvider = r.MailProviderAtOpen;
    ASSERT_TRUE(write(r, qmv, refuse).ok());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(get("EmailName"), "new");
}

TEST_F(SessionRecordTest, WriteFailingHalfWayLeavesTheSessionAsBefore) {
    set("SubVolOwner", "8,1");
    settings.ConfirmAppOnExit = true;
    const TSessionTabs bastione = ProductSessionTabs("BASTIONE");
    const Dump before = dump();
    TSessionRecord r = read(bastione);
    // Changes are spread from early steps to the last one, so the rollback has to undo work
    // already done. The exit confirmation lives in the settings object and is not covered by the
    // dump, hence its separate check.
    r.Server = "$NEW";
    r.Collector = "$NEW";
    r.ConfirmOnExit = false;
    r.SubVolOwner = "9,9";
    r.DefaultACLs = {{"", "Grant", "R"}};  // no user id: the last step fails
    EXPECT_THROW(write(r, bastione), std::invalid_argument);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(settings.ConfirmAppOnExit);

    // A registry failure half-way: the "Sessions" key vanishes while step 6 runs, so the first
    // write after it fails (the key was deleted). Everything is rolled back, the key included.
    r.DefaultACLs.clear();
    r.MailProviderAtOpen = "a";
    r.MailProvider = "b";
    // Serves as a hook into the middle of the write. It returns normally, so the new provider
    // counts as accepted and the write goes on into the deleted key.
    auto deleteSessions = [&](const std::string&) { hive->deleteTree(kSessions); };
    EXPECT_THROW(write(r, bastione, deleteSessions), reg::RegistryError);
    // dump() would create an absent session key, but then it would be empty. Equality with the
    // earlier dump therefore shows that the contents came back too.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(settings.ConfirmAppOnExit);

    // The same record now succeeds, which shows that both TIni objects stay usable after two
    // rolled-back writes. Only now does the exit confirmation change.
    r.MailProvider = r.MailProviderAtOpen;
    EXPECT_TRUE(write(r, bastione).ok());
    EXPECT_FALSE(settings.ConfirmAppOnExit);
    EXPECT_EQ(get("Server"), "$NEW");
}

TEST_F(SessionRecordTest, SessionNameIsTrimmedAndChecked) {
    set("Server", "$ZGW");
    // Outer blanks and a trailing backslash are removed before the name is checked. A backslash
    // inside the name is refused, as it would lead into a nested key.
    EXPECT_EQ(readSession(ini, settings, "  S1\\ ", {}).Server, "$ZGW");
    // Reading leaves the settings object positioned on the session under its cleaned name.
    EXPECT_EQ(settings.Section(), "S1");
    EXPECT_THROW(readSession(ini, settings, "  ", {}), std::invalid_argument);
    EXPECT_THROW(readSession(ini, settings, "a\\b", {}), std::invalid_argument);
    EXPECT_THROW(readSession(ini, settings, std::string(33, 'x'), {}), std::invalid_argument);
    // The folder is declared first, so it is destroyed last, after the TIni that uses a hive file
    // inside it.
    zeltest::TempDir other;
    TIni foreign(reg::Hive::open(other.hive("other.db")));
    EXPECT_THROW(readSession(ini, foreign, "S1", {}), std::invalid_argument);
}

// ---- The product tab table ----

TEST(ProductTabs, TableRows) {
    using T = TSessionTab;
    // The lookup ignores outer blanks and case. An unknown or empty identifier gives a null
    // pointer, which callers must check before using the row.
    const TProductTabs* qmv = FindProductTabs(" qmv ");
    ASSERT_NE(qmv, nullptr);
    EXPECT_EQ(qmv->tabs, (TSessionTabs{T::General, T::TcpIp, T::Email, T::MemoryPool, T::Spooler}));
    EXPECT_FALSE(qmv->showMask);
    EXPECT_TRUE(qmv->refreshMemory);
    EXPECT_EQ(FindProductTabs("SetupDesk")->tabs, qmv->tabs);
    const TProductTabs* vistra = FindProductTabs("VISTRA");
    EXPECT_TRUE(vistra->showMask && vistra->showAutoLogoff && vistra->broadcastWithoutAclGroup);
    EXPECT_TRUE(FindProductTabs("BELLWARD")->tabs.has(T::SoundScheme));
    EXPECT_TRUE(FindProductTabs("BELLWARD")->loadEventPictures);
    EXPECT_FALSE(FindProductTabs("KTL")->tabs.has(T::Email));
    EXPECT_EQ(FindProductTabs("UNKNOWN"), nullptr);
    EXPECT_EQ(FindProductTabs(""), nullptr);
    for (const TProductTabs& row : ProductTabTable()) {
        // General and TCP / IP belong to every row, which agrees with the write storing their
        // values even for an empty tab set.
        EXPECT_TRUE(row.tabs.has(T::General) && row.tabs.has(T::TcpIp)) << row.productId;
        // The automatic log-off is stored with the Broadcast values: shown only with that tab.
        EXPECT_EQ(row.showAutoLogoff, row.tabs.has(T::Broadcast)) << row.productId;
    }
    ASSERT_EQ(TabSheets().size(), 9u);
    // The sheets stand in the order of the enumeration, so a tab's number is also its index. A new
    // tab needs its sheet at the matching place.
    for (size_t i = 0; i < TabSheets().size(); ++i)
        EXPECT_EQ(static_cast<size_t>(TabSheets()[i].tab), i);
    EXPECT_EQ(TabSheet(T::TcpIp).caption, "TCP / IP");
    EXPECT_EQ(TabSheet(T::DefaultSubvolume).name, "tbsBastioneAcl");
    EXPECT_EQ(TabSheet(T::Email).helpContext, 1506);
}

}  // namespace
