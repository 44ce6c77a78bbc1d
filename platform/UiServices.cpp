/*
 * Routes questions for the user to whichever service is installed, or to a built-in one that
 * refuses them. A single pointer holds the choice: setUiServices swaps it and uiServices reads it
 * at each call. The built-in service takes its message-box answers from refusingAnswer.
 */
#include "platform/UiServices.h"

namespace zel {

MsgResult refusingAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::ok:
            return MsgResult::ok;
        case MsgButtons::okCancel:
        case MsgButtons::yesNoCancel:
        case MsgButtons::retryCancel:
            return MsgResult::cancel;
        case MsgButtons::yesNo:
            return MsgResult::no;
        case MsgButtons::abortRetryIgnore:
            return MsgResult::abort;
    }
    // Reached only by a value outside the cases above, such as a new button set not yet given one.
    return MsgResult::cancel;
}

bool isAnswerOf(MsgResult answer, MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::ok:
            return answer == MsgResult::ok;
        case MsgButtons::okCancel:
            return answer == MsgResult::ok || answer == MsgResult::cancel;
        case MsgButtons::yesNo:
            return answer == MsgResult::yes || answer == MsgResult::no;
        case MsgButtons::yesNoCancel:
            return answer == MsgResult::yes || answer == MsgResult::no ||
                   answer == MsgResult::cancel;
        case MsgButtons::retryCancel:
            return answer == MsgResult::retry || answer == MsgResult::cancel;
        case MsgButtons::abortRetryIgnore:
            return answer == MsgResult::abort || answer == MsgResult::retry ||
                   answer == MsgResult::ignore;
    }
    return false;
}

namespace {

// Used while no one who could show a question is installed: a question nobody sees must not
// change anything, so it is refused.
class SilentUiServices final : public IUiServices {
  public:
    // The default button is ignored: yesNo with yes as default still answers no.
    MsgResult messageBox(const std::string&, const std::string&, MsgIcon, MsgButtons buttons,
                         std::optional<MsgResult> = std::nullopt) override {
        return refusingAnswer(buttons);
    }
    std::optional<std::string> saveFileName(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFileName(const FileDialogRequest&) override {
        return std::nullopt;
    }
    bool printDialog(PrintDialogRequest&) override { return false; }
    std::optional<std::string> askText(const TextRequest&) override { return std::nullopt; }
    void beep() override {}
};

SilentUiServices silent;
// Not owned, so the object must stay alive until another is installed; null selects silent.
IUiServices* installed = nullptr;

}  // namespace

IUiServices& uiServices() {
    // A kept reference does not follow a later setUiServices.
    return installed ? *installed : silent;
}

IUiServices* setUiServices(IUiServices* services) {
    // Restore nested installations in reverse order: after A then B, undoing B brings back A, and
    // undoing A brings back null.
    IUiServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace zel
