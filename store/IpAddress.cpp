// Both tests walk the text by "split" steps: the head before the first separator (the whole text
// when there is none), the remainder after it, both trimmed of blanks. The exact walk matters:
// client applications were configured against these same acceptance rules.
#include "store/IpAddress.h"

#include <cstdint>

#include "platform/text/AsciiText.h"

namespace zel {

namespace {

// Splits `rest` at the first `sep`: returns the trimmed head, leaves the trimmed remainder.
std::string_view splitOff(std::string_view& rest, char sep) {
    size_t pos = rest.find(sep);
    std::string_view head;
    if (pos == std::string_view::npos) {
        head = rest;
        rest = {};
    } else {
        head = rest.substr(0, pos);
        rest = rest.substr(pos + 1);
    }
    rest = trimmed(rest, TrimSet::blanks);
    return trimmed(head, TrimSet::blanks);
}

bool isOctet(std::string_view s) {
    if (s.empty()) return false;
    unsigned value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return false;
    }
    return true;
}

bool isHexWord(std::string_view s) {
    if (s.empty()) return false;
    uint32_t value = 0;
    for (char c : s) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFFFF) return false;
    }
    return true;
}

}  // namespace

bool IsIPv4Address(std::string_view text) {
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        if (!isOctet(splitOff(rest, '.'))) return false;
    }
    return isOctet(rest);
}

bool IsIPv6Address(std::string_view text) {
    if (text == "::") return true;
    std::string_view rest = text;
    int groups = 0;
    int emptyGroups = 0;
    bool firstSplit = true;
    while (!rest.empty()) {
        std::string_view group = splitOff(rest, ':');
        if (group.empty() && !firstSplit) {
            if (++emptyGroups > 1) return false;
        }
        firstSplit = false;
        ++groups;
        if (group.empty()) continue;
        if (groups > 8) return false;
        bool last = rest.empty();
        if (last) {
            size_t percent = group.find('%');
            if (percent != std::string_view::npos) {
                if (!isHexWord(group.substr(percent + 1))) return false;
                group = group.substr(0, percent);
            }
        }
        if (!isHexWord(group)) return false;
        if (last) return !(groups == 1 && emptyGroups == 0);
    }
    return false;
}

}  // namespace zel
