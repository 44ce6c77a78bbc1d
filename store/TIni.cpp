/*
 * Keeps two kinds of settings with different lifetimes. The window settings are read once by the
 * constructor into public fields and stored again by SaveWindowSettings, which the destructor also
 * calls. The per-session options are not cached: each accessor goes straight to the registry, in
 * the subkey named by section_, so the parent key must be open and SetSection called before they
 * are used. Readers take their defaults from the session value table, and enumerations are
 * converted through word lists whose positions are the enumerator values.
 */
#include "store/TIni.h"

#include <array>
#include <stdexcept>

#include "store/SessionValues.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

// Indexed by TConfirmCommand, so the order must follow the enumerators: AddAlter is 10 and gives
// "ADD/ALTER". A new command needs an entry here, a higher kConfirmCommandCount and a "CONFIRM_"
// row in the session value table, or ReadConfirm raises std::out_of_range.
constexpr std::array<std::string_view, kConfirmCommandCount> kConfirmCommands = {
    "ADD",     "ALTER", "BROADCAST", "DELETE",   "FREEZE",    "NEXTFILE",
    "RELEASE", "THAW",  "SUBMIT",    "CONTINUE", "ADD/ALTER", "RESTORE",
};
// Positions are the TMultiACL values: Repl is 1.
constexpr std::array<std::string_view, 2> kMultiACL = {"ADD", "REPL"};
// Positions are the TMultiCommand values: Both is 2.
constexpr std::array<std::string_view, 3> kMultiCommand = {"ADD", "ALTER", "BOTH"};

// Turns stored text into a list index, or into the caller's fallback when no word matches, so
// hand-edited text never raises here. The text is trimmed and upper-cased first, which is why the
// list words must be upper case: " repl " gives 1 in kMultiACL.
template <size_t N>
int lookUp(const std::array<std::string_view, N>& list, const std::string& text, int otherwise) {
    std::string key = UpperAscii(Trim(text));
    for (size_t i = 0; i < N; ++i)
        if (list[i] == key) return static_cast<int>(i);
    return otherwise;
}

template <size_t N>
std::string_view textAt(const std::array<std::string_view, N>& list, int index) {
    // An enum class over int can hold a value outside its enumerators through a cast, so the index
    // is checked before it reaches the array. The sign test comes first because a negative index
    // would turn into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= N)
        throw std::out_of_range("enumeration index " + std::to_string(index) + " out of range");
    return list[static_cast<size_t>(index)];
}

}  // namespace

std::string_view ConfirmCommandText(TConfirmCommand command) {
    return textAt(kConfirmCommands, static_cast<int>(command));
}

TIni::TIni(std::shared_ptr<reg::Hive> hive, const TSessionLocator& own)
    : TRegIniFile(std::move(hive)) {
    // An empty windowKey_ is the switch for "no own version": both the constructor and
    // SaveWindowSettings stop on it.
    if (const std::string version = own.versionKeyPath(); !version.empty())
        windowKey_ = version + "\\Window";
    const std::string& window = windowKey_;
    // The fields then keep their member initializers, which must stay equal to the defaults passed
    // below.
    if (window.empty()) return;
    // A value of another type (written by hand or by another program) gives its default: the
    // program-wide object is made at start-up, where an error cannot end a command.
    auto readBool = [&](std::string_view name, bool def) {
        try {
            return ReadBool(window, name, def);
        } catch (const reg::RegistryError& e) {
            // Only a wrong value type falls back to the default. Any other registry error leaves
            // the constructor, and since the destructor does not run for an object that was never
            // completed, no defaults are written over the stored settings.
            if (e.code() != reg::RegError::invalidData) throw;
            return def;
        }
    };
    // Colours pass through the signed integer calls and are cast back, which keeps all 32 bits:
    // 0xE5E5E5 travels as 15066597.
    auto readColour = [&](std::string_view name, uint32_t def) {
        try {
            return static_cast<uint32_t>(ReadInteger(window, name, static_cast<int32_t>(def)));
        } catch (const reg::RegistryError& e) {
            if (e.code() != reg::RegError::invalidData) throw;
            return def;
        }
    };
    StripLine = readBool("StripLine", true);
    GridLine = readBool("GridLine", true);
    StripColorOdd = readColour("StripColorOdd", 0xFFFFFF);
    StripColorEven = readColour("StripColorEven", 0xE5E5E5);
    ConfirmAppOnExit = readBool("ConfirmAppOnExit", true);
}

TIni::~TIni() {
    try {
        // Changes to the public fields are stored here even when nobody called SaveWindowSettings.
        // No exception may leave a destructor, as that would end the program.
        SaveWindowSettings();
        CloseKey();
    } catch (...) {
        // Released at the end of the program or of a dialog: there is no command left to end and
        // no window to report to; the settings stay as they were stored before.
    }
}

void TIni::SaveWindowSettings() {
    const std::string& window = windowKey_;
    if (window.empty()) return;
    // Groups the five writes: if one raises, commit is not reached and the stored settings stay a
    // consistent set.
    reg::Hive::Transaction transaction(*hive());
    WriteBool(window, "StripLine", StripLine);
    WriteBool(window, "GridLine", GridLine);
    WriteInteger(window, "StripColorOdd", static_cast<int32_t>(StripColorOdd));
    WriteInteger(window, "StripColorEven", static_cast<int32_t>(StripColorEven));
    WriteBool(window, "ConfirmAppOnExit", ConfirmAppOnExit);
    transaction.commit();
}

void TIni::SetSection(std::string_view name) {
    section_ = CutCharacters(name, kSectionLength);
}

// With section "Prod" the name "DefaultACLs" becomes "Prod\DefaultACLs"; with no section it stays
// "DefaultACLs".
std::string TIni::subSection(std::string_view name) const {
    // With an empty Section the subkey belongs to the open key; joining with "\" would make it
    // a path from the root.
    return section_.empty() ? std::string(name) : section_ + "\\" + std::string(name);
}

// The default "OFF" is not among the words TextIsTrue accepts, so a missing value reads as false.
// A stored "1" reads as false too, unlike in the flags read with ReadBool.
bool TIni::ReadDisableUserDeletes() const {
    return TextIsTrue(
        ReadString(section_, "DisableUserDeletes", SessionDefaultText("DisableUserDeletes")));
}
void TIni::WriteDisableUserDeletes(bool value) {
    WriteString(section_, "DisableUserDeletes", BoolText(value));
}
bool TIni::ReadDisableObjectDeletes() const {
    return TextIsTrue(
        ReadString(section_, "DisableObjectDeletes", SessionDefaultText("DisableObjectDeletes")));
}
void TIni::WriteDisableObjectDeletes(bool value) {
    WriteString(section_, "DisableObjectDeletes", BoolText(value));
}

bool TIni::ReadConfirm(TConfirmCommand command) const {
    // The same built name serves as registry value and as key into the default table, for example
    // "CONFIRM_ADD/ALTER". The default is looked up even when a value is stored.
    const std::string name = "CONFIRM_" + std::string(ConfirmCommandText(command));
    return ReadBool(section_, name, SessionDefaultFlag(name));
}
void TIni::WriteConfirm(TConfirmCommand command, bool value) {
    WriteBool(section_, "CONFIRM_" + std::string(ConfirmCommandText(command)), value);
}
bool TIni::ReadConfirmMulti() const {
    return ReadBool(section_, "CONFIRM_MULTI", SessionDefaultFlag("CONFIRM_MULTI"));
}
void TIni::WriteConfirmMulti(bool value) {
    WriteBool(section_, "CONFIRM_MULTI", value);
}

int16_t TIni::ReadAutoLogoff() const {
    auto stored = static_cast<uint32_t>(ReadInteger(
        section_, "AutoLogoff", static_cast<int32_t>(SessionDefaultNumber("AutoLogoff"))));
    // Keeps the low 16 bits and reads them as signed: 65566 (0x1001E) gives 30, 40000 gives
    // -25536, and a stored -1 stays -1.
    return static_cast<int16_t>(static_cast<uint16_t>(stored & 0xFFFFu));
}
void TIni::WriteAutoLogoff(int16_t minutes) {
    WriteInteger(section_, "AutoLogoff", minutes);
}

bool TIni::ReadCompleteDelete() const {
    return ReadBool(section_, "CompleteDelete", SessionDefaultFlag("CompleteDelete"));
}
void TIni::WriteCompleteDelete(bool value) {
    WriteBool(section_, "CompleteDelete", value);
}

std::string TIni::ReadMenuOptions() const {
    return ReadString(section_, "MenuOptions", SessionDefaultText("MenuOptions"));
}
void TIni::WriteMenuOptions(std::string_view value) {
    WriteString(section_, "MenuOptions", value);
}

// The fallback 0 is Add, the same as the table default "ADD"; the two must change together.
TMultiACL TIni::ReadMultiACL() const {
    return static_cast<TMultiACL>(
        lookUp(kMultiACL, ReadString(section_, "Multi_ACL", SessionDefaultText("Multi_ACL")), 0));
}
void TIni::WriteMultiACL(TMultiACL value) {
    WriteString(section_, "Multi_ACL", textAt(kMultiACL, static_cast<int>(value)));
}
// The fallback 2 is Both, matching the table default "BOTH".
TMultiCommand TIni::ReadMultiCommand() const {
    return static_cast<TMultiCommand>(
        lookUp(kMultiCommand,
               ReadString(section_, "Multi_Command", SessionDefaultText("Multi_Command")), 2));
}
void TIni::WriteMultiCommand(TMultiCommand value) {
    WriteString(section_, "Multi_Command", textAt(kMultiCommand, static_cast<int>(value)));
}

// The cut applies to the read alone; WriteSubVolOwner passes its text on at full length.
std::string TIni::ReadSubVolOwner() const {
    return CutCharacters(ReadString(section_, "SubVolOwner", SessionDefaultText("SubVolOwner")),
                         kSubVolOwnerLength);
}
void TIni::WriteSubVolOwner(std::string_view value) {
    WriteString(section_, "SubVolOwner", value);
}

bool TIni::ReadBroadcastSelect() const {
    return ReadBool(section_, "Broadcast_Select", SessionDefaultFlag("Broadcast_Select"));
}
void TIni::WriteBroadcastSelect(bool value) {
    WriteBool(section_, "Broadcast_Select", value);
}

std::string TIni::ReadJobAttachment() const {
    return ReadString(section_, "JobAttachment", SessionDefaultText("JobAttachment"));
}
void TIni::WriteJobAttachment(std::string_view value) {
    WriteString(section_, "JobAttachment", value);
}

std::vector<std::string> TIni::ReadDefaultACLs() const {
    return ReadSectionValues(subSection("DefaultACLs"));
}

void TIni::WriteDefaultACLs(const std::vector<std::string>& lines) {
    // Checked first so that bad input never leaves the template erased.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : lines) {
        // Splits at the first "=", so "A=B=C" gives name "A" and value "B=C". "A=" is accepted
        // with an empty value, while "=B" is refused.
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            throw std::invalid_argument("Invalid access-control entry: '" + line + "'.");
        std::string name = line.substr(0, eq);
        // Without this check a later line would overwrite the earlier one, as registry names
        // ignore case: of "Ann=R" and "ANN=W" only "Ann=R" is kept.
        bool seen = false;
        for (const auto& entry : entries)
            if (reg::namesEqual(entry.first, name)) seen = true;
        if (!seen) entries.emplace_back(name, line.substr(eq + 1));
    }
    std::string section = subSection("DefaultACLs");
    // Erase and rewrite as one unit: a failure half-way keeps the previous template.
    reg::Hive::Transaction transaction(*hive());
    // Erasing first removes names that are no longer in the list. With no entries the loop writes
    // nothing, so the subkey stays gone.
    if (SectionExists(section)) EraseSection(section);
    for (const auto& [name, value] : entries) WriteString(section, name, value);
    transaction.commit();
}

// The sign is kept: five hours behind UTC is stored as -300.
void TIni::WriteGMTOffset(int32_t minutes) {
    WriteInteger(section_, "GMTOffset", minutes);
}

void TIni::WriteTZI(const TTimeZoneInformation& zone) {
    WriteBinaryData(section_, "TZI", zone.toBytes());
}

TTimeZoneInformation TIni::SystemTimeZone() {
    return SystemTimeZoneInformation();
}

}  // namespace zel
