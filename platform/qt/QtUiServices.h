#pragma once
// The Qt implementation of the UI-services seam: message boxes, file dialogs, the print dialog,
// the text question and the beep as modal Qt dialogs over the active window. Installed by the entry point for the
// program's lifetime (setUiServices); it owns nothing.
#include <memory>

#include "platform/UiServices.h"

class QPrintDialog;
class QPrinter;
class QWidget;

namespace zel {

class QtUiServices final : public IUiServices {
  public:
    MsgResult messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons,
                         std::optional<MsgResult> defaultButton = std::nullopt) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    bool printDialog(PrintDialogRequest& request) override;
    std::optional<std::string> askText(const TextRequest& request) override;
    void beep() override;
};

// The print dialog that printDialog runs, set up from the request on printer but not shown: the
// platform's title, the request's copies and page range, no choice of pages.
std::unique_ptr<QPrintDialog> NewPrintDialog(QPrinter& printer, const PrintDialogRequest& request,
                                             QWidget* parent = nullptr);

// "Registry Files (*.reg)|*.reg|All Files (*.*)|*.*" as Qt's "Registry Files (*.reg);;All
// Files (*.*)".
std::string QtFileFilter(const std::string& windowsFilter);

}  // namespace zel
