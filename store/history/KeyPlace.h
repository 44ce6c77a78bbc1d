#pragma once
// Where a key lies among the maker's keys, as the history keeps them: the maker root, product,
// version and "Sessions" keys are containers (their own values are kept); a session key (below
// "Sessions"), or any other key below a version, is kept whole with its tree.
//
// Contract: segments as reg::splitPath gives them. placeOf gives nothing for a key that is not
// the maker root or below it; for a key below a kept-whole key it gives that key's depth.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::history {

struct KeyPlace {
    size_t depth = 0;   // segments of the key that is kept (the path itself or a key above it)
    bool tree = false;  // kept whole with its tree
};

std::optional<KeyPlace> placeOf(const std::vector<std::string>& segments);
// True for the root and the keys above the maker root (deleting one deletes the maker root).
bool isAboveMakerRoot(const std::vector<std::string>& segments);
// "\a\b\c" from {"a", "b", "c"}; "\" for none.
std::string joinSegments(const std::vector<std::string>& segments);

// Depths of the keys above the sessions.
constexpr size_t kProductDepth = 3;
constexpr size_t kVersionDepth = 4;
constexpr size_t kSessionsDepth = 5;
constexpr size_t kSessionDepth = 6;

}  // namespace zel::history
