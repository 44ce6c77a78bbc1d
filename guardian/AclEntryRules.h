#pragma once
// The rules of one Safeguard-style ACL entry as the ACL entry dialog edits it: the six
// authorities and which of them apply to an object kind, the check of the user id on OK and
// Apply, and the user id the dialog hands back.
//
// Contract
// - Authorities are indexed 0 to 5 in the fixed order Read, Write, Execute, Purge, Create, Owner
//   (letters R, W, E, P, C, O). A TAuthoritySet is one flag per authority.
// - Pure functions of their arguments; nothing raises.
#include <array>
#include <string>
#include <string_view>

namespace zel {

inline constexpr int kAuthorityCount = 6;
inline constexpr std::string_view kAuthorityLetters = "RWEPCO";
inline constexpr std::array<std::string_view, kAuthorityCount> kAuthorityCaptions = {
    "Read", "Write", "Execute", "Purge", "Create", "Owner"};

using TAuthoritySet = std::array<bool, kAuthorityCount>;

// The authorities that do not apply to an object kind (the kinds of the Guardian name rules):
// 6 PROCESS: Execute; 8 OBJECTTYPE: Read, Write, Execute, Purge; 9 SECURITYADMIN and
// 10 SYSOPERATOR: Read, Write, Purge, Create; 4 DEVICE, 5 SUBDEVICE, 7 SUBPROCESS: Execute,
// Purge, Create; any other kind: none.
TAuthoritySet notApplicableAuthorities(int objectKind);

// The letters of the set authorities in the order R, W, E, P, C, O, joined by "," ("R,W,E").
std::string authorityLetters(const TAuthoritySet& set);

// The authorities named by a text: each character, upper-cased, that is one of R, W, E, P, C, O
// sets its authority; commas and every other character are skipped.
TAuthoritySet authoritiesFromText(std::string_view text);

// The two placeholders that template mode accepts without reading numbers.
inline constexpr std::string_view kNewGroupNewMember = "newgroup,newmember";
inline constexpr std::string_view kNewGroupAnyMember = "newgroup,*";

// The user-id check of OK and Apply on the owner text as typed (remote: the Remote choice is
// checked, which the entry's user id then carries as the prefix "\*.").
// - The text, without leading and trailing blanks (as the entry takes it), splits at its first "," into a group and a member part ("*" reads as 0, other text
//   through the standard integer conversion); without a "," neither part reads.
// - Template mode: a group part of "newgroup" (or "\*.newgroup" for a remote entry or a typed
//   prefix) is accepted as it stands; any other needs both numbers from 0 to 255.
// - Otherwise both numbers must lie from 0 to 255.
// The whole member part is read: "8,000000000999" is refused, never read as 8,0.
bool isValidAclUserId(std::string_view ownerText, bool remote, bool templateMode);

// The user id of the entry: the owner text without leading and trailing blanks; for a remote
// entry "\*." followed by that text in the user-id normal form ("8,10" gives "\*.008,010").
// A text that already carries a system prefix (begins with "\") gets no second one.
std::string aclEntryUserId(std::string_view ownerText, bool remote);

// The prefix of a remote user id, and a user id without it ("\*.008,010" gives "008,010" and
// true; any other text itself and false).
inline constexpr std::string_view kRemoteUserIdPrefix = "\\*.";
std::string_view withoutRemotePrefix(std::string_view userId, bool& remote);

}  // namespace zel
