#include "support/ScriptedUiServices.h"

namespace zeltest {

zel::MsgResult ScriptedUiServices::messageBox(const std::string& caption, const std::string& text,
                                              zel::MsgIcon icon, zel::MsgButtons buttons) {
    messages.push_back({caption, text, icon, buttons});
    if (!messageAnswers.empty()) {
        auto a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    switch (buttons) {
        case zel::MsgButtons::yesNo:
        case zel::MsgButtons::yesNoCancel:
            return zel::MsgResult::yes;
        case zel::MsgButtons::retryCancel:
            return zel::MsgResult::retry;
        case zel::MsgButtons::abortRetryIgnore:
            return zel::MsgResult::abort;
        default:
            return zel::MsgResult::ok;
    }
}

std::optional<std::string> ScriptedUiServices::saveFileName(const zel::FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedUiServices::openFileName(const zel::FileDialogRequest& request) {
    return saveFileName(request);
}

bool ScriptedUiServices::printDialog(zel::PrintDialogRequest& request) {
    printRequests.push_back(request);
    if (printAnswers.empty() || !printAnswers.front()) {
        if (!printAnswers.empty()) printAnswers.pop_front();
        return false;
    }
    request.outputFile = *printAnswers.front();
    printAnswers.pop_front();
    return true;
}

}  // namespace zeltest
