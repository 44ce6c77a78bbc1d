/*
 * Stands in for the user: each request is recorded first and then answered from the front of the
 * queue for its kind. A question with an empty queue fails the running test and gets a refusing or
 * cancelled result, so the code under test still returns. Message boxes and print dialogs also
 * call a hook, through which a test can act while the dialog counts as open.
 */
#include "support/ScriptedUiServices.h"

#include <gtest/gtest.h>

namespace zeltest {

namespace {

const char* buttonsName(zel::MsgButtons buttons) {
    switch (buttons) {
        case zel::MsgButtons::ok:
            return "OK";
        case zel::MsgButtons::okCancel:
            return "OK/Cancel";
        case zel::MsgButtons::yesNo:
            return "Yes/No";
        case zel::MsgButtons::yesNoCancel:
            return "Yes/No/Cancel";
        case zel::MsgButtons::retryCancel:
            return "Retry/Cancel";
        case zel::MsgButtons::abortRetryIgnore:
            return "Abort/Retry/Ignore";
    }
    return "?";
}

}  // namespace

ScriptedUiServices::~ScriptedUiServices() {
    zel::setUiServices(previous_);
    // Unused answers mean the questions the test expected were never asked.
    if (!messageAnswers.empty())
        ADD_FAILURE() << messageAnswers.size() << " scripted message box answer(s) left unused";
    if (!fileAnswers.empty())
        ADD_FAILURE() << fileAnswers.size() << " scripted file dialog answer(s) left unused";
    if (!printAnswers.empty())
        ADD_FAILURE() << printAnswers.size() << " scripted print dialog answer(s) left unused";
    if (!textAnswers.empty())
        ADD_FAILURE() << textAnswers.size() << " scripted text answer(s) left unused";
}

// A default button foreign to the box fails the test, but the box is still answered as usual.
zel::MsgResult ScriptedUiServices::messageBox(const std::string& caption, const std::string& text,
                                              zel::MsgIcon icon, zel::MsgButtons buttons,
                                              std::optional<zel::MsgResult> defaultButton) {
    messages.push_back({caption, text, icon, buttons, defaultButton});
    if (defaultButton && !zel::isAnswerOf(*defaultButton, buttons))
        ADD_FAILURE() << "the default button is not one of the " << buttonsName(buttons)
                      << " buttons of \"" << caption << "\"";
    if (whileShown) {
        // A copy, because a growing vector would leave a reference to its last element dangling.
        const RecordedMessage shown = messages.back();  // the hook may add messages
        whileShown(shown);
    }
    // Decided after the hook, so the hook runs for OK boxes too. The queue is also read after it:
    // the hook can still script the answer to this box, and a question it raises itself takes its
    // answer first.
    if (buttons == zel::MsgButtons::ok) return zel::MsgResult::ok;
    if (messageAnswers.empty()) {
        ADD_FAILURE() << "unscripted question (" << buttonsName(buttons) << ") \"" << caption
                      << "\": " << text;
        return zel::refusingAnswer(buttons);
    }
    const zel::MsgResult answer = messageAnswers.front();
    // Taken off the queue before the check, so an unsuitable answer is used up and the next
    // question gets the one after it.
    messageAnswers.pop_front();
    if (!zel::isAnswerOf(answer, buttons)) {
        ADD_FAILURE() << "scripted answer " << static_cast<int>(answer) << " is not one of the "
                      << buttonsName(buttons) << " buttons of \"" << caption << "\": " << text;
        return zel::refusingAnswer(buttons);
    }
    return answer;
}

// Shared by the save and open dialogs, which therefore draw on one queue in the order they are
// asked; kind serves just the failure text.
std::optional<std::string> ScriptedUiServices::fileDialog(const char* kind,
                                                          const zel::FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted " << kind << " file dialog \"" << request.title << "\"";
        return std::nullopt;
    }
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedUiServices::saveFileName(const zel::FileDialogRequest& request) {
    return fileDialog("save", request);
}

std::optional<std::string> ScriptedUiServices::openFileName(const zel::FileDialogRequest& request) {
    return fileDialog("open", request);
}

std::optional<std::string> ScriptedUiServices::askText(const zel::TextRequest& request) {
    textRequests.push_back(request);
    if (textAnswers.empty()) {
        ADD_FAILURE() << "unscripted text question \"" << request.prompt << "\"";
        return std::nullopt;
    }
    auto a = textAnswers.front();
    textAnswers.pop_front();
    return a;
}

bool ScriptedUiServices::printDialog(zel::PrintDialogRequest& request) {
    // Recorded before the answer is filled in, so printRequests keeps the request as the caller
    // made it, without the output file or the hook's changes.
    printRequests.push_back(request);
    if (printAnswers.empty()) {
        ADD_FAILURE() << "unscripted print dialog \"" << request.title << "\"";
        return false;
    }
    auto a = printAnswers.front();
    printAnswers.pop_front();
    // Only nullopt cancels, and then the hook does not run; an empty text still counts as
    // accepted.
    if (!a) return false;
    request.outputFile = *a;
    if (whilePrintDialog) whilePrintDialog(request);
    return true;
}

}  // namespace zeltest
