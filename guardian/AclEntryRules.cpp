// The user-id check reads numbers with the Guardian rules' integer conversion ("$" hexadecimal
// included), so the dialog accepts what the other Guardian fields accept.
#include "guardian/AclEntryRules.h"

#include "store/StringUtils.h"
#include "store/TextToInt.h"

namespace zel {

TAuthoritySet notApplicableAuthorities(int objectKind) {
    //                         R      W      E      P      C      O
    switch (objectKind) {
        case 6:
            return {false, false, true, false, false, false};
        case 8:
            return {true, true, true, true, false, false};
        case 9:
        case 10:
            return {true, true, false, true, true, false};
        case 4:
        case 5:
        case 7:
            return {false, false, true, true, true, false};
        default:
            return {};
    }
}

std::string authorityLetters(const TAuthoritySet& set) {
    std::string out;
    for (int i = 0; i < kAuthorityCount; ++i) {
        if (!set[i]) continue;
        if (!out.empty()) out += ',';
        out += kAuthorityLetters[i];
    }
    return out;
}

TAuthoritySet authoritiesFromText(std::string_view text) {
    TAuthoritySet set{};
    for (char c : text) {
        const size_t at = kAuthorityLetters.find(asciiUpper(c));
        if (at != std::string_view::npos) set[at] = true;
    }
    return set;
}

namespace {

// -1 for a part that does not read; "*" reads as 0.
int idNumber(std::string_view part) {
    if (part == "*") return 0;
    const int32_t n = textToIntDef(part, -1);
    return n < 0 ? -1 : n;
}

bool inIdRange(int n) { return n >= 0 && n <= 255; }

}  // namespace

bool isValidAclUserId(std::string_view typed, bool remote, bool templateMode) {
    // The text that aclEntryUserId hands back is the one checked.
    const std::string_view ownerText = trimmed(typed);
    int group = -1;
    int member = -1;
    if (ownerText != kNewGroupNewMember && ownerText != kNewGroupAnyMember) {
        const size_t comma = ownerText.find(',');
        if (comma != std::string_view::npos) {
            group = idNumber(ownerText.substr(0, comma));
            // A part that does not read leaves the later ones unread too.
            if (group >= 0) member = idNumber(ownerText.substr(comma + 1));
        }
    }
    std::string checked(ownerText);
    if (remote && !checked.starts_with('\\')) checked = std::string(kRemoteUserIdPrefix) + checked;
    const size_t comma = checked.find(',');
    const std::string_view groupPart =
        comma == std::string::npos ? std::string_view() : std::string_view(checked).substr(0, comma);
    if (templateMode && (groupPart == "newgroup" || groupPart == "\\*.newgroup")) return true;
    return inIdRange(group) && inIdRange(member);
}

std::string aclEntryUserId(std::string_view ownerText, bool remote) {
    const std::string text = Trim(ownerText);
    if (!remote || text.starts_with('\\')) return text;
    return std::string(kRemoteUserIdPrefix) + FormatUserId(text);
}

std::string_view withoutRemotePrefix(std::string_view userId, bool& remote) {
    remote = userId.starts_with(kRemoteUserIdPrefix);
    return remote ? userId.substr(kRemoteUserIdPrefix.size()) : userId;
}

}  // namespace zel
