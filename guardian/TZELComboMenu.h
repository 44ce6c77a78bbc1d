#pragma once
// The right-click menu of a Guardian object combo box, as data: which entries each combo type
// offers, in order, and whether the "Clear" command ends the menu.
//
// A value item puts its caption, without a trailing parenthesised remark, into the box; a command
// carries its own action; an entry without action does nothing (the separator "-", and "*" of
// cctRO when the host is not a ZEL host). buildZELComboMenu returns entries the box owns by value.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "guardian/TZELComboType.h"

namespace zel {

enum class TZELMenuAction : uint8_t {
    None,          // separator, or an entry shown but not choosable
    PutCaption,    // value item: the caption without its remark becomes the text
    Clear,         // empties the box's text and its item list
    ClearText,     // empties the text only (cctEnum: the item list is the set of values)
    BrowseUser,    // browse request kind 1 by name (asks whether logged on first)
    BrowseAlias,   // browse request kind 6 (asks whether logged on first)
    BrowseUserId,  // browse request kind 1 by number
    BrowseGroup,   // browse request kind 0
};

struct TZELMenuEntry {
    std::string caption;
    TZELMenuAction action = TZELMenuAction::None;
    std::vector<TZELMenuEntry> children;  // a sub-menu; empty for a plain entry
    bool operator==(const TZELMenuEntry&) const = default;
};

// ---- The table.
struct TZELMenuItemSpec {
    std::string_view caption;
    TZELMenuAction action = TZELMenuAction::PutCaption;
};

enum class TZELMenuHost : uint8_t { Any, ZelHost, OtherHost };  // the answer of OnZEL

struct TZELMenuSpec {
    TZELComboType type;
    TZELMenuHost host;
    std::span<const TZELMenuItemSpec> entries;
    bool itemsFromList;  // cctEnum: one value item per entry of the box's item list
    bool clear;          // the "Clear" command ends the menu of an editable box
};

namespace menutables {

using A = TZELMenuAction;

inline constexpr TZELMenuItemSpec kObjectTypes[] = {
    {"DEVICE"},   {"SUBDEVICE"}, {"VOLUME"},     {"SUBVOLUME"},
    {"DISKFILE"}, {"PROCESS"},   {"SUBPROCESS"}, {"OBJECTTYPE"},
};
inline constexpr TZELMenuItemSpec kObjectTypesAndUser[] = {
    {"DEVICE"},  {"SUBDEVICE"},  {"VOLUME"},     {"SUBVOLUME"}, {"DISKFILE"},
    {"PROCESS"}, {"SUBPROCESS"}, {"OBJECTTYPE"}, {"USER"},
};
inline constexpr TZELMenuItemSpec kObjectScope[] = {
    {"ALL"},      {"DEVICE"},  {"SUBDEVICE"},  {"VOLUME"},     {"SUBVOLUME"},
    {"DISKFILE"}, {"PROCESS"}, {"SUBPROCESS"}, {"OBJECTTYPE"},
};
inline constexpr TZELMenuItemSpec kGroupName[] = {{"Browse Group...", A::BrowseGroup}};
inline constexpr TZELMenuItemSpec kAudit[] = {{"ALL"}, {"LOCAL"}, {"REMOTE"}, {"NONE"}};
inline constexpr TZELMenuItemSpec kAuditPlusU[] = {
    {"Undefined"}, {"ALL"}, {"LOCAL"}, {"REMOTE"}, {"NONE"}};
inline constexpr TZELMenuItemSpec kFreezeOrThaw[] = {{"FROZEN"}, {"THAWED"}};
inline constexpr TZELMenuItemSpec kUserOrAlias[] = {{"USER"}, {"ALIAS"}};
inline constexpr TZELMenuItemSpec kSet[] = {
    {"Heading"}, {"NoHeading"}, {"Single"}, {"Double"}, {"CSV"}};
inline constexpr TZELMenuItemSpec kOnOff[] = {{"ON"}, {"OFF"}, {"NONE"}};
inline constexpr TZELMenuItemSpec kUserOrObject[] = {{"USER"}, {"OBJECT"}};
inline constexpr TZELMenuItemSpec kYorN[] = {{"Y"}, {"N"}};
inline constexpr TZELMenuItemSpec kNorY[] = {{"N"}, {"Y"}};
inline constexpr TZELMenuItemSpec kTorF[] = {{"TRUE"}, {"FALSE"}};
inline constexpr TZELMenuItemSpec kGrantOrDeny[] = {{""}, {"DENY"}};
inline constexpr TZELMenuItemSpec kUserAndAlias[] = {{"Browse User...", A::BrowseUser},
                                                     {"Browse Alias...", A::BrowseAlias}};
inline constexpr TZELMenuItemSpec kUserAndId[] = {{"Browse User...", A::BrowseUser},
                                                  {"Browse User Id ...", A::BrowseUserId}};
inline constexpr TZELMenuItemSpec kSecurityGroup[] = {{"SECURITY-ADMINISTRATOR"},
                                                      {"SYSTEM-OPERATOR"}};
inline constexpr TZELMenuItemSpec kROZel[] = {{"*"}, {"N"}, {"Y"}};
inline constexpr TZELMenuItemSpec kROOther[] = {{"N"}, {"Y"}, {"*", A::None}};

}  // namespace menutables

// Types without a row offer nothing but the "Clear" command.
inline constexpr TZELMenuSpec kZELComboMenus[] = {
    {cctEnum, TZELMenuHost::Any, {}, true, true},
    {cctObjectType, TZELMenuHost::Any, menutables::kObjectTypes, false, false},
    {cctObject_Type, TZELMenuHost::Any, menutables::kObjectTypesAndUser, false, false},
    {cctObjectScope, TZELMenuHost::Any, menutables::kObjectScope, false, false},
    {cctGroupName, TZELMenuHost::Any, menutables::kGroupName, false, true},
    {cctAudit, TZELMenuHost::Any, menutables::kAudit, false, false},
    {cctAuditplusU, TZELMenuHost::Any, menutables::kAuditPlusU, false, false},
    {cctFreezeOrThaw, TZELMenuHost::Any, menutables::kFreezeOrThaw, false, true},
    {cctUserOrAlias, TZELMenuHost::Any, menutables::kUserOrAlias, false, true},
    {cctSet, TZELMenuHost::Any, menutables::kSet, false, true},
    {cctOnOff, TZELMenuHost::Any, menutables::kOnOff, false, true},
    {cctUserOrObject, TZELMenuHost::Any, menutables::kUserOrObject, false, true},
    {cctYorN, TZELMenuHost::Any, menutables::kYorN, false, true},
    {cctNorY, TZELMenuHost::Any, menutables::kNorY, false, true},
    {cctTorF, TZELMenuHost::Any, menutables::kTorF, false, true},
    {cctGrantOrDeny, TZELMenuHost::Any, menutables::kGrantOrDeny, false, true},
    {cctUserAndAlias, TZELMenuHost::Any, menutables::kUserAndAlias, false, true},
    {cctUserAndId, TZELMenuHost::Any, menutables::kUserAndId, false, true},
    {cctSecurityGroup, TZELMenuHost::Any, menutables::kSecurityGroup, false, false},
    {cctRO, TZELMenuHost::ZelHost, menutables::kROZel, false, true},
    {cctRO, TZELMenuHost::OtherHost, menutables::kROOther, false, true},
};

// The menu of a box of this type. `items` is the box's item list (used by cctEnum only), `zelHost`
// the answer of OnZEL, `editable` whether the box has the drop-down (editable) style: only then
// does the menu end with "-" (no action) and "Clear" (ClearText for cctEnum, Clear otherwise).
std::vector<TZELMenuEntry> buildZELComboMenu(TZELComboType type, std::span<const std::string> items,
                                             bool zelHost, bool editable);

// The caption without a trailing parenthesised remark: the text before the last "(", or the whole
// caption when it has none ("LOW (less checking)" gives "LOW ").
std::string_view withoutParenthesisedRemark(std::string_view caption);

}  // namespace zel
