// The type's rule and its message come from one table row, so that the table reads like the list
// of rules a reviewer holds it against; only the rules that call the host or build numbers into
// the message have more than a line of code.
#include "guardian/ZELComboValidation.h"

#include "store/StringUtils.h"

#include <chrono>

#include "guardian/CharClass.h"
#include "guardian/GuardianNames.h"
#include "guardian/ObjectType.h"
#include "guardian/ShortDate.h"
#include "store/TextToInt.h"

namespace zel {

using R = TZELRule;

// Decides whether the text of a Guardian object combo box suits the box's type, and words the
// message that goes with the answer. Control runs from validateZELCombo, which passes over the
// rule for an optional empty text, to applyRule, which picks the table row by type number and
// hands the text to a name checker, the box's menu or the box's own user handlers.
// validateZELCombo then adds what was found. Nothing is kept between calls: the settings come in
// with the box. The table is constexpr so that its row order can be checked at compile time.
constexpr std::array<TZELRuleRow, kZELComboTypeCount> kZELComboRules = {{
    {cctNoEntry, R::MenuMatch, "You must not enter a value for this field", false},
    {cctNone, R::Always, "", false},
    {cctEnum, R::MenuMatch, "Invalid Entry - right click for valid entries", false},
    {cctNode, R::SystemName, "Expecting a System Name", false},
    {cctVolume, R::Volume, "Expecting a Volume Name", true},
    {cctSubVolume, R::Subvolume, "Expecting a SubVolume Name", true},
    {cctFile, R::DiskFile, "Expecting a File Name", true},
    {cctOutFile, R::OutputFile, "Expecting an Output File Name", false},
    {cctProcess, R::Process, "Expecting a Process Name", true},
    {cctSubProcess, R::Subprocess, "Expecting a SubProcess Name", true},
    {cctDevice, R::Device, "Expecting a Device Name", true},
    {cctSubDevice, R::Subdevice, "Expecting a SubDevice Name", true},
    {cctObjectType, R::ObjectTypeName, "Expecting an Object Type Name", false},
    {cctObject_Type, R::ObjectTypeName, "Expecting an Object Type Name", false},
    {cctObjectScope, R::MenuMatch, "Expecting an Object Type Name", false},
    {cctAlias, R::UserName, "Expecting an Alias Name", false},
    {cctGroupId, R::IdNumber, "Expecting a Group Id", false},
    {cctMemberId, R::IdNumber, "Expecting a Member Id", false},
    {cctUserId, R::ValidId, "Expecting a User Id", true},
    {cctNewUserId, R::NewUserId, "Expecting a new User Id", true},
    {cctGroupName, R::UserName, "Expecting a Group Name", false},
    {cctMemberName, R::UserName, "Expecting a Member Name", false},
    {cctUserName, R::ValidName, "Expecting a User Name", true},
    {cctNewUserName, R::NewUserName, "Expecting a new User Name", true},
    {cctUserGroup, R::UserName, "Expecting a User Group Name", false},
    {cctAudit, R::MenuMatch, "Expecting an Audit Type", false},
    {cctFreezeOrThaw, R::MenuMatch, "Expecting FREEZE or THAW", false},
    {cctG90Security, R::G90Security,
     "Expecting a G90 Security String - enter 4 of \"-,U,C,N,O,G,A\"", false},
    {cctPermissions, R::Permissions,
     "Expecting a Permission String - enter up to 6 of \"R,W,E,P,C,O\"", false},
    {cctUserOrAlias, R::MenuMatch, "Expecting User or Alias", false},
    {cctSet, R::MenuMatch, "Expecting Heading/NoHeading,Single/Double/CSV", false},
    {cctOnOff, R::MenuMatch, "Expecting ON/OFF/NONE", false},
    {cctUserOrObject, R::MenuMatch, "Expecting User or Object", false},
    {cctYorN, R::MenuMatch, "Expecting Y or N", false},
    {cctNorY, R::MenuMatch, "Expecting N or Y", false},
    {cctTorF, R::MenuMatch, "Expecting TRUE or FALSE", false},
    {cctGrantOrDeny, R::MenuMatch, "Expecting \"    \"  or DENY", false},
    {cctInteger, R::Integer, "Expecting a non-zero number from ", false},
    {cctString, R::StringLength, "Expecting Text - From ", false},
    {cctDate, R::Date, "Expecting a valid date", false},
    {cctDays, R::Days, "Expecting a valid number of days", false},
    {cctDateAndDays, R::DaysOrDate, "Expecting a valid date or number of days", false},
    {cctPool, R::Subvolume, "Expecting an Audit Pool Name", true},
    {cctUserAndAlias, R::UserOrAlias, "Expecting a User or Alias Name", true},
    {cctUserAndId, R::UserNameOrId, "Expecting a User Name or Id", true},
    {cctSecurityGroup, R::MenuMatch, "Expecting a Security Group Name", false},
    {cctTerminal, R::Terminal, "Expecting a Terminal Name", false},
    {cctSwap, R::DiskFileOrVolume, "Expecting a Swap Name", true},
    {cctPoolAndFile, R::DiskFileOrSubvol, "Expecting a Pool or File Name", true},
    {cctAuditplusU, R::MenuMatch, "Expecting an Audit Type", false},
    {cctCpu, R::Integer, "Expecting a non-zero number from ", false},
    {cctPri, R::NonZeroInteger, "Expecting a non-zero number from ", false},
    {cctRO, R::MenuMatch, "Expecting N or Y", false},
    {cctPolicy, R::Subvolume, "Expecting a SubVolume Name", true},
    {cctScript, R::DiskFile, "Expecting a File Name", true},
    {cctOSSFile, R::Always, "", false},
}};

// applyRule indexes the table by type number and does not look at the row's own type, so a
// misplaced row would give a box another type's rule and message. A forgotten row is caught too:
// the array fills the gap at its end with zeros, and that row's type then reads as cctNoEntry
// instead of cctOSSFile.
constexpr bool rowsInTypeOrder() {
    for (int i = 0; i < kZELComboTypeCount; ++i) {
        if (kZELComboRules[size_t(i)].type != TZELComboType(i)) return false;
    }
    return true;
}
static_assert(rowsInTypeOrder(), "one rule row per combo type, in the order of TZELComboType");

namespace {

// Only the text is folded to capitals, so the allowed list must be written in capitals. Order and
// repeats do not matter, and an empty text passes; a caller that needs a certain length has to
// check it.
bool allOf(std::string_view text, std::string_view allowed) {
    for (char c : text) {
        if (allowed.find(asciiUpper(c)) == std::string_view::npos) return false;
    }
    return true;
}

// Characters, not bytes: a UTF-8 sequence counts once.
size_t characterCount(std::string_view text) {
    // UTF-8 continuation bytes have the top bits 10, so the mask gives 0x80 and they add nothing.
    // For the bytes 0xC3 0xA9 the first gives 0xC0 and counts, the second gives 0x80 and does not:
    // one character.
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0u) != 0x80u;
    return n;
}

// Both limits belong to the range, and a text that textToInt cannot read is refused. With the
// default limits, 0 and 0, only the number 0 passes, so the limits have to be set before the text
// is checked.
bool integerIn(std::string_view text, int lower, int upper) {
    const auto v = textToInt(text);
    return v && *v >= lower && *v <= upper;
}

int yearOf(const TZELComboRules& box) {
    // A year set in the box wins over the clock, which keeps date checks repeatable.
    if (box.currentYear != 0) return box.currentYear;
    using namespace std::chrono;
    return int(year_month_day(floor<days>(system_clock::now())).year());
}

// NONE, in any case, is accepted beside real dates and is tried first, so it does not depend on
// the date format or the year.
bool isDate(const TZELComboRules& box, std::string_view text) {
    return SameTextAscii(text, "NONE") || isValidShortDate(text, box.shortDateFormat, yearOf(box));
}

// Error 0 for a handler that is not assigned means that ValidId and ValidName then accept whatever
// text reaches them. The scope is turned into the user type here, so the handlers do not see the
// scope itself.
tUserError validateWith(const TValidateUserJacket& jacket, std::string_view text, tONameType s) {
    return jacket ? jacket(std::string(text), userTypeOf(s)) : 0;
}

// An empty result stands both for a missing handler and for a user not found; the two rules for
// new users read either one as free to use.
std::string findWith(const TFindUserJacket& jacket, std::string_view text) {
    return jacket ? jacket(std::string(text)).value : std::string();
}

std::string withScope(std::string_view message, tONameType scope) {
    std::string m(message);
    m += ", ";
    m += nameScopeDescription(scope);
    return m;
}

// Runs the type's rule; on return `message` holds the type's message.
bool applyRule(const TZELComboRules& box, std::string_view text, std::string& message) {
    // The bound check keeps a type number of 56 or more from reading past the table.
    const TZELRuleRow& row = kZELComboRules[box.cType < kZELComboTypeCount ? box.cType : 0];
    const tONameType scope = box.cOnameType;
    // Set before the rule runs, because the cases return directly and some of them append to this
    // message or replace it.
    message = row.withScope ? withScope(row.message, scope) : std::string(row.message);
    // The lower limit comes first: the limits of cctCpu, -1 and 15, give "-1 to 15". The rules for
    // days use the same limits but leave them out of the message.
    const std::string numbers = std::to_string(box.cLLimit) + " to " + std::to_string(box.cULimit);
    switch (row.rule) {
        case R::Always:
            return true;
        case R::MenuMatch:
            return zelMenuMatch(box.menu, text);
        case R::SystemName:
            return isValidSystemName(text, true);
        case R::Volume:
            return isValidGuardianName(okVolume, text, scope);
        case R::Subvolume:
            return isValidGuardianName(okSubvolume, text, scope);
        case R::DiskFile:
            return isValidGuardianName(okDiskFile, text, scope);
        case R::DiskFileOrVolume:
            return isValidGuardianName(okDiskFile, text, scope) ||
                   isValidGuardianName(okVolume, text, scope);
        case R::DiskFileOrSubvol:
            return isValidGuardianName(okDiskFile, text, scope) ||
                   isValidGuardianName(okSubvolume, text, scope);
        case R::OutputFile:
            return isValidOutputFileName(text);
        case R::Process:
            return isValidGuardianName(okProcess, text, scope);
        case R::Subprocess:
            return isValidGuardianName(okSubprocess, text, scope);
        case R::Device:
            return isValidGuardianName(okDevice, text, scope);
        case R::Subdevice:
            return isValidGuardianName(okSubdevice, text, scope);
        case R::Terminal:
            return isValidProcessName(text, scope, false, 8) || isValidDeviceName(text, scope, 8);
        case R::ObjectTypeName:
            // The text must survive the round trip from name to type and back unchanged, so a
            // spelling or case that differs from the one objectTypeName returns is refused even if
            // objectTypeFromName recognises it.
            return objectTypeName(objectTypeFromName(text)) == text;
        case R::UserName:
            return isValidUserName(text);
        case R::IdNumber:
            return isValidIdNumber(text);
        case R::ValidId:
            return validateWith(box.OnValidID, text, scope) == 0;
        case R::NewUserId:
            // The host's check comes before the lookup. A failure here keeps the table's message,
            // while an id already in use replaces the whole message, scope description included.
            if (validateWith(box.OnValidID, text, scope) != 0) return false;
            if (findWith(box.OnFindNm, text).empty()) return true;
            message = "Expecting a new User Id.  This one exists";
            return false;
        case R::ValidName:
            return validateWith(box.OnValidNm, text, scope) == 0;
        case R::NewUserName:
            if (validateWith(box.OnValidNm, text, scope) != 0) return false;
            // The mirror of NewUserId with the handlers changed over: the name is checked by
            // OnValidNm and searched by OnFindID, so an id coming back means the name is taken.
            if (findWith(box.OnFindID, text).empty()) return true;
            message = "Expecting a new User Name.  This one already exists in cache";
            return false;
        case R::UserOrAlias:
            // isValidUserName is asked only after the host has reported an error, so a name the
            // host refuses can still pass by its form.
            return validateWith(box.OnValidNm, text, scope) == 0 || isValidUserName(text);
        case R::UserNameOrId:
            return validateWith(box.OnValidNm, text, scope) == 0 ||
                   validateWith(box.OnValidID, text, scope) == 0;
        case R::G90Security:
            // Exactly four characters, without trimming: "NUNU" and "nunu" pass, "NUN" and "NUNU "
            // do not. The digits 0 to 7 are accepted besides the characters the message lists.
            return text.size() == 4 && allOf(text, "-UCNOGA01234567");
        case R::Permissions: {
            // Blanks around the text are dropped before the length is taken, but blanks or commas
            // inside it are refused: " RWE " passes, "R W" does not. Repeated letters count
            // towards the six, and a text of blanks alone passes.
            const std::string_view p = trimmed(text, TrimSet::blanks);
            return p.size() <= 6 && allOf(p, "RWEPCO");
        }
        case R::StringLength: {
            message += numbers + " long";
            const size_t n = characterCount(text);
            // The count is made signed before comparing. Against an unsigned count, a lower limit
            // of -1 would turn into a huge number and refuse every length.
            return box.cLLimit <= int64_t(n) && int64_t(n) <= box.cULimit;
        }
        case R::Date:
            return isDate(box, text);
        case R::Days:
            return integerIn(text, box.cLLimit, box.cULimit);
        case R::DaysOrDate:
            return integerIn(text, box.cLLimit, box.cULimit) || isDate(box, text);
        case R::Integer:
            message += numbers;
            return integerIn(text, box.cLLimit, box.cULimit);
        case R::NonZeroInteger:
            message += numbers;
            // Zero lies inside a range such as the -1 to 255 of cctPri, so the range check alone
            // would let it through. By the time of the second conversion the text is known to be a
            // number.
            return integerIn(text, box.cLLimit, box.cULimit) && textToInt(text) != 0;
    }
    // Reached only by a value outside TZELRule, since each case returns. Without a default label,
    // a compiler that checks enum switches can point out a new rule that has no case.
    return false;
}

}  // namespace

tUserType userTypeOf(tONameType scope) {
    // The position is the scope's number. The array takes its size from kNameScopeCount, so a
    // scope added without a value here would get 0 with no compile error, the same answer as a
    // scope out of range.
    static constexpr tUserType kUserTypes[kNameScopeCount] = {5, 6, 2, 0, 2, 1, 0, 7};
    return scope < kNameScopeCount ? kUserTypes[scope] : 0;
}

bool zelMenuMatch(std::span<const TZELMenuEntry> menu, std::string_view text) {
    const std::string_view wanted = withoutParenthesisedRemark(text);
    for (const TZELMenuEntry& entry : menu) {
        if (entry.action == TZELMenuAction::PutCaption &&
            SameTextAscii(withoutParenthesisedRemark(entry.caption), wanted)) {
            return true;
        }
        // This compares the raw text, remark included. Any other entry without action is no match
        // itself, though its children are still searched.
        if (entry.action == TZELMenuAction::None && text == "*" && entry.caption == "*") {
            return true;
        }
        // The original text is passed down because each level removes the remark itself. An empty
        // menu matches nothing, so a menu type without items refuses every text that reaches its
        // rule.
        if (zelMenuMatch(entry.children, text)) return true;
    }
    return false;
}

TZELValidation validateZELCombo(const TZELComboRules& box, std::string_view text) {
    TZELValidation result;
    // When the rule is skipped no handler is called, valid stays true and the message is only ".
    // No entry found".
    if (!text.empty() || box.cOptions.contains(ccoMustEnter)) {
        result.valid = applyRule(box, text, result.message);
    }
    // Trimming affects the wording only: a text of blanks has been through the rule, yet is
    // reported as no entry. The text is appended untrimmed, so 300 in a cctPri box ends as
    // "Expecting a non-zero number from -1 to 255.  Found 300".
    if (!trimmed(text, TrimSet::blanks).empty()) {
        result.message += ".  Found ";
        result.message += text;
    } else {
        result.message += ".  No entry found";
    }
    return result;
}

}  // namespace zel
