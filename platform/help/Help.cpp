/*
 * Turns a request for help into an outcome and the outcome into status text, using one viewer
 * pointer shared by the whole process. That viewer must stay alive until another one or nullptr is
 * installed.
 */
#include "platform/help/Help.h"

#include <filesystem>
#include <system_error>

namespace zel::help {

namespace {
IHelpViewer* installed = nullptr;
}

IHelpViewer* setHelpViewer(IHelpViewer* viewer) {
    IHelpViewer* previous = installed;
    installed = viewer;
    return previous;
}

HelpOutcome showHelp(const std::string& file, int context) {
    if (file.empty()) return HelpOutcome::noHelpFile;
    std::error_code ec;
    // The error_code form gives false instead of raising when the path cannot be examined. A
    // missing file is reported before a missing viewer.
    if (!std::filesystem::is_regular_file(file, ec)) return HelpOutcome::fileMissing;
    if (!installed) return HelpOutcome::noViewer;
    try {
        return installed->show(file, context) ? HelpOutcome::shown : HelpOutcome::noViewer;
    } catch (...) {
        // An exception from the viewer counts as a failed showing.
        return HelpOutcome::noViewer;
    }
}

std::string helpStatusText(HelpOutcome outcome, const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    switch (outcome) {
        case HelpOutcome::shown:
            return "Opening help file " + name + " ...";
        case HelpOutcome::noHelpFile:
            return "No help file is installed beside the program.";
        case HelpOutcome::fileMissing:
            return "The help file " + name + " is missing.";
        case HelpOutcome::noViewer:
            return "No program is set up to open the help file " + name + ".";
    }
    return {};
}

}  // namespace zel::help
