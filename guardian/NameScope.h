#pragma once
// The name scope `tONameType`: whether a Guardian name may carry a system part and wildcards.
// Each value grants four permissions and has the description text that validation messages end
// with. The values keep their order and numbers (0 to 7); a number outside that range grants
// nothing and has an empty description.

#include <cstdint>
#include <string_view>

namespace zel {

enum tONameType : uint8_t {
    ONT_Local,
    ONT_SpecificLocal,
    ONT_Network,
    ONT_NetworkSpecific,
    ONT_AllNetwork,
    ONT_AllNetworkSpecific,
    ONT_AnyNetwork,
    ONT_AnyNetworkSpecific,
};

inline constexpr int kNameScopeCount = 8;

struct TNameScopeInfo {
    tONameType scope;
    bool remote;       // a system part "\..." at all
    bool wildcards;    // "*" and "?" inside names
    bool namedSystem;  // "\NAME"
    bool allSystems;   // "\*"
    std::string_view description;
};

// One row per value, in the order of the enumeration.
inline constexpr TNameScopeInfo kNameScopes[kNameScopeCount] = {
    {ONT_Local, false, true, false, false, "Must be local"},
    {ONT_SpecificLocal, false, false, false, false, "Must be local, (?, and * not allowed)"},
    {ONT_Network, true, true, true, false, "May be remote, \\* not allowed"},
    {ONT_NetworkSpecific, true, false, true, false, "May be remote, \\*, (? and * not allowed)"},
    {ONT_AllNetwork, true, true, false, true, "May have \\*"},
    {ONT_AllNetworkSpecific, true, false, false, true, "May have \\*, (?, and * not allowed)"},
    {ONT_AnyNetwork, true, true, true, true, "May be remote"},
    {ONT_AnyNetworkSpecific, true, false, true, true, "May be remote, (? and * not allowed)"},
};

constexpr TNameScopeInfo nameScopeInfo(tONameType scope) {
    if (scope < kNameScopeCount) return kNameScopes[scope];
    return {scope, false, false, false, false, {}};
}

constexpr std::string_view nameScopeDescription(tONameType scope) {
    return nameScopeInfo(scope).description;
}

}  // namespace zel
