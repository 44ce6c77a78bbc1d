#pragma once
// The Qt implementation of the UI-services seam: message boxes, file dialogs, the print dialog
// and the beep as modal Qt dialogs over the active window. Installed by the entry point for the
// program's lifetime (setUiServices); it owns nothing.
#include "platform/UiServices.h"

namespace zel {

class QtUiServices final : public IUiServices {
  public:
    MsgResult messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    bool printDialog(PrintDialogRequest& request) override;
    void beep() override;
};

// "Registry Files (*.reg)|*.reg|All Files (*.*)|*.*" as Qt's "Registry Files (*.reg);;All
// Files (*.*)".
std::string QtFileFilter(const std::string& windowsFilter);

}  // namespace zel
