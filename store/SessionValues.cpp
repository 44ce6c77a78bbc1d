// One table, so that the initializer, the list views, the export and the Properties dialog cannot
// drift apart on a name or a default that client applications rely on.
#include "store/SessionValues.h"

#include <array>
#include <stdexcept>

#include "platform/registry/Registry.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

using K = TValueKind;

// The order of the rows matters because the value table below takes each default file by index:
// "Snd CW Play" reads kSounds[1], so that row must stay CW. Swapping two rows would still compile
// but give each event the other's sound. The array must also stay above kValues, which reads it in
// a constant expression.
constexpr std::array<TSoundEventInfo, 8> kSounds = {{
    {"CI", "Console - Information", "Snd CI", "Snd CI Play", "Sounds\\1-01-Horn.wav", "chkConInfo",
     "cboConInfo", "cmdConInfo"},
    {"CW", "Console - Warning", "Snd CW", "Snd CW Play", "Sounds\\2-01-Bong.wav", "chkConWarning",
     "cboConWarning", "cmdConWarning"},
    {"CC", "Console - Critical", "Snd CC", "Snd CC Play", "Sounds\\3-01-Bell.wav", "chkConCritical",
     "cboConCritical", "cmdConCritical"},
    {"EM", "E-Mail", "Snd EM", "Snd EM Play", "Sounds\\0-04-Slip.wav", "chkEvtEmail", "cboEvtEmail",
     "cmdEvtEmail"},
    {"EI", "EMS - Info", "Snd EI", "Snd EI Play", "Sounds\\1-06-Spring.wav", "chkEmsInfo",
     "cboEmsInfo", "cmdEmsInfo"},
    {"EC", "EMS - Critical", "Snd EC", "Snd EC Play", "Sounds\\3-02-Breakdown.wav",
     "chkEmsCritical", "cboEmsCritical", "cmdEmsCritical"},
    {"EX", "Execute", "Snd EX", "Snd EX Play", "Sounds\\0-03-Razz.wav", "chkExecute", "cboExecute",
     "cmdExecute"},
    {"LT", "Log To", "Snd LT", "Snd LT Play", "Sounds\\0-02-Bang.wav", "chkLogTo", "cboLogTo",
     "cmdLogTo"},
}};

// The trailing booleans are positional: newSession, relativeToProgram, logon; those left out are
// false. "User" with true, false, true is thus a new-session value and a logon value, while
// "Password" with false, false, true is a logon value not marked for a new session. The default of
// a number or dword entry must be decimal digits or empty, since SessionDefaultNumber converts its
// characters unchecked. Names must differ by more than case, because a lookup stops at the first
// match.
constexpr TSessionValue kValues[] = {
    // A new session, in the order the initializer writes it.
    {"Protocol", K::text, "TCPIP", true},
    {"User", K::text, "", true, false, true},
    {"PasswordMask", K::text, "CVCVCN", true},
    {"TimeBase", K::text, "LCT", true},
    {"Host_IP_Addr", K::text, "0.0.0.0", true},
    {"IPv6Mode", K::flag, "0", true},
    {"TcpIp_Port", K::dword, "1024", true},
    {"Timeout", K::dword, "1800000", true},
    {"TraceLevel", K::dword, "0", true},
    {"Max_Msg", K::dword, "16384", true},
    {"Max_Packet", K::dword, "16384", true},
    {"HeartBeat", K::dword, "0", true},
    {"Encryption", K::flag, "0", true},
    {"QmvMemoryPool", K::number, "2500", true},
    // General and TCP / IP tabs.
    {"Comment_Remarks", K::text, ""},
    {"PasswordStored", K::flag, "0"},
    {"Password", K::text, "", false, false, true},
    {"Server", K::text, ""},
    {"TZI", K::bytes, ""},
    {"GMTOffset", K::number, ""},
    {"AutoLogoff", K::number, "30"},
    // Email tab.
    {"EmailEnabled", K::flag, "0"},
    {"Transport", K::text, "MAPI"},
    {"EmailName", K::text, "ZEL Client Notification"},
    {"EmailAddrOrig", K::text, ""},
    {"EmailAddrReply", K::text, ""},
    {"SmtpAddr", K::text, ""},
    {"SmtpPort", K::number, "25"},
    {"SmtpTimeout", K::number, "180000"},
    // Spooler tab.
    {"ShowGroup", K::flag, "0"},
    {"ShowAll", K::flag, "0"},
    {"JobAttachment", K::text, ".TXT"},
    {"GridLines_RS", K::flag, "0"},
    {"Collector", K::text, "$S"},
    {"OutputOnHold", K::flag, "0"},
    // Sound Scheme tab.
    {"Snd CI", K::flag, "0"},
    {"Snd CW", K::flag, "0"},
    {"Snd CC", K::flag, "0"},
    {"Snd EM", K::flag, "0"},
    {"Snd EI", K::flag, "0"},
    {"Snd EC", K::flag, "0"},
    {"Snd EX", K::flag, "0"},
    {"Snd LT", K::flag, "0"},
    {"Snd CI Play", K::text, kSounds[0].defaultFile, false, true},
    {"Snd CW Play", K::text, kSounds[1].defaultFile, false, true},
    {"Snd CC Play", K::text, kSounds[2].defaultFile, false, true},
    {"Snd EM Play", K::text, kSounds[3].defaultFile, false, true},
    {"Snd EI Play", K::text, kSounds[4].defaultFile, false, true},
    {"Snd EC Play", K::text, kSounds[5].defaultFile, false, true},
    {"Snd EX Play", K::text, kSounds[6].defaultFile, false, true},
    {"Snd LT Play", K::text, kSounds[7].defaultFile, false, true},
    // Options tab.
    {"MenuOptions", K::text, "SMPMLSRQBW"},
    {"CONFIRM_ADD", K::flag, "1"},
    {"CONFIRM_ALTER", K::flag, "1"},
    {"CONFIRM_BROADCAST", K::flag, "1"},
    {"CONFIRM_DELETE", K::flag, "1"},
    {"CONFIRM_FREEZE", K::flag, "1"},
    {"CONFIRM_NEXTFILE", K::flag, "1"},
    {"CONFIRM_RELEASE", K::flag, "1"},
    {"CONFIRM_THAW", K::flag, "1"},
    {"CONFIRM_SUBMIT", K::flag, "1"},
    {"CONFIRM_CONTINUE", K::flag, "1"},
    {"CONFIRM_ADD/ALTER", K::flag, "1"},
    {"CONFIRM_RESTORE", K::flag, "1"},
    {"DisableUserDeletes", K::wordFlag, "OFF"},
    {"DisableObjectDeletes", K::wordFlag, "OFF"},
    {"CompleteDelete", K::flag, "0"},
    {"PolicyOpenMode", K::number, "3"},
    {"AlwaysOpenThisPolicy", K::text, ""},
    {"SafeguardLookupEntry", K::flag, "1"},
    // Broadcast tab.
    {"Multi_Command", K::enumeration, "BOTH"},
    {"Multi_ACL", K::enumeration, "ADD"},
    {"CONFIRM_MULTI", K::flag, "1"},
    {"Broadcast_Select", K::flag, "0"},
    // Default Subvolume tab.
    {"SubVolOwner", K::text, ""},
    {"DefaultACLs", K::subkey, ""},
};

}  // namespace

// The span views the static table itself, so nothing is copied and it stays valid for the whole
// run.
std::span<const TSessionValue> SessionValues() {
    return kValues;
}

// Scans in table order without regard to case, so "tcpip_port" finds "TcpIp_Port". The pointer
// leads into the static table and must not be freed.
const TSessionValue* FindSessionValue(std::string_view name) {
    for (const TSessionValue& v : kValues)
        if (reg::namesEqual(v.name, name)) return &v;
    return nullptr;
}

const TSessionValue& SessionValue(std::string_view name) {
    if (const TSessionValue* v = FindSessionValue(name)) return *v;
    throw std::out_of_range("no session value named '" + std::string(name) + "'");
}

// The kind is not checked: a dword entry gives its digits, such as "1024" for "TcpIp_Port". The
// view refers to a string literal, so it outlives the call.
std::string_view SessionDefaultText(std::string_view name) {
    return SessionValue(name).defaultValue;
}

int64_t SessionDefaultNumber(std::string_view name) {
    const TSessionValue& v = SessionValue(name);
    // Flags are refused although their defaults are digits too, so a caller cannot mix up the two
    // kinds.
    if (v.kind != K::number && v.kind != K::dword)
        throw std::out_of_range("session value '" + std::string(name) + "' is not a number");
    int64_t n = 0;
    // Each step shifts the earlier digits one place left: "30" gives 3, then 3 * 10 + 0 = 30. An
    // empty default, as "GMTOffset" has, skips the loop and gives 0.
    for (char c : v.defaultValue) n = n * 10 + (c - '0');
    return n;
}

bool SessionDefaultFlag(std::string_view name) {
    const TSessionValue& v = SessionValue(name);
    // Word flags must not pass here: the "OFF" of "DisableUserDeletes" differs from "0" and would
    // come out as true below. Their default goes through SessionDefaultText and TextIsTrue
    // instead.
    if (v.kind != K::flag)
        throw std::out_of_range("session value '" + std::string(name) + "' is not a flag");
    return v.defaultValue != "0";
}

std::span<const TSoundEventInfo> SoundEvents() {
    return kSounds;
}

// The folder's last character decides the separator. "C:\Zel\" keeps "\" and gives
// "C:\Zel\Sounds\1-01-Horn.wav"; "/opt/zel" gets a "/" added and gives
// "/opt/zel/Sounds/1-01-Horn.wav". An empty folder gives the relative path alone, with "/" and no
// leading separator.
std::string DefaultSoundFile(const TSoundEventInfo& event, std::string_view programFolder) {
    std::string out(programFolder);
    char sep = '/';
    if (!out.empty() && (out.back() == '\\' || out.back() == '/'))
        sep = out.back();
    else if (!out.empty())
        out += sep;
    // The table spells its paths with "\", so that is the one character to replace.
    for (char c : event.defaultFile) out += (c == '\\') ? sep : c;
    return out;
}

}  // namespace zel
