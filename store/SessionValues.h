#pragma once
// The values of one session key: name, kind and default, as one table that every reader and
// writer of session values takes them from (the new-session initializer, the explorer's list,
// `zelsession list`, the export and the session record).
//
// Contract
// - Names compare without case, as the registry compares them.
// - Kinds and their stored form:
//     text         REG_SZ as it is
//     flag         REG_SZ "1" / "0"; read as a decimal integer, non-zero = true
//     number       REG_SZ decimal text
//     dword        REG_DWORD, 4 bytes little-endian (read with ReadRegDword)
//     bytes        REG_BINARY
//     wordFlag     REG_SZ "TRUE" / "FALSE"; true for YES, Y, ON, TRUE, T
//     enumeration  REG_SZ, one word of a list
//     subkey       a subkey of the session key ("DefaultACLs")
// - defaultValue is the default as stored text (decimal digits for numbers and DWORDs); an entry
//   whose value is write-only has an empty default. Sound files are relative to the program's
//   folder (relativeToProgram).
// - The table lists the fourteen values of a new session first, in the order the initializer
//   writes them (newSession); every other value follows.
// - Lookups of a name the table does not hold raise std::out_of_range: a misspelt name in code is
//   a fault, never a silent default.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zel {

enum class TValueKind : uint8_t { text, flag, number, dword, bytes, wordFlag, enumeration, subkey };

struct TSessionValue {
    std::string_view name;
    TValueKind kind;
    std::string_view defaultValue;
    bool newSession = false;         // written by InitSessionDefaults with its default
    bool relativeToProgram = false;  // the default is a path below the program's folder
    bool logon = false;              // a logon value: copies, drags, exports and mails carry it
                                     // only when "ExportLogonInfo" is set
};

// Every value of a session.
std::span<const TSessionValue> SessionValues();
// The entry of a name (compared without case); raises std::out_of_range when there is none.
const TSessionValue& SessionValue(std::string_view name);
// The entry of a name, or nullptr (for names read from the registry).
const TSessionValue* FindSessionValue(std::string_view name);
// The default of a text, flag, enumeration or word-flag value as stored.
std::string_view SessionDefaultText(std::string_view name);
// The default of a number or DWORD value.
int64_t SessionDefaultNumber(std::string_view name);
// The default as a flag ("1" is true).
bool SessionDefaultFlag(std::string_view name);

// The eight sound events, in the order CI, CW, CC, EM, EI, EC, EX, LT.
struct TSoundEventInfo {
    std::string_view code;         // "CI"
    std::string_view caption;      // "Console - Information"
    std::string_view flagName;     // "Snd CI"
    std::string_view fileName;     // "Snd CI Play"
    std::string_view defaultFile;  // "Sounds\1-01-Horn.wav", below the program's folder
    std::string_view checkBox;     // chkConInfo
    std::string_view fileField;    // cboConInfo
    std::string_view tryButton;    // cmdConInfo
};
std::span<const TSoundEventInfo> SoundEvents();
// The default file of a sound: the program's folder (with its trailing separator) followed by the
// relative path, its "\" separators turned into the folder's own separator.
std::string DefaultSoundFile(const TSoundEventInfo& event, std::string_view programFolder);

// The four values of the explorer's session list, with their defaults.
inline constexpr std::string_view kValueHostAddress = "Host_IP_Addr";
inline constexpr std::string_view kValuePort = "TcpIp_Port";
inline constexpr std::string_view kValueServer = "Server";
inline constexpr std::string_view kValueComment = "Comment_Remarks";

}  // namespace zel
