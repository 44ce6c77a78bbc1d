#include "platform/UiServices.h"

namespace zel {

namespace {

// Used until the GUI installs its own: never blocks, answers with the first button.
class SilentUiServices final : public IUiServices {
  public:
    MsgResult messageBox(const std::string&, const std::string&, MsgIcon,
                         MsgButtons buttons) override {
        switch (buttons) {
            case MsgButtons::ok:
            case MsgButtons::okCancel:
                return MsgResult::ok;
            case MsgButtons::yesNo:
            case MsgButtons::yesNoCancel:
                return MsgResult::yes;
            case MsgButtons::retryCancel:
                return MsgResult::retry;
            case MsgButtons::abortRetryIgnore:
                return MsgResult::abort;
        }
        return MsgResult::ok;
    }
    std::optional<std::string> saveFileName(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFileName(const FileDialogRequest&) override {
        return std::nullopt;
    }
    bool printDialog(PrintDialogRequest&) override { return false; }
    void beep() override {}
};

SilentUiServices silent;
IUiServices* installed = nullptr;

}  // namespace

IUiServices& uiServices() {
    return installed ? *installed : silent;
}
void setUiServices(IUiServices* services) {
    installed = services;
}

}  // namespace zel
