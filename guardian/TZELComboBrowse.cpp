// One switch per table, so each reads against the list of types it was written from.
#include "guardian/TZELComboBrowse.h"

namespace zel {

// The type alone settles most requests; the text is looked at for two types only. The captions are
// string literals, so the view in a returned request stays valid however long the caller keeps it.
std::optional<TZELBrowseRequest> zelBrowseRequest(TZELComboType type, std::string_view text) {
    using A = TBrowseAdjust;
    // The number ot follows TObjectKind in ObjectType.h, so both lists must change together.
    auto object = [](int ot, std::string_view what, A adjust = A::None) {
        return TZELBrowseRequest{btGuardianObject, false, ot, what, adjust};
    };
    auto plain = [](tBrowseType kind, bool byName = false, A adjust = A::None) {
        return TZELBrowseRequest{kind, byName, 0, {}, adjust};
    };
    switch (type) {
        case cctNode:
            // TObjectKind has no value for a system, so 0 goes out and the caption tells the
            // picker what is wanted. The cut then reduces an answer such as "\SYS.$DATA" to
            // "\SYS".
            return object(0, "System Name", A::BeforeFirstDot);
        case cctVolume:
            return object(1, "Volume Name");
        case cctSubVolume:
            return object(2, "SubVolume Name");
        case cctFile:
        case cctOutFile:
        case cctScript:
            return object(3, "File Name");
        case cctProcess:
            return object(6, "Process Name");
        case cctSubProcess:
            return object(7, "SubProcess Name");
        case cctDevice:
            return object(4, "Device Name");
        case cctSubDevice:
            return object(5, "SubDevice Name");
        case cctObjectType:
        case cctObject_Type:
        case cctObjectScope:
            return object(8, "Object Type Name");
        case cctSecurityGroup:
            return object(9, "Security Group Name");
        case cctSwap:
            return object(3, "Swap File Name");
        case cctPoolAndFile:
            return object(3, "Pool or File Name");
        case cctPolicy:
            // Spelled out because the object helper fixes the kind to btGuardianObject, while this
            // request needs another kind together with an object number and a caption.
            return TZELBrowseRequest{btPolicySubvolume, false, 2, "SubVolume Name", A::None};
        case cctAlias:
            return plain(btAlias);
        case cctGroupId:
            // The id and name types send the same group request and differ only in the cut: the
            // comma ends a numeric group, the dot a named one.
            return plain(btGroup, false, A::BeforeFirstComma);
        case cctGroupName:
            return plain(btGroup, false, A::BeforeFirstDot);
        case cctUserGroup:
            return plain(btGroup);
        case cctMemberId:
            // The member types mirror the group types: they ask for a whole user and keep what
            // follows the separator.
            return plain(btUser, false, A::AfterFirstComma);
        case cctMemberName:
            return plain(btUser, false, A::AfterFirstDot);
        case cctUserId:
            return plain(btUser);
        case cctNewUserId:
            return plain(btNewUserId);
        case cctUserName:
        case cctNewUserName:
            return plain(btUser, true);
        case cctUserAndAlias:
            // A dot marks a group and member name, so "GRP.MEMBER" browses users by name and
            // "OPER1" browses aliases. An empty box also goes to users, which is why emptiness is
            // tested first.
            if (!text.empty() && text.find('.') == std::string_view::npos) return plain(btAlias);
            return plain(btUser, true);
        case cctUserAndId:
            // A comma marks a numeric id: "100,25" browses by number, while "GRP.MEMBER" or an
            // empty box browses by name.
            return plain(btUser, text.find(',') == std::string_view::npos);
        case cctPool:
            return plain(btAuditPool);
        case cctTerminal:
            return plain(btTerminal);
        default:
            return std::nullopt;
    }
}

// Returns a string of its own, so the result does not depend on the buffer behind text and may be
// written back over it.
std::string adjustBrowseResult(TBrowseAdjust adjust, std::string_view text) {
    // Only the first separator counts: for "A.B.C" this gives "A" and the lambda after gives
    // "B.C". A separator in first place leaves an empty result.
    auto before = [&](char sep) {
        const size_t at = text.find(sep);
        return std::string(at == std::string_view::npos ? text : text.substr(0, at));
    };
    auto after = [&](char sep) {
        const size_t at = text.find(sep);
        // When the separator is the last character, at + 1 equals the size, which substr accepts,
        // and the result is empty.
        return std::string(at == std::string_view::npos ? text : text.substr(at + 1));
    };
    switch (adjust) {
        case TBrowseAdjust::BeforeFirstDot:
            return before('.');
        case TBrowseAdjust::BeforeFirstComma:
            return before(',');
        case TBrowseAdjust::AfterFirstComma:
            return after(',');
        case TBrowseAdjust::AfterFirstDot:
            return after('.');
        case TBrowseAdjust::None:
            break;
    }
    // Placed after the switch so that a value outside the enumeration also returns the text whole.
    return std::string(text);
}

// The grouping is by picture and does not follow zelBrowseRequest: cctPool asks for an audit pool
// yet shares the file glyph, and cctSecurityGroup asks for a Guardian object yet shares the group
// glyph. A new type therefore needs its place in both switches.
std::string_view zelComboGlyph(TZELComboType type) {
    switch (type) {
        case cctNode:
            return "IDB_16_BROWSE_NSKSYSTEM";
        case cctVolume:
        case cctSubVolume:
        case cctFile:
        case cctOutFile:
        case cctPool:
        case cctSwap:
        case cctPoolAndFile:
        case cctPolicy:
        case cctScript:
        case cctOSSFile:
            return "IDB_16_BROWSE_NSKFILE";
        case cctProcess:
        case cctSubProcess:
        case cctDevice:
        case cctSubDevice:
        case cctObjectType:
        case cctObject_Type:
        case cctObjectScope:
        case cctTerminal:
            return "IDB_16_BROWSE";
        case cctAlias:
            return "IDB_16_BROWSE_ALIAS";
        case cctGroupId:
        case cctGroupName:
        case cctUserGroup:
        case cctSecurityGroup:
            return "IDB_16_BROWSE_GROUP";
        case cctMemberId:
        case cctUserId:
        case cctNewUserId:
        case cctMemberName:
        case cctUserName:
        case cctNewUserName:
        case cctUserAndAlias:
        case cctUserAndId:
            return "IDB_16_BROWSE_USER";
        default:
            // The view returned here has a null data pointer, so callers should test empty()
            // before handing data() to a function that expects a C string.
            return {};
    }
}

}  // namespace zel
