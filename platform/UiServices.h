#pragma once
// The one door through which the program asks the user something: message boxes, file dialogs,
// the print dialog and the beep. The GUI installs a Qt implementation at start-up; tests install a
// scripted one that records every request and answers as the test says. No test waits on a timer.
//
// Contract: uiServices() never returns null. Before anything is installed it is a silent default
// that answers every message box with its default button (the first button of the set), every
// file dialog with "cancelled" and every print dialog with "cancelled". setUiServices does not
// take ownership; pass nullptr to go back to the silent default.

#include <optional>
#include <string>
#include <vector>

namespace zel {

enum class MsgIcon { none, information, warning, error, question };
enum class MsgButtons { ok, okCancel, yesNo, yesNoCancel, retryCancel, abortRetryIgnore };
enum class MsgResult { ok, cancel, yes, no, retry, abort, ignore };

struct FileDialogRequest {
    std::string title;
    std::string filter;      // Windows form: "Registry Files (*.reg)|*.reg|All Files (*.*)|*.*"
    int filterIndex = 1;     // 1-based, as the common dialogs count
    std::string defaultExt;  // without the dot, e.g. "reg"
    std::string initialDir;
    std::string fileName;  // initial file name
    bool overwritePrompt = false;
    bool pathMustExist = false;
    bool fileMustExist = false;
    bool hideReadOnly = false;
};

struct PrintDialogRequest {
    std::string title;
    int copies = 1;
    // Filled by the answer: the printer chosen (empty for the default) or a PDF file to print to.
    std::string printerName;
    std::string outputFile;
};

class IUiServices {
  public:
    virtual ~IUiServices() = default;
    virtual MsgResult messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> saveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> openFileName(const FileDialogRequest& request) = 0;
    // true when the user chose to print; the request then carries the choice.
    virtual bool printDialog(PrintDialogRequest& request) = 0;
    virtual void beep() = 0;
};

IUiServices& uiServices();
void setUiServices(IUiServices* services);

}  // namespace zel
