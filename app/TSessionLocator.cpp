/*
 * Turns command-line words into a locator and derives registry key names from its fields. The two
 * directions must match: fromArguments adds the prefix and the last version part that productKey
 * and VersionKeyOf take off again.
 */
#include "app/TSessionLocator.h"

#include <algorithm>
#include <cctype>

namespace zel {

namespace {

// The casts matter for UTF-8: bytes above 0x7F would be negative in a signed char and be cut as
// blanks.
std::string trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

std::string TSessionLocator::productKey() const {
    std::string name = internalName();
    return name.size() > 3 ? name.substr(3) : std::string();
}

std::string TSessionLocator::versionKey() const {
    return VersionKeyOf(productVersion());
}

std::string VersionKeyOf(std::string_view version) {
    size_t dot = version.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(version.substr(0, dot));
}

TSessionLocator TSessionLocator::fromArguments(const std::vector<std::string>& args) {
    TSessionLocator loc;
    if (!args.empty()) {
        std::string product = trimBlanks(args[0]);
        std::transform(product.begin(), product.end(), product.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        loc.setInternalName("zel" + product);
    }
    if (args.size() > 1) loc.setProductVersion(trimBlanks(args[1]) + ".0");
    if (args.size() > 2) loc.setSessionName(trimBlanks(args[2]));
    return loc;
}

}  // namespace zel
