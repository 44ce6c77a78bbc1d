// The utility identifies itself exactly as it identifies its clients: by the version resource of
// its own program file (the ".zelver" section the build writes). A program file without one gives
// empty fields, as the header says; nothing is made up here. zelsession asks for the built
// identity explicitly.
#include "app/OwnVersion.h"

#include "BuiltVersion.h"

#include "app/AppPaths.h"
#include "app/VersionInfo.h"
#include "store/RegistryRoutines.h"

namespace zel {

namespace {

TSessionLocator& own() {
    static TSessionLocator loc = [] {
        TSessionLocator l;
        ReadVersionInfo(ProgramFile(), l);
        return l;
    }();
    return loc;
}

}  // namespace

const TSessionLocator& OwnVersionInfo() {
    return own();
}
void SetOwnVersionInfo(const TSessionLocator& locator) {
    own() = locator;
}

TSessionLocator BuiltVersionInfo() {
    TSessionLocator l;
    l.setInternalName(built::kInternalName);
    l.setFileDescription(built::kFileDescription);
    l.setProductVersion(built::kProductVersion);
    return l;
}

std::string OwnVersionKeyPath() {
    return OwnVersionInfo().versionKeyPath();
}

std::string OwnCurrentSession(std::shared_ptr<reg::Hive> hive) {
    return ReadCurrentSession(OwnVersionInfo(), std::move(hive));
}

}  // namespace zel
