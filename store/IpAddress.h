#pragma once
// Address-family tests of the Properties dialog: which texts count as an IPv4 or an IPv6 address.
//
// Contract
// - Pure functions, never raise. Blanks (the character 32 only) around each part are ignored;
//   tabs and other control characters are not.
// - IPv4: exactly four dot-separated parts, each of the digits 0-9 only and 0 to 255 in value
//   ("010.0.0.1" is accepted; empty parts, signs, a fifth part are not).
// - IPv6: "::" alone, or two or more colon-separated groups of one or more hexadecimal digits
//   (value 0 to FFFF), with at most one empty group after the first, not ending in an empty
//   group, at most eight groups; the last group may carry a numeric zone "%n" (n hexadecimal,
//   0 to FFFF). Fewer than eight groups are accepted without an empty group ("1:2").
#include <string_view>

namespace zel {

bool IsIPv4Address(std::string_view text);
bool IsIPv6Address(std::string_view text);

}  // namespace zel
