/*
 * Both overloads end in one modal error box; an exception is first reduced to its what() text.
 */
#include "forms/StandardErrorReport.h"

#include "platform/UiServices.h"
#include "store/StringUtils.h"

namespace zel {

void ShowStandardErrorReport(const std::string& text) {
    std::string shown = Trim(text);
    // The empty test comes first because back() on an empty string is undefined; blank text shows
    // as ".".
    if (shown.empty() || shown.back() != '.') shown += '.';
    uiServices().messageBox("ZEL Session Manager", shown, MsgIcon::error, MsgButtons::ok);
}

void ShowStandardErrorReport(const std::exception& error) {
    ShowStandardErrorReport(std::string(error.what()));
}

}  // namespace zel
