#pragma once
// The session record: every value of one session that the Properties dialog shows, as plain data,
// with the reader and the writer that move it between the registry and the dialog.
//
// Contract
// - Fields are named after their registry values (or, where a conversion turns the stored form
//   into a control's form, after the value and that form: TimeoutPosition). A field holds what the
//   dialog's control shows: the password unscrambled, the time-outs as track-bar positions, the
//   spooler attachment as its choice, the feature codes as their boxes.
// - Two settings objects take part, both open at the same "Sessions" key of one hive with the
//   session as their section (the opening sequence of the dialog), and the session key exists
//   (InitSessionDefaults has run):
//     `ini`      the dialog's own settings object: every value of Tables 1 and 2 (text, flag,
//                number through the registry INI view; the six DWORDs through ReadRegDword /
//                WriteRegDword on its open key);
//     `settings` the program-wide settings object: the per-session accessors of the product tabs
//                (confirmations, deletions, menu options, broadcast, owner, ACL template, job
//                attachment, auto log-off, time zone and GMT offset) and the cached
//                confirm-on-exit flag, which it writes when it is released.
//   Both name the same session: the session name argument, trimmed and stripped of one trailing
//   "\", is the section used (and set on both objects).
// - readSession reads in the fixed order of the dialog, inside one read transaction (one committed
//   state of the hive, without waiting for a writer), and never writes. A missing value gives its
//   default (SessionValues.h). A value stored with a registry type other than its kind raises
//   reg::RegistryError (invalid data) and ends the read: nothing is returned. Values of hidden
//   tabs are read as well (hidden tabs still hold their controls), except the Broadcast and
//   Default Subvolume values, which are read only when their tab is shown.
// - writeSession writes in the fixed order as ONE hive transaction and ends with a flush of the
//   "Sessions" key. Values of hidden tabs (see TSessionTabs) are left untouched; the General and
//   TCP / IP values are always written.
//     * A password that the stored form cannot hold is refused before anything is written
//       (status passwordRefused, the message of CheckStorablePassword).
//     * A failure of any write raises; the transaction is rolled back, so the session is exactly
//       as it was before the call (the confirm-on-exit flag of `settings` is restored too).
//     * Step 6 changes the machine's default mail client through the callback, when the provider
//       chosen differs from the one read when the dialog opened. When the callback raises, steps
//       1 to 5 are committed and flushed, nothing after step 6 is written, and the status is
//       mailClientRefused with the callback's message.
// - Neither function shows anything or keeps any state; the password generator of
//   PasswordScrambler is the only process-wide state they touch.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/timezones/TimeZoneInformation.h"
#include "store/TIni.h"

namespace zel {

// The tab sheets of the Properties dialog, in the page control's order.
enum class TSessionTab : uint8_t {
    General = 0,
    TcpIp,
    Email,
    MemoryPool,
    Spooler,
    SoundScheme,
    Options,
    Broadcast,
    DefaultSubvolume,
};
inline constexpr int kSessionTabCount = 9;

// A set of tab sheets: the tabs a product shows. The reader reads every value whatever the set
// says; the writer skips the values of the tabs that are not in the set.
class TSessionTabs {
  public:
    constexpr TSessionTabs() = default;
    constexpr TSessionTabs(std::initializer_list<TSessionTab> tabs) {
        for (TSessionTab t : tabs) add(t);
    }
    constexpr bool has(TSessionTab tab) const { return (bits_ >> static_cast<int>(tab)) & 1u; }
    constexpr void add(TSessionTab tab) { bits_ |= uint16_t(1u << static_cast<int>(tab)); }
    constexpr void remove(TSessionTab tab) { bits_ &= uint16_t(~(1u << static_cast<int>(tab))); }
    constexpr bool empty() const { return bits_ == 0; }
    static constexpr TSessionTabs all() {
        TSessionTabs t;
        t.bits_ = (1u << kSessionTabCount) - 1;
        return t;
    }
    constexpr bool operator==(const TSessionTabs&) const = default;

  private:
    uint16_t bits_ = 0;
};

// ---- Conversions (each used by the reader, the writer and the dialog alike) ----

// Track-bar ranges of the two time-outs; a position p stands for p x 10 seconds.
inline constexpr int kGateTimeoutMinPosition = 6;
inline constexpr int kGateTimeoutMaxPosition = 99;
inline constexpr int kSmtpTimeoutMinPosition = 1;
inline constexpr int kSmtpTimeoutMaxPosition = 99;
// Stored milliseconds to a position from 1 to 99: below 10000 gives 1, above 990000 gives 99,
// otherwise ms / 10000 rounded to the nearest integer, a half going to the even neighbour
// (15000 and 25000 give 2, 35000 gives 4).
// A negative number (a text "SmtpTimeout" can hold one) is below 10000.
int TimeoutToPosition(int64_t milliseconds);
// The same, then held inside [minPosition, maxPosition] as the track bar holds it.
int TimeoutToPosition(int64_t milliseconds, int minPosition, int maxPosition);
// Position to stored milliseconds (position x 10000).
uint32_t PositionToTimeout(int position);
// The label beside a time-out track bar: position x 10 followed by " sec." ("180 sec.").
std::string TimeoutLabel(int position);

// "JobAttachment": exactly ".TXT" is textOnly, exactly ".HTM" webPage, any other text textPages;
// written ".TXT", ".HTM", ".DOC".
enum class TJobAttachment : uint8_t { textOnly, textPages, webPage };
TJobAttachment JobAttachmentFromText(std::string_view text);
std::string_view JobAttachmentText(TJobAttachment choice);

// "MenuOptions": the feature boxes of the Options tab. Decoding follows the boxes' handlers:
// all five codes anywhere in the text check "All" and every box; otherwise each box whose code
// occurs is checked, and "Policy Management" brings "Safeguard Management" with it. Encoding gives
// "SMPMLSRQBW" with "All", else the codes of the checked boxes in the order SM, PM, LS, RQ, BW.
struct TMenuOptions {
    bool all = false;         // chkAll
    bool sfgMgmt = false;     // chkSfgMgmt     "SM"
    bool policyMgmt = false;  // chkPolicyMgmt  "PM"
    bool logsight = false;    // chkLogsight    "LS"
    bool rqx = false;         // chkRQX         "RQ"
    bool bellward = false;    // chkBellward    "BW"
    static TMenuOptions decode(std::string_view text);
    std::string encode() const;
    bool operator==(const TMenuOptions&) const = default;
};

// "PolicyOpenMode": 1 always open this policy, 2 open the last policy used, 3 never open one.
enum class TPolicyOpenMode : int32_t { alwaysOpenThis = 1, openLast = 2, never = 3 };
// 1 and 2 as they are; any other number is never (3).
TPolicyOpenMode PolicyOpenModeFromNumber(int32_t number);

// One entry of the default-subvolume ACL template (subkey "DefaultACLs": value name = user id,
// data = grant + "-" + permission).
struct TAclEntry {
    std::string userId;
    std::string grant;       // "Grant" or "Deny" as the ACL entry dialog gives them
    std::string permission;  // authority letters such as "R,W,E,P"
    // Splits stored data at its first "-": no "-" gives an empty grant and the whole data as the
    // permission; a second "-" stays in the permission.
    static TAclEntry fromStored(std::string_view userId, std::string_view data);
    std::string storedData() const { return grant + "-" + permission; }
    bool operator==(const TAclEntry&) const = default;
};

// The eight sound events (Table 2), in the order CI, CW, CC, EM, EI, EC, EX, LT.
inline constexpr int kSoundEventCount = 8;
struct TSoundEvent {
    bool enabled = false;  // "Snd XX"
    std::string file;      // "Snd XX Play"
    bool operator==(const TSoundEvent&) const = default;
};

// The ten confirmation boxes of the Options tab ("CONFIRM_BROADCAST" and "CONFIRM_ADD/ALTER" are
// not shown and not touched).
struct TConfirmations {
    bool Add = true;       // chkAdd       CONFIRM_ADD
    bool Alter = true;     // chkAlter     CONFIRM_ALTER
    bool Delete = true;    // chkDelete    CONFIRM_DELETE
    bool NextFile = true;  // chkNextFile  CONFIRM_NEXTFILE
    bool Release = true;   // chkRelease   CONFIRM_RELEASE
    bool Freeze = true;    // chkFreeze    CONFIRM_FREEZE
    bool Thaw = true;      // chkThaw      CONFIRM_THAW
    bool Restore = true;   // chkRestore   CONFIRM_RESTORE
    bool Continue = true;  // chkList      CONFIRM_CONTINUE
    bool Submit = true;    // chkSubmit    CONFIRM_SUBMIT
    bool operator==(const TConfirmations&) const = default;
};

// Longest comment shown and stored.
inline constexpr size_t kCommentLength = 128;
// Bounds of the automatic log-off minutes while it is on (the spin edit's bounds).
inline constexpr int kAutoLogoffMinMinutes = 5;
inline constexpr int kAutoLogoffMaxMinutes = 9999;

// Every value of one session, in the form the dialog's controls show it. Default-constructed, it
// holds the defaults that the reader gives for missing values (sound files excepted: their
// defaults depend on the program's folder; see TReadOptions).
struct TSessionRecord {
    // General tab
    std::string Comment_Remarks;          // txtComments: first 128 characters; stored trimmed
    bool ConfirmOnExit = true;            // cbConfirmOnExit: the utility's flag, not the session's
    std::string User;                     // txtSessUserId; stored without trailing blanks
    bool PasswordStored = false;          // chkSavePwd
    std::string Password;                 // txtUserPwd, in the clear; empty unless PasswordStored
    std::string PasswordMask = "CVCVCN";  // txtPwdMask
    // cboTimeZone: the zone whose record is written as "TZI" and decides "GMTOffset" and
    // "TimeBase". The reader gives the machine's zone; std::nullopt writes 172 zero bytes, offset
    // 0 and "GMT".
    std::optional<TTimeZoneInformation> TimeZone;

    // TCP / IP tab
    std::string Server;                             // txtServerProc; stored without trailing blanks
    bool IPv6Mode = false;                          // rgIpFamily item 1
    std::string Host_IP_Addr = "0.0.0.0";           // txtGateAddress
    uint32_t TcpIp_Port = 1024;                     // spnGatePort
    int TimeoutPosition = kGateTimeoutMaxPosition;  // tbGateTimeout, 6..99 ("Timeout" / 10000)
    int AutoLogoff = 30;  // spnAutoLogoff minutes; 0 = chkEnableAutoOff unchecked

    // Email tab
    bool EmailEnabled = false;   // chkEmail
    bool TransportMapi = false;  // rbMapi (true) / rbSmtp (false); "Transport" "MAPI"/"SMTP"
    std::string EmailName = "ZEL Client Notification";  // txtName
    std::string EmailAddrOrig;                          // txtEmail
    std::string EmailAddrReply;                         // txtReply
    std::string SmtpAddr;                               // txtSmtpAddress
    int32_t SmtpPort = 25;                              // spnSmtpPort
    int SmtpTimeoutPosition = 18;  // tbSmtpTimeout, 1..99 ("SmtpTimeout" / 10000)

    // TCP / IP tab, "Internet Email" group: the machine's default mail client, not a session
    // value. The dialog fills both when it opens (empty without MAPI); step 6 of the writer
    // changes the machine's default when MailProvider differs from MailProviderAtOpen.
    std::string MailProvider;  // cboEmailProviders text
    std::string MailProviderAtOpen;

    // Memory Pool tab
    int32_t QmvMemoryPool = 2500;  // spnMemory, event entries

    // Spooler tab
    bool ShowGroup = false;  // chkShowGroup (never shown, passed through)
    bool ShowAll = false;    // chkShowAll (never shown, passed through)
    TJobAttachment JobAttachment = TJobAttachment::textOnly;  // rbTextOnly/rbTextPages/rbWebPage
    bool GridLines_RS = false;     // chkShowGridLines (never shown, passed through)
    std::string Collector = "$S";  // edtDefaultCollector; stored trimmed
    bool OutputOnHold = false;     // cbOutputOnHold

    // Sound Scheme tab, indexed as SoundEvents() (CI, CW, CC, EM, EI, EC, EX, LT)
    std::array<TSoundEvent, kSoundEventCount> Sounds;

    // Options tab
    TMenuOptions MenuOptions = TMenuOptions::decode("SMPMLSRQBW");
    TConfirmations Confirm;
    bool DisableUserDeletes = false;    // chkDisUserDel
    bool DisableObjectDeletes = false;  // chkDisObjectDel
    bool CompleteDelete = false;        // chkDelFromSfg
    TPolicyOpenMode PolicyOpenMode =
        TPolicyOpenMode::never;        // rbAlways.../rbOpenLast.../rbNever...
    std::string AlwaysOpenThisPolicy;  // edtLoadPolicy: read and written only in mode 1 (trimmed)
    bool SafeguardLookupEntry = true;  // cbSafeguardLookupFilter

    // Broadcast tab
    TMultiCommand Multi_Command = TMultiCommand::Both;  // rbAdd / rbAlter / rbBoth
    TMultiACL Multi_ACL = TMultiACL::Add;               // rbAclAdd / rbAclReplace
    bool ConfirmMulti = true;                           // chkPromptOptions   CONFIRM_MULTI
    bool Broadcast_Select = false;                      // chkPromptBroadcast

    // Default Subvolume tab
    std::string SubVolOwner;             // cboOwner (the reader cuts it to 27 characters)
    std::vector<TAclEntry> DefaultACLs;  // lvAcl, in list order

    bool operator==(const TSessionRecord&) const = default;
};

// What the reader needs besides the registry.
struct TReadOptions {
    // The tabs the product shows: the Broadcast values (with the automatic log-off) and the
    // Default Subvolume values are read only when their tab is shown; every other value is read
    // whatever the product.
    TSessionTabs tabs = TSessionTabs::all();
    // Whether Simple MAPI is installed (mapiInstalled): without it "Transport" is not read and
    // SMTP is chosen.
    bool mapiInstalled = false;
    // The running program's folder with its trailing separator: the default sound files lie in
    // its "Sounds" folder.
    std::string programFolder;
    // The zone preselected in the time-zone box; std::nullopt takes the machine's zone
    // (SystemTimeZoneInformation()).
    std::optional<TTimeZoneInformation> timeZone;
};

// Reads one session (reading steps 1 to 24). Raises reg::RegistryError for a value of the wrong
// type; std::invalid_argument for an empty session name or settings objects on different hives.
TSessionRecord readSession(TRegIniFile& ini, TIni& settings, std::string_view sessionName,
                           const TReadOptions& options = {});

// Changes the machine's default mail client to the given name (writing step 6); raises (any
// std::exception) when the change is refused. The GUI passes one over defaultMailClient.
using TMailClientChanger = std::function<void(const std::string& name)>;

struct TWriteResult {
    enum class Status {
        written,            // every step written, committed and flushed
        passwordRefused,    // nothing written: the password does not fit the stored form
        mailClientRefused,  // steps 1 to 5 written and committed; nothing after step 6
    };
    Status status = Status::written;
    // The text to show for a refusal (empty when written).
    std::string message;
    bool ok() const { return status == Status::written; }
};

// Writes one session (writing steps 1 to 14) for a product showing `tabs`. Raises
// reg::RegistryError (or std::invalid_argument for an ACL entry without user id) when a write
// fails, after rolling the whole write back.
TWriteResult writeSession(TRegIniFile& ini, TIni& settings, std::string_view sessionName,
                          const TSessionRecord& record, const TSessionTabs& tabs,
                          const TMailClientChanger& changeMailClient = {});

}  // namespace zel
