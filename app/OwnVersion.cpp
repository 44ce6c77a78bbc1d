#include "app/OwnVersion.h"

namespace zel {

namespace {

// Until the program file's own resource is read, the build's version stands in for it.
TSessionLocator makeBuiltIn() {
    TSessionLocator loc;
    loc.setFileDescription("ZEL Session Manager");
    loc.setInternalName("zelSetupDesk");
    loc.setProductVersion(ZEL_VERSION_TEXT);
    return loc;
}

TSessionLocator& own() {
    static TSessionLocator loc = makeBuiltIn();
    return loc;
}

}  // namespace

const TSessionLocator& OwnVersionInfo() {
    return own();
}
void SetOwnVersionInfo(const TSessionLocator& locator) {
    own() = locator;
}

}  // namespace zel
