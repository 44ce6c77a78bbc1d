#pragma once
// What the browse action of a Guardian object combo box asks the host for, by combo type, and
// how the host's answer is cut afterwards; and the glyph of the box's browse button.
//
// Contract
// - zelBrowseRequest(type, text) gives the request of a type (the text decides for
//   cctUserAndAlias and cctUserAndId), or nothing for a type that browses by opening the box's
//   own menu instead. Arguments a request does not use are false, 0 or empty.
// - adjustBrowseResult cuts the text the host wrote into the box; a text without the separator
//   stays whole.
// - zelComboGlyph(type) is the image-library name of the browse button's glyph, empty for a type
//   whose button stays hidden.
// Pure functions; nothing raises.
#include <optional>
#include <string>
#include <string_view>

#include "guardian/TZELComboType.h"

namespace zel {

// The request kinds (tBrowseType) the host answers.
enum tBrowseType : int {
    btGroup = 0,
    btUser = 1,  // by name or by number
    btNewUserId = 2,
    btAuditPool = 3,
    btTerminal = 4,
    btGuardianObject = 5,  // with the object kind and a caption for the picker
    btAlias = 6,
    btPolicySubvolume = 7,
};

enum class TBrowseAdjust : uint8_t {
    None,
    BeforeFirstDot,    // "\SYS.x" gives "\SYS"
    BeforeFirstComma,  // "100,25" gives "100"
    AfterFirstComma,   // "100,25" gives "25"
    AfterFirstDot,     // "GRP.MEMBER" gives "MEMBER"
};

struct TZELBrowseRequest {
    tBrowseType kind = btGroup;
    bool byName = false;
    int objectKind = 0;     // OT
    std::string_view what;  // caption for the picker
    TBrowseAdjust adjust = TBrowseAdjust::None;
    bool operator==(const TZELBrowseRequest&) const = default;
};

std::optional<TZELBrowseRequest> zelBrowseRequest(TZELComboType type, std::string_view text);

std::string adjustBrowseResult(TBrowseAdjust adjust, std::string_view text);

std::string_view zelComboGlyph(TZELComboType type);

}  // namespace zel
