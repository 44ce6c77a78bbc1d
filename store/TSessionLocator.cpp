/*
 * Derives registry key names from the locator's text fields and fills a locator from command-line
 * arguments. The setters store product and version in the longer form that productKey and
 * versionKey shorten again, so both sides must change together.
 */
#include "store/TSessionLocator.h"

#include "store/StringUtils.h"

namespace zel {

std::string TSessionLocator::productKey() const {
    std::string name = internalName();
    return name.size() > 3 ? name.substr(3) : std::string();
}

std::string TSessionLocator::versionKey() const {
    return VersionKeyOf(productVersion());
}

std::string TSessionLocator::versionKeyPath() const {
    std::string product = productKey();
    std::string version = versionKey();
    if (product.empty() || version.empty()) return std::string();
    return std::string(kMakerRootKey) + "\\" + product + "\\" + version;
}

std::string VersionKeyOf(std::string_view version) {
    size_t dot = version.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(version.substr(0, dot));
}

TSessionLocator TSessionLocator::fromArguments(const std::vector<std::string>& args) {
    TSessionLocator loc;
    if (!args.empty()) {
        // The argument "qmv" is stored as "zelQMV", from which productKey gives "QMV".
        loc.setInternalName("zel" + UpperAscii(Trim(args[0])));
    }
    if (args.size() > 1) loc.setProductVersion(Trim(args[1]) + ".0");
    if (args.size() > 2) loc.setSessionName(Trim(args[2]));
    return loc;
}

}  // namespace zel
