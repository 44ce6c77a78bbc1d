#pragma once
// The per-type validation of a Guardian object combo box, as one function of the box's settings
// and its text: it answers whether the text is acceptable and builds the complete message that
// tells the user what was expected and what was found. Showing the message is the caller's task.
//
// An empty text is valid for every type unless the options hold ccoMustEnter. Otherwise the rule
// of the type decides (kZELComboRules); a type number outside the enumeration is checked as
// cctNoEntry. The message always ends with ".  Found " and the text when the text without
// surrounding blanks is not empty, and with ".  No entry found" otherwise.
//
// The four user lookups are the host's; a lookup that is not assigned reports no error and finds
// nothing. Lookup handlers may raise; their exceptions pass through unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "guardian/NameScope.h"
#include "guardian/TZELComboMenu.h"
#include "guardian/TZELComboType.h"

namespace zel {

using tUserType = int;
using tUserError = int;  // 0: no error

// OnValidID / OnValidNm: checks a user id or name of the given user type; returns the error.
using TValidateUserJacket = std::function<tUserError(const std::string& name, tUserType type)>;

// OnFindNm / OnFindID: looks up the name of an id, or the id of a name.
struct TFoundUser {
    std::string value;     // the user name or user id found; empty when none
    tUserError error = 0;  // the lookup's error (not used by validation)
};
using TFindUserJacket = std::function<TFoundUser(const std::string& key)>;

// The settings of a box that validation reads. The menu is the box's own (buildZELComboMenu).
struct TZELComboRules {
    TZELComboType cType = cctNoEntry;
    tONameType cOnameType = ONT_NetworkSpecific;
    int cULimit = 0;
    int cLLimit = 0;
    TZELComboOptions cOptions;
    std::span<const TZELMenuEntry> menu;
    TValidateUserJacket OnValidID;
    TValidateUserJacket OnValidNm;
    TFindUserJacket OnFindNm;
    TFindUserJacket OnFindID;
    std::string shortDateFormat = "M/d/yyyy";  // the user's short date format (ShortDate.h)
    int currentYear = 0;                       // 0: the current calendar year
};

struct TZELValidation {
    bool valid = true;
    std::string message;
};

TZELValidation validateZELCombo(const TZELComboRules& box, std::string_view text);

// The user type handed to OnValidID and OnValidNm for a name scope.
tUserType userTypeOf(tONameType scope);

// Menu match: the text equals, without regard to case and without a trailing parenthesised
// remark on either side, the caption of a value item of the menu (sub-menus searched depth-first);
// an entry without action matches only the text "*". Commands ("Clear", "Browse ...") never match.
bool zelMenuMatch(std::span<const TZELMenuEntry> menu, std::string_view text);

// ---- The rule table, one row per combo type in the order of TZELComboType.
enum class TZELRule : uint8_t {
    Always,
    MenuMatch,
    SystemName,        // isValidSystemName, stars allowed
    Volume,            // kind 1
    Subvolume,         // kind 2
    DiskFile,          // kind 3
    DiskFileOrVolume,  // kind 3, or else kind 1
    DiskFileOrSubvol,  // kind 3, or else kind 2
    OutputFile,
    Process,         // kind 6
    Subprocess,      // kind 7
    Device,          // kind 4
    Subdevice,       // kind 5
    Terminal,        // process without keywords limit 8, or else device limit 8
    ObjectTypeName,  // objectTypeName(objectTypeFromName(text)) == text
    UserName,        // isValidUserName
    IdNumber,        // isValidIdNumber
    ValidId,         // OnValidID reports no error
    NewUserId,       // ... and OnFindNm finds no name
    ValidName,       // OnValidNm reports no error
    NewUserName,     // ... and OnFindID finds no id
    UserOrAlias,     // OnValidNm, or else isValidUserName
    UserNameOrId,    // OnValidNm, or else OnValidID
    G90Security,
    Permissions,
    StringLength,
    Date,
    Days,
    DaysOrDate,
    Integer,
    NonZeroInteger,
};

struct TZELRuleRow {
    TZELComboType type;
    TZELRule rule;
    std::string_view message;  // the numbers of StringLength and the integers are appended
    bool withScope;            // the message ends with ", " and the scope's description
};

extern const std::array<TZELRuleRow, kZELComboTypeCount> kZELComboRules;

}  // namespace zel
