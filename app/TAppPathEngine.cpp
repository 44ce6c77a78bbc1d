// The write test is the file layer's: its probe is created exclusively, so that an existing file
// (or a link planted under that name) fails the test instead of being opened or truncated.
#include "app/TAppPathEngine.h"

#include <filesystem>
#include <system_error>

#include "app/AppPaths.h"
#include "platform/UiServices.h"
#include "platform/fs/FileSystem.h"
#include "store/StringUtils.h"

namespace zel {

namespace {

constexpr char kCaption[] = "ZEL Session Manager";

void showError(const std::string& text) {
    uiServices().messageBox(kCaption, text, MsgIcon::error, MsgButtons::ok);
}

// A lone "/" is kept, since removing it would turn the root folder into an empty path; "/tmp//"
// becomes "/tmp".
std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

bool TAppPathEngine::WriteTest(const std::string& folder) {
    return platform::canCreateFileIn(folder);
}

// Both refusals of a redirection folder return before SetCacheDirectory, so a terminating engine
// publishes nothing and its own directory stays empty.
TAppPathEngine::TAppPathEngine(const Inputs& in) {
    std::string base = in.localAppData;
    if (in.arguments.size() == 2 && SameTextAscii(Trim(in.arguments[0]), "/cache")) {
        const std::string folder = Trim(in.arguments[1]);
        std::error_code ec;
        // The empty test comes first because Trim may leave nothing of the argument; a folder
        // whose status cannot be read is refused like a missing one.
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
            showError("Directory " + folder +
                      " does not exist, cannot redirect application cache to non-existing "
                      "location.\r\nApplication is terminating.");
            terminating_ = true;
            return;
        }
        if (!WriteTest(folder)) {
            showError("Cache location " + folder +
                      " does not have read/write access.\r\nApplication is terminating.");
            terminating_ = true;
            return;
        }
        base = folder;
    }

    std::string program = std::filesystem::path(in.programFile).filename().string();
    // Without a "." find returns npos and substr keeps the whole name. With "zelConfig.bin", base
    // "/tmp" and version text "3.10" the directory becomes "/tmp/zel/zelConfig 3.10".
    program = program.substr(0, program.find('.'));
    cacheDirectory_ = withoutTrailingSlash(base) + "/zel/" + program + " " + in.versionText;

    std::error_code ec;
    // symlink_status looks at the name itself and does not follow a link, so whatever already
    // bears this name is left as it is.
    if (!std::filesystem::exists(std::filesystem::symlink_status(cacheDirectory_, ec))) {
        std::filesystem::create_directories(cacheDirectory_, ec);
        if (ec || !std::filesystem::is_directory(cacheDirectory_, ec))
            showError("Can not create directory " + cacheDirectory_);
    }
    // Reached after a failed creation too, since that error is only reported and does not end
    // start-up.
    SetCacheDirectory(cacheDirectory_);
}

std::string TAppPathEngine::cacheDirectory() const {
    // The empty case is kept apart so that a terminating engine does not answer "/".
    if (cacheDirectory_.empty() || cacheDirectory_.back() == '/') return cacheDirectory_;
    return cacheDirectory_ + "/";
}

}  // namespace zel
