/*
 * Sorts registry paths, already split into segments, by where they lie relative to the maker root,
 * which tells the recorder which key to image and whether its whole tree goes with it.
 */
#include "store/history/KeyPlace.h"

#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"

namespace zel::history {

namespace {

const std::vector<std::string>& makerRoot() {
    static const std::vector<std::string> segments = reg::splitPath(kMakerRootKey);
    return segments;
}

}  // namespace

std::optional<KeyPlace> placeOf(const std::vector<std::string>& segments) {
    const auto& root = makerRoot();
    if (segments.size() < root.size()) return std::nullopt;
    for (size_t i = 0; i < root.size(); ++i) {
        if (!reg::namesEqual(segments[i], root[i])) return std::nullopt;
    }
    const size_t n = segments.size();
    if (n < kSessionsDepth) return KeyPlace{n, false};
    const bool sessions = reg::namesEqual(segments[kSessionsDepth - 1], "Sessions");
    // Any other key at this depth is kept whole, so a path of 7 segments through it still gives
    // depth 5.
    if (!sessions) return KeyPlace{kSessionsDepth, true};
    if (n == kSessionsDepth) return KeyPlace{n, false};
    // A path of 8 segments through "Sessions" gives depth 6, the session holding it.
    return KeyPlace{kSessionDepth, true};
}

bool isAboveMakerRoot(const std::vector<std::string>& segments) {
    const auto& root = makerRoot();
    // Equal length could be the root itself, which placeOf covers.
    if (segments.size() >= root.size()) return false;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!reg::namesEqual(segments[i], root[i])) return false;
    }
    return true;
}

std::string joinSegments(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments) {
        out += '\\';
        out += s;
    }
    return out.empty() ? "\\" : out;
}

}  // namespace zel::history
