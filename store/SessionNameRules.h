#pragma once
// What a user may give as a session's name: a rename in the explorer, a new name for a restored
// session. Names that come in other ways (imports, pastes) are taken as they are stored.
//
// Contract
// - Characters: ASCII other than "\" and "/" (a "\" would make the name a path below the
//   version's "Sessions" key; client applications show ASCII names only).
// - typedSessionName drops every other character (every byte of a UTF-8 sequence) and trims
//   blanks and control characters at both ends; the result may be empty or longer than kMaxSessionNameLength, which
//   callers refuse with their own words.
#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

inline constexpr size_t kMaxSessionNameLength = 30;

bool isSessionNameCharacter(char32_t c);
std::string typedSessionName(std::string_view text);
// Whether text is a name as typedSessionName leaves it, not empty and not too long.
bool isTypedSessionName(std::string_view text);

// The messages that refuse a typed name (caption "ZEL Session Manager", error symbol).
inline constexpr const char* kSessionNameTooLongMessage =
    "Session Naming Error:\r\nSession name must be 30 characters or less. Please ensure that the "
    "session name is not longer than 30 characters.";
inline constexpr const char* kSessionNameNotUniqueMessage =
    "Session Naming Error:\r\nSession name is not unique. Please ensure that all session names "
    "are unique.";

}  // namespace zel
