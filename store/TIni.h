#pragma once
// The settings object: the registry INI view with the per-session options of the product tabs and
// the utility's five cached window settings.
//
// Contract
// - Construction opens the view on the root (creating nothing) and reads the window settings from
//   the "Window" key under the version key of the given own locator (the utility's own version,
//   which the caller looks up; the constructor reads no program file); a missing key or value, or
//   a value of another type, gives the defaults (StripLine true, GridLine true, StripColorOdd
//   0xFFFFFF, StripColorEven 0xE5E5E5, ConfirmAppOnExit true). Without a product or version key
//   in the locator (the default: an empty one) nothing is read and nothing is written back.
// - Destruction writes the five cached settings back to that key (creating it) and closes the
//   open key. A registry error there is swallowed (nothing can report it at that point); call
//   SaveWindowSettings() first to see it.
// - Every per-session operation reads or writes one value in the subkey Section() of the open key
//   (normally a "Sessions" key). Readers give the documented default for a missing key or value
//   and raise reg::RegistryError (invalid data) for a value that is not text; writers create the
//   session key.
// - Section() holds at most 32 characters: longer names are cut.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/timezones/TimeZoneInformation.h"
#include "store/TRegIniFile.h"
#include "store/TSessionLocator.h"

namespace zel {

// Commands with a confirmation flag "CONFIRM_" + command text, by index.
enum class TConfirmCommand : int {
    Add = 0,
    Alter = 1,
    Broadcast = 2,
    Delete = 3,
    Freeze = 4,
    NextFile = 5,
    Release = 6,
    Thaw = 7,
    Submit = 8,
    Continue = 9,
    AddAlter = 10,
    Restore = 11,
};
inline constexpr int kConfirmCommandCount = 12;
// "ADD", "ALTER", ... "RESTORE"; raises std::out_of_range for an index outside the table.
std::string_view ConfirmCommandText(TConfirmCommand command);

// "Multi_ACL": how a broadcast changes access-control entries.
enum class TMultiACL : int { Add = 0, Repl = 1 };
// "Multi_Command": which objects a broadcast command touches.
enum class TMultiCommand : int { Add = 0, Alter = 1, Both = 2 };

class TIni : public TRegIniFile {
  public:
    explicit TIni(std::shared_ptr<reg::Hive> hive = reg::Hive::current(),
                  const TSessionLocator& own = TSessionLocator{});
    ~TIni() override;

    // Cached window settings (read by the constructor, written back by the destructor).
    bool StripLine = true;
    bool GridLine = true;
    uint32_t StripColorOdd = 0xFFFFFF;   // 0x00BBGGRR
    uint32_t StripColorEven = 0xE5E5E5;  // 0x00BBGGRR
    bool ConfirmAppOnExit = true;

    // Writes the cached window settings to the own "Window" key now (raises on registry errors).
    void SaveWindowSettings();

    static constexpr size_t kSectionLength = 32;
    const std::string& Section() const { return section_; }
    // Cut to 32 characters (whole UTF-8 characters).
    void SetSection(std::string_view name);

    // "DisableUserDeletes" / "DisableObjectDeletes": word booleans ("TRUE" / "FALSE"; read true
    // for YES, Y, ON, TRUE, T in any case with blanks around), default false.
    bool ReadDisableUserDeletes() const;
    void WriteDisableUserDeletes(bool value);
    bool ReadDisableObjectDeletes() const;
    void WriteDisableObjectDeletes(bool value);

    // "CONFIRM_" + command text: boolean, default true.
    bool ReadConfirm(TConfirmCommand command) const;
    void WriteConfirm(TConfirmCommand command, bool value);
    // "CONFIRM_MULTI": boolean, default true.
    bool ReadConfirmMulti() const;
    void WriteConfirmMulti(bool value);

    // "AutoLogoff": minutes, default 30; the read keeps the low 16 bits of the stored number.
    int16_t ReadAutoLogoff() const;
    void WriteAutoLogoff(int16_t minutes);

    // "CompleteDelete": boolean, default false.
    bool ReadCompleteDelete() const;
    void WriteCompleteDelete(bool value);

    // "MenuOptions": text of two-letter feature codes, default "SMPMLSRQBW".
    std::string ReadMenuOptions() const;
    void WriteMenuOptions(std::string_view value);

    // "Multi_ACL": "ADD" / "REPL" (trimmed, any case); other text reads as Add. Default "ADD".
    TMultiACL ReadMultiACL() const;
    void WriteMultiACL(TMultiACL value);
    // "Multi_Command": "ADD" / "ALTER" / "BOTH"; other text reads as Both. Default "BOTH".
    TMultiCommand ReadMultiCommand() const;
    void WriteMultiCommand(TMultiCommand value);

    static constexpr size_t kSubVolOwnerLength = 27;
    // "SubVolOwner": text, default empty; the read is cut to 27 characters.
    std::string ReadSubVolOwner() const;
    void WriteSubVolOwner(std::string_view value);

    // "Broadcast_Select": boolean, default false.
    bool ReadBroadcastSelect() const;
    void WriteBroadcastSelect(bool value);

    // "JobAttachment": text, default ".TXT".
    std::string ReadJobAttachment() const;
    void WriteJobAttachment(std::string_view value);

    // Subkey "DefaultACLs" of the session: one "name=value" line per value, empty when missing.
    std::vector<std::string> ReadDefaultACLs() const;
    // Replaces the subkey in one transaction: erases it, then writes one text value per distinct
    // name (names compare without case; the first line of a name gives its value). An empty list
    // leaves no subkey. A line without "=" or with an empty name raises std::invalid_argument
    // before anything is changed.
    void WriteDefaultACLs(const std::vector<std::string>& lines);

    // "GMTOffset": minutes east of UTC, as integer text (write only).
    void WriteGMTOffset(int32_t minutes);
    // "TZI": the 172-byte time-zone record as REG_BINARY (write only).
    void WriteTZI(const TTimeZoneInformation& zone);
    // The machine's current time zone (no registry access).
    static TTimeZoneInformation SystemTimeZone();

  private:
    std::string subSection(std::string_view name) const;
    std::string section_;
    // The own version's "Window" key; empty without an own version.
    std::string windowKey_;
};

}  // namespace zel
