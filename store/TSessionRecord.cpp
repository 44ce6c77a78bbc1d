// The record is read and written in the dialog's fixed orders because a value of the wrong type
// ends the read where the client applications' own reader would; the write is one transaction so
// that a client never logs on with half a session (old address, new port).
#include "store/TSessionRecord.h"

#include <algorithm>
#include <stdexcept>

#include "store/PasswordScrambler.h"
#include "store/RegistryRoutines.h"
#include "store/SessionValues.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

// The index of a code is shared with has[] in decode and boxes[] in encode; a change of order here
// has to be made in both.
constexpr std::string_view kMenuCodes[5] = {"SM", "PM", "LS", "RQ", "BW"};
// The five codes joined in table order, so encode gives the same text for "all" as for five
// separate boxes.
constexpr std::string_view kAllMenuCodes = "SMPMLSRQBW";

// The ten confirmation boxes with their commands, in the writer's order.
struct ConfirmBox {
    // A pointer to member lets the reader and the writer walk one table, so a box cannot be read
    // under one command and written under another.
    bool TConfirmations::*box;
    TConfirmCommand command;
};
constexpr ConfirmBox kConfirmBoxes[10] = {
    {&TConfirmations::Add, TConfirmCommand::Add},
    {&TConfirmations::Alter, TConfirmCommand::Alter},
    {&TConfirmations::Delete, TConfirmCommand::Delete},
    {&TConfirmations::NextFile, TConfirmCommand::NextFile},
    {&TConfirmations::Release, TConfirmCommand::Release},
    {&TConfirmations::Freeze, TConfirmCommand::Freeze},
    {&TConfirmations::Thaw, TConfirmCommand::Thaw},
    {&TConfirmations::Restore, TConfirmCommand::Restore},
    {&TConfirmations::Continue, TConfirmCommand::Continue},
    {&TConfirmations::Submit, TConfirmCommand::Submit},
};

// The section both settings objects address: the name trimmed, one trailing "\" dropped.
std::string sessionSection(std::string_view sessionName, TRegIniFile& ini, TIni& settings) {
    std::string name = Trim(sessionName);
    // Only one "\" is dropped: "Prod\" becomes "Prod", while a name ending in two of them keeps
    // one and is refused by the next check.
    if (!name.empty() && name.back() == '\\') name.pop_back();
    // A "\" left in the name would address a nested key, or at the front a path outside the open
    // key.
    if (name.empty() || name.find('\\') != std::string::npos)
        throw std::invalid_argument("Invalid session name: '" + name + "'.");
    // The values are spread over both objects but the transactions are opened on ini's hive alone,
    // so they cover the settings object only when the hive is the same.
    if (ini.hive() != settings.hive())
        throw std::invalid_argument("The two settings objects must share one registry.");
    // The settings object remembers the section because its own readers and writers are not given
    // one; ini gets the returned name with each call. It stays on this section after the read or
    // write has ended.
    settings.SetSection(name);
    // The settings object holds at most 32 characters: a longer name would split the session
    // over two keys.
    if (settings.Section() != name)
        throw std::invalid_argument("Session name longer than " +
                                    std::to_string(TIni::kSectionLength) + " characters: '" + name +
                                    "'.");
    return name;
}

std::string text(const TRegIniFile& ini, const std::string& s, std::string_view name) {
    return ini.ReadString(s, name, SessionDefaultText(name));
}
bool flag(const TRegIniFile& ini, const std::string& s, std::string_view name) {
    return ini.ReadBool(s, name, SessionDefaultFlag(name));
}
int32_t number(const TRegIniFile& ini, const std::string& s, std::string_view name) {
    return ini.ReadInteger(s, name, static_cast<int32_t>(SessionDefaultNumber(name)));
}
// Counterpart of WriteRegDword in writeSession. TcpIp_Port and Timeout go this way, whereas
// SmtpPort and SmtpTimeout are decimal text and go through number(); a value has to use the same
// pair on both sides.
uint32_t dword(const TRegIniFile& ini, const std::string& s, std::string_view name) {
    return ReadRegDword(ini.CurrentKey(), s, name,
                        static_cast<uint32_t>(SessionDefaultNumber(name)));
}

// Zero and negative minutes give 0 and not the minimum, so 0 stays distinct from a short delay.
// Used on reading and on writing, so neither side lets a value outside the limits through.
int autoLogoffMinutes(int minutes) {
    if (minutes <= 0) return 0;
    return std::clamp(minutes, kAutoLogoffMinMinutes, kAutoLogoffMaxMinutes);
}

}  // namespace

// ---- Conversions ----

int TimeoutToPosition(int64_t ms) {
    // Rounds to ten-second steps with halves going to the even step: 25000 has q = 2 and r = 5000
    // and stays 2, 35000 goes up to 4, and 25001 gives 3. The two early returns keep the result
    // within 1 to 99 and keep negative values away from the division.
    if (ms < 10000) return 1;
    if (ms > 990000) return 99;
    int64_t q = ms / 10000, r = ms % 10000;
    if (r > 5000 || (r == 5000 && q % 2 == 1)) ++q;
    return static_cast<int>(q);
}

int TimeoutToPosition(int64_t ms, int minPosition, int maxPosition) {
    // std::clamp requires that minPosition is not above maxPosition.
    return std::clamp(TimeoutToPosition(ms), minPosition, maxPosition);
}

uint32_t PositionToTimeout(int position) {
    // A negative position becomes 0 before the cast, which would otherwise wrap it to a huge
    // number. Positions 1 to 99 survive the round trip: 6 gives 60000, which TimeoutToPosition
    // turns back into 6.
    return static_cast<uint32_t>(std::max(position, 0)) * 10000u;
}

std::string TimeoutLabel(int position) {
    return std::to_string(position * 10) + " sec.";
}

TJobAttachment JobAttachmentFromText(std::string_view text) {
    if (text == ".TXT") return TJobAttachment::textOnly;
    if (text == ".HTM") return TJobAttachment::webPage;
    // The comparison is exact and case-sensitive, so ".DOC", ".txt" and the empty text all end
    // here.
    return TJobAttachment::textPages;
}

std::string_view JobAttachmentText(TJobAttachment choice) {
    switch (choice) {
        case TJobAttachment::textOnly:
            return ".TXT";
        case TJobAttachment::webPage:
            return ".HTM";
        case TJobAttachment::textPages:
            break;
    }
    // Placed after the switch so that a number outside the enumerators still gives a text that
    // JobAttachmentFromText can read.
    return ".DOC";
}

TMenuOptions TMenuOptions::decode(std::string_view text) {
    TMenuOptions m;
    bool has[5];
    // Codes are searched anywhere in the text, so their order does not matter. Text from encode
    // cannot match by accident, since no code arises where two others meet: "SMLS" contains "ML",
    // which is not a code. A new code has to keep this true.
    for (int i = 0; i < 5; ++i) has[i] = text.find(kMenuCodes[i]) != std::string_view::npos;
    if (std::all_of(std::begin(has), std::end(has), [](bool b) { return b; })) {
        m.all = m.sfgMgmt = m.policyMgmt = m.logsight = m.rqx = m.bellward = true;
        return m;
    }
    m.sfgMgmt = has[0];
    m.policyMgmt = has[1];
    m.logsight = has[2];
    m.rqx = has[3];
    m.bellward = has[4];
    // Policy management always brings Safeguard management with it.
    if (m.policyMgmt) m.sfgMgmt = true;
    // The text "PM" alone therefore decodes to two boxes, and encode then gives "SMPM".
    return m;
}

std::string TMenuOptions::encode() const {
    // This flag wins over the single boxes, whatever they hold.
    if (all) return std::string(kAllMenuCodes);
    std::string out;
    const bool boxes[5] = {sfgMgmt, policyMgmt, logsight, rqx, bellward};
    for (int i = 0; i < 5; ++i)
        if (boxes[i]) out += kMenuCodes[i];
    return out;
}

TPolicyOpenMode PolicyOpenModeFromNumber(int32_t number) {
    if (number == 1) return TPolicyOpenMode::alwaysOpenThis;
    if (number == 2) return TPolicyOpenMode::openLast;
    // Numbers other than 1 and 2 give never, so a stray stored number cannot become an enumerator
    // that does not exist.
    return TPolicyOpenMode::never;
}

TAclEntry TAclEntry::fromStored(std::string_view userId, std::string_view data) {
    TAclEntry e;
    e.userId = std::string(userId);
    // The split is at the first "-", so "A-B-C" gives grant "A" and permission "B-C". Without a
    // "-" the whole text is the permission and grant keeps its initial value.
    size_t dash = data.find('-');
    if (dash == std::string_view::npos) {
        e.permission = std::string(data);
    } else {
        e.grant = std::string(data.substr(0, dash));
        e.permission = std::string(data.substr(dash + 1));
    }
    return e;
}

// ---- Reading ----

TSessionRecord readSession(TRegIniFile& ini, TIni& settings, std::string_view sessionName,
                           const TReadOptions& options) {
    const std::string s = sessionSection(sessionName, ini, settings);
    // One snapshot for every value: a session saved by another program meanwhile is read either
    // as it was or as it is, never half of each.
    reg::Hive::ReadTransaction snapshot(*ini.hive());
    // Fields whose tab is skipped below keep the initial values of the record.
    TSessionRecord r;

    // 1 to 6: General tab.
    r.Comment_Remarks = CutCharacters(text(ini, s, "Comment_Remarks"), kCommentLength);
    // This flag is a member of the settings object, where writeSession also puts it; it is not
    // asked for through ini.
    r.ConfirmOnExit = settings.ConfirmAppOnExit;
    r.User = text(ini, s, "User");
    r.PasswordStored = flag(ini, s, "PasswordStored");
    // The password value is read only when the flag says one is stored, and an empty text is not
    // passed to UnscramblePassword.
    r.Password.clear();
    if (r.PasswordStored) {
        r.Password = text(ini, s, "Password");
        if (!r.Password.empty()) UnscramblePassword(r.Password);
    }
    r.PasswordMask = text(ini, s, "PasswordMask");
    // 7: the stored "TZI" is not read; the machine's zone is shown.
    r.TimeZone = options.timeZone ? *options.timeZone : SystemTimeZoneInformation();

    // 8 to 12: TCP / IP tab.
    r.Server = text(ini, s, "Server");
    r.IPv6Mode = flag(ini, s, "IPv6Mode");
    r.Host_IP_Addr = text(ini, s, "Host_IP_Addr");
    r.TcpIp_Port = dword(ini, s, "TcpIp_Port");
    // Milliseconds become ten-second steps, so reading and saving rounds a finer value: within the
    // limits, 34000 gives position 3 and is written back as 30000.
    r.TimeoutPosition = TimeoutToPosition(dword(ini, s, "Timeout"), kGateTimeoutMinPosition,
                                          kGateTimeoutMaxPosition);

    // 13 to 15: Email tab.
    r.EmailEnabled = flag(ini, s, "EmailEnabled");
    // Without MAPI the stored text is not even read. Saving the record unchanged with its Email
    // tab then writes "SMTP" over a stored "MAPI".
    r.TransportMapi = options.mapiInstalled && text(ini, s, "Transport") == "MAPI";
    r.EmailName = text(ini, s, "EmailName");
    r.EmailAddrOrig = text(ini, s, "EmailAddrOrig");
    r.EmailAddrReply = text(ini, s, "EmailAddrReply");
    r.SmtpAddr = text(ini, s, "SmtpAddr");
    r.SmtpPort = number(ini, s, "SmtpPort");
    // This number is signed; a negative one becomes position 1 before the limits of the field
    // apply.
    r.SmtpTimeoutPosition = TimeoutToPosition(number(ini, s, "SmtpTimeout"),
                                              kSmtpTimeoutMinPosition, kSmtpTimeoutMaxPosition);

    // 16: Memory Pool tab.
    r.QmvMemoryPool = number(ini, s, "QmvMemoryPool");

    // 17: Spooler tab.
    r.ShowGroup = flag(ini, s, "ShowGroup");
    r.ShowAll = flag(ini, s, "ShowAll");
    r.JobAttachment = JobAttachmentFromText(settings.ReadJobAttachment());
    r.GridLines_RS = flag(ini, s, "GridLines_RS");
    r.Collector = text(ini, s, "Collector");
    r.OutputOnHold = flag(ini, s, "OutputOnHold");

    // 18, 19: Sound Scheme tab, the flags first, then the files.
    const auto events = SoundEvents();
    // Index i pairs an event with its entry in r.Sounds, here and in writeSession, so r.Sounds
    // needs an entry for each event.
    for (size_t i = 0; i < events.size(); ++i)
        r.Sounds[i].enabled = flag(ini, s, events[i].flagName);
    for (size_t i = 0; i < events.size(); ++i)
        r.Sounds[i].file = ini.ReadString(s, events[i].fileName,
                                          DefaultSoundFile(events[i], options.programFolder));

    // 20 to 22: Options tab.
    r.MenuOptions = TMenuOptions::decode(settings.ReadMenuOptions());
    for (const ConfirmBox& c : kConfirmBoxes) r.Confirm.*c.box = settings.ReadConfirm(c.command);
    r.DisableUserDeletes = settings.ReadDisableUserDeletes();
    r.DisableObjectDeletes = settings.ReadDisableObjectDeletes();
    r.CompleteDelete = settings.ReadCompleteDelete();
    r.PolicyOpenMode = PolicyOpenModeFromNumber(number(ini, s, "PolicyOpenMode"));
    // The policy name is read only in the mode that uses it. writeSession writes it under the same
    // condition, so a name already stored survives a save in another mode.
    if (r.PolicyOpenMode == TPolicyOpenMode::alwaysOpenThis)
        r.AlwaysOpenThisPolicy = text(ini, s, "AlwaysOpenThisPolicy");
    r.SafeguardLookupEntry = flag(ini, s, "SafeguardLookupEntry");

    // 23: Broadcast tab, with the automatic log-off of the TCP / IP tab.
    if (options.tabs.has(TSessionTab::Broadcast)) {
        r.Multi_Command = settings.ReadMultiCommand();
        r.Multi_ACL = settings.ReadMultiACL();
        r.ConfirmMulti = settings.ReadConfirmMulti();
        r.Broadcast_Select = settings.ReadBroadcastSelect();
        r.AutoLogoff = autoLogoffMinutes(settings.ReadAutoLogoff());
    }

    // 24: Default Subvolume tab.
    if (options.tabs.has(TSessionTab::DefaultSubvolume)) {
        r.SubVolOwner = settings.ReadSubVolOwner();
        for (const std::string& line : settings.ReadDefaultACLs()) {
            // Only the first "=" separates, so the data may contain more: "U=A-B" gives user "U",
            // grant "A" and permission "B". A line without "=" is a user with empty data.
            size_t eq = line.find('=');
            std::string_view l(line);
            r.DefaultACLs.push_back(eq == std::string::npos
                                        ? TAclEntry::fromStored(l, "")
                                        : TAclEntry::fromStored(l.substr(0, eq), l.substr(eq + 1)));
        }
    }
    return r;
}

// ---- Writing ----

namespace {

// Puts the cached confirm-on-exit flag back unless the write went through.
class ConfirmFlagGuard {
  public:
    explicit ConfirmFlagGuard(TIni& settings)
        : settings_(settings), saved_(settings.ConfirmAppOnExit) {}
    // Also runs when an exception leaves writeSession, which is how the old flag comes back
    // without a handler there.
    ~ConfirmFlagGuard() {
        if (!kept_) settings_.ConfirmAppOnExit = saved_;
    }
    ConfirmFlagGuard(const ConfirmFlagGuard&) = delete;
    ConfirmFlagGuard& operator=(const ConfirmFlagGuard&) = delete;
    void keep() { kept_ = true; }

  private:
    TIni& settings_;
    bool saved_;
    bool kept_ = false;
};

}  // namespace

TWriteResult writeSession(TRegIniFile& ini, TIni& settings, std::string_view sessionName,
                          const TSessionRecord& r, const TSessionTabs& tabs,
                          const TMailClientChanger& changeMailClient) {
    const std::string s = sessionSection(sessionName, ini, settings);

    // A password is stored only while "Store Password" is checked; otherwise the stored form of
    // the empty password replaces whatever was there.
    std::string password = r.PasswordStored ? r.Password : std::string();
    // Checked before the transaction is opened, so a refusal returns with none of the session's
    // values written.
    if (auto refusal = CheckStorablePassword(password))
        return {TWriteResult::Status::passwordRefused, *refusal};
    // Works on the local copy, so the caller's record keeps the readable password. An empty
    // password is scrambled too, as its stored form is what gets written.
    ScramblePassword(password);

    // A reference to the view's current key, not a copy: the direct DWORD writes and the final
    // flush rely on ini keeping the same key open until the end.
    const reg::RegKey& open = ini.CurrentKey();
    // Declared before the transaction and so destroyed after it: when an exception passes through,
    // the uncommitted transaction ends first and then the flag is put back.
    ConfirmFlagGuard confirmFlag(settings);
    reg::Hive::Transaction transaction(*ini.hive());
    // The order matters. If commit throws, keep() is not reached and the flag is restored; if the
    // flush throws, the values are already committed and the flag rightly stays with them.
    auto finish = [&] {
        transaction.commit();
        confirmFlag.keep();
        open.flush();
    };

    // 1 to 3: General tab.
    ini.WriteString(s, "Comment_Remarks", CutCharacters(Trim(r.Comment_Remarks), kCommentLength));
    // Only the right end is trimmed, for Server as well, so leading blanks are stored;
    // Comment_Remarks loses them at both ends before it is cut to length.
    ini.WriteString(s, "User", std::string(trimRight(r.User)));
    settings.ConfirmAppOnExit = r.ConfirmOnExit;
    ini.WriteString(s, "Password", password);
    ini.WriteString(s, "PasswordMask", r.PasswordMask);
    ini.WriteBool(s, "PasswordStored", r.PasswordStored);

    // 4: the time zone shown.
    const TTimeZoneInformation zone = r.TimeZone.value_or(TTimeZoneInformation{});
    settings.WriteTZI(zone);
    // Bias is the number of minutes added to local time to reach UTC, so the sign is turned: a
    // zone one hour ahead has -60 and is written as 60.
    settings.WriteGMTOffset(-zone.Bias);
    // A zone at UTC that has summer time still counts as local: Bias 0 with DaylightBias -60 gives
    // "LCT".
    const bool local = zone.Bias != 0 || zone.StandardBias != 0 || zone.DaylightBias != 0;
    ini.WriteString(s, "TimeBase", local ? "LCT" : "GMT");

    // 5: TCP / IP tab and the four constants the clients expect.
    ini.WriteString(s, "Server", std::string(trimRight(r.Server)));
    ini.WriteString(s, "Host_IP_Addr", r.Host_IP_Addr);
    WriteRegDword(open, s, "TcpIp_Port", r.TcpIp_Port);
    ini.WriteBool(s, "IPv6Mode", r.IPv6Mode);
    WriteRegDword(open, s, "Timeout",
                  PositionToTimeout(std::clamp(r.TimeoutPosition, kGateTimeoutMinPosition,
                                               kGateTimeoutMaxPosition)));
    // Taken from the defaults and not from the record, so a save resets these four whatever was
    // stored.
    for (std::string_view constant : {"TraceLevel", "Max_Msg", "Max_Packet", "HeartBeat"})
        WriteRegDword(open, s, constant, static_cast<uint32_t>(SessionDefaultNumber(constant)));

    // 6: the machine's default mail client. A refusal keeps what is written so far.
    if (changeMailClient && r.MailProvider != r.MailProviderAtOpen) {
        try {
            // Runs while the transaction is open, after the General and TCP / IP values but before
            // the groups that depend on tabs.
            changeMailClient(r.MailProvider);
        } catch (const std::exception& e) {
            // Without this call the early return would leave the transaction uncommitted and the
            // guard would put the old flag back. The tab groups further down are not written in
            // this case. An exception not derived from std::exception is not caught and abandons
            // the whole write.
            finish();
            return {TWriteResult::Status::mailClientRefused, e.what()};
        }
    }

    // 7: Email tab.
    if (tabs.has(TSessionTab::Email)) {
        // Like the groups after it, this one is written only when its tab is in tabs; otherwise
        // the stored values stay as they are.
        ini.WriteBool(s, "EmailEnabled", r.EmailEnabled);
        ini.WriteString(s, "Transport", r.TransportMapi ? "MAPI" : "SMTP");
        ini.WriteString(s, "EmailName", r.EmailName);
        ini.WriteString(s, "EmailAddrOrig", r.EmailAddrOrig);
        ini.WriteString(s, "EmailAddrReply", r.EmailAddrReply);
        ini.WriteString(s, "SmtpAddr", r.SmtpAddr);
        ini.WriteInteger(s, "SmtpPort", r.SmtpPort);
        ini.WriteInteger(
            s, "SmtpTimeout",
            static_cast<int32_t>(PositionToTimeout(std::clamp(
                r.SmtpTimeoutPosition, kSmtpTimeoutMinPosition, kSmtpTimeoutMaxPosition))));
    }

    // 8: Memory Pool tab.
    if (tabs.has(TSessionTab::MemoryPool)) ini.WriteInteger(s, "QmvMemoryPool", r.QmvMemoryPool);

    // 9: Spooler tab, the two never-shown boxes included.
    if (tabs.has(TSessionTab::Spooler)) {
        ini.WriteBool(s, "ShowGroup", r.ShowGroup);
        ini.WriteBool(s, "ShowAll", r.ShowAll);
        settings.WriteJobAttachment(JobAttachmentText(r.JobAttachment));
        ini.WriteBool(s, "GridLines_RS", r.GridLines_RS);
        ini.WriteString(s, "Collector", Trim(r.Collector));
        ini.WriteBool(s, "OutputOnHold", r.OutputOnHold);
    }

    // 10: Sound Scheme tab.
    if (tabs.has(TSessionTab::SoundScheme)) {
        const auto events = SoundEvents();
        for (size_t i = 0; i < events.size(); ++i)
            ini.WriteBool(s, events[i].flagName, r.Sounds[i].enabled);
        for (size_t i = 0; i < events.size(); ++i)
            ini.WriteString(s, events[i].fileName, r.Sounds[i].file);
    }

    // 11: Options tab.
    if (tabs.has(TSessionTab::Options)) {
        settings.WriteMenuOptions(r.MenuOptions.encode());
        for (const ConfirmBox& c : kConfirmBoxes)
            settings.WriteConfirm(c.command, r.Confirm.*c.box);
        settings.WriteDisableUserDeletes(r.DisableUserDeletes);
        settings.WriteDisableObjectDeletes(r.DisableObjectDeletes);
        settings.WriteCompleteDelete(r.CompleteDelete);
        if (r.PolicyOpenMode == TPolicyOpenMode::alwaysOpenThis)
            ini.WriteString(s, "AlwaysOpenThisPolicy", Trim(r.AlwaysOpenThisPolicy));
        // The enumerator's own number is stored, so alwaysOpenThis has to stay 1 and openLast 2
        // for PolicyOpenModeFromNumber to read them back.
        ini.WriteInteger(s, "PolicyOpenMode", static_cast<int32_t>(r.PolicyOpenMode));
        ini.WriteBool(s, "SafeguardLookupEntry", r.SafeguardLookupEntry);
    }

    // 12: Broadcast tab, with the automatic log-off.
    if (tabs.has(TSessionTab::Broadcast)) {
        settings.WriteMultiCommand(r.Multi_Command);
        settings.WriteMultiACL(r.Multi_ACL);
        settings.WriteConfirmMulti(r.ConfirmMulti);
        settings.WriteBroadcastSelect(r.Broadcast_Select);
        // The limits are applied before the narrowing, so the cast keeps the value as long as
        // kAutoLogoffMaxMinutes fits 16 bits.
        settings.WriteAutoLogoff(static_cast<int16_t>(autoLogoffMinutes(r.AutoLogoff)));
    }

    // 13: Default Subvolume tab.
    if (tabs.has(TSessionTab::DefaultSubvolume)) {
        settings.WriteSubVolOwner(r.SubVolOwner);
        std::vector<std::string> lines;
        lines.reserve(r.DefaultACLs.size());
        // Builds the "user=data" form that readSession splits at its first "=", so a user ID must
        // not contain that character.
        for (const TAclEntry& e : r.DefaultACLs) lines.push_back(e.userId + "=" + e.storedData());
        settings.WriteDefaultACLs(lines);
    }

    // 14: commit and flush the "Sessions" key.
    finish();
    return {};
}

}  // namespace zel
