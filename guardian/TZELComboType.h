#pragma once
// What a Guardian object combo box holds (`TZELComboType`, 56 values numbered from 0 in this
// order) and the box's options. The numbers are part of the box's stored properties: new values
// go at the end, never in between.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zel {

enum TZELComboType : uint8_t {
    cctNoEntry,
    cctNone,
    cctEnum,
    cctNode,
    cctVolume,
    cctSubVolume,
    cctFile,
    cctOutFile,
    cctProcess,
    cctSubProcess,
    cctDevice,
    cctSubDevice,
    cctObjectType,
    cctObject_Type,
    cctObjectScope,
    cctAlias,
    cctGroupId,
    cctMemberId,
    cctUserId,
    cctNewUserId,
    cctGroupName,
    cctMemberName,
    cctUserName,
    cctNewUserName,
    cctUserGroup,
    cctAudit,
    cctFreezeOrThaw,
    cctG90Security,
    cctPermissions,
    cctUserOrAlias,
    cctSet,
    cctOnOff,
    cctUserOrObject,
    cctYorN,
    cctNorY,
    cctTorF,
    cctGrantOrDeny,
    cctInteger,
    cctString,
    cctDate,
    cctDays,
    cctDateAndDays,
    cctPool,
    cctUserAndAlias,
    cctUserAndId,
    cctSecurityGroup,
    cctTerminal,
    cctSwap,
    cctPoolAndFile,
    cctAuditplusU,
    cctCpu,
    cctPri,
    cctRO,
    cctPolicy,
    cctScript,
    cctOSSFile,
};

inline constexpr int kZELComboTypeCount = 56;
static_assert(cctOSSFile + 1 == kZELComboTypeCount);

// The identifier of each value, indexed by its number (for messages, logs and tests).
inline constexpr std::array<std::string_view, kZELComboTypeCount> kZELComboTypeNames = {
    "cctNoEntry",       "cctNone",         "cctEnum",         "cctNode",         "cctVolume",
    "cctSubVolume",     "cctFile",         "cctOutFile",      "cctProcess",      "cctSubProcess",
    "cctDevice",        "cctSubDevice",    "cctObjectType",   "cctObject_Type",  "cctObjectScope",
    "cctAlias",         "cctGroupId",      "cctMemberId",     "cctUserId",       "cctNewUserId",
    "cctGroupName",     "cctMemberName",   "cctUserName",     "cctNewUserName",  "cctUserGroup",
    "cctAudit",         "cctFreezeOrThaw", "cctG90Security",  "cctPermissions",  "cctUserOrAlias",
    "cctSet",           "cctOnOff",        "cctUserOrObject", "cctYorN",         "cctNorY",
    "cctTorF",          "cctGrantOrDeny",  "cctInteger",      "cctString",       "cctDate",
    "cctDays",          "cctDateAndDays",  "cctPool",         "cctUserAndAlias", "cctUserAndId",
    "cctSecurityGroup", "cctTerminal",     "cctSwap",         "cctPoolAndFile",  "cctAuditplusU",
    "cctCpu",           "cctPri",          "cctRO",           "cctPolicy",       "cctScript",
    "cctOSSFile",
};

// The limits a type sets when the box takes it (cctCpu and cctPri); other types keep theirs.
struct TZELComboTypeLimits {
    bool sets = false;
    int upper = 0;  // cULimit
    int lower = 0;  // cLLimit
};

constexpr TZELComboTypeLimits zelComboTypeLimits(TZELComboType type) {
    if (type == cctCpu) return {true, 15, -1};
    if (type == cctPri) return {true, 255, -1};
    return {};
}

// ccoMustEnter: an empty text is validated too; ccoForceEdit: the focus may not leave while the
// text is not valid; ccoNoBrowse: the browse action does nothing.
enum TZELComboOption : uint8_t { ccoMustEnter, ccoForceEdit, ccoNoBrowse };

// A set of options (`TZELComboOptions`), empty when default-constructed.
class TZELComboOptions {
  public:
    constexpr TZELComboOptions() = default;
    constexpr TZELComboOptions(std::initializer_list<TZELComboOption> options) {
        for (auto o : options) bits_ |= uint8_t(1u << o);
    }
    constexpr bool contains(TZELComboOption o) const { return (bits_ >> o) & 1u; }
    constexpr bool operator==(const TZELComboOptions&) const = default;

  private:
    uint8_t bits_ = 0;
};

}  // namespace zel
