#pragma once
// The one door through which the program asks the user something: message boxes, file dialogs,
// the print dialog, a line of text and the beep. The GUI installs a Qt implementation at start-up; tests install a
// scripted one that records every request and answers as the test says. No test waits on a timer.
//
// Contract: uiServices() never returns null. Before anything is installed it is a silent default
// that fails safe: a question is answered with its refusing button (No, Cancel, Abort; OK when OK
// is the only one), every file dialog, print dialog and text question with "cancelled",
// so that nothing is changed on a question nobody could see. setUiServices does not take
// ownership and returns what was installed before (nullptr for the silent default); pass nullptr
// to go back to the silent default. UiServicesScope installs services for its lifetime and puts
// the previous ones back.
// - messageBox: defaultButton names the button that Enter presses (one of the set); without it
//   the platform's usual default (the first button) is taken. A question whose Yes loses data
//   passes No.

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
    std::string title;  // the print job's (document's) title; the dialog keeps its own
    int copies = 1;
    // The document's pages (minPage..maxPage) and the range offered (fromPage..toPage); the
    // dialog offers no choice of pages, so the range comes back as it went in.
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int toPage = 1;
    // Filled by the answer: the printer chosen (empty for the default) or a PDF file to print to.
    std::string printerName;
    std::string outputFile;
};

// A question for one line of text (a new name, say).
struct TextRequest {
    std::string caption;
    std::string prompt;   // the label above the field
    std::string text;     // shown selected when the question opens
    int maxLength = 0;    // characters the field takes; 0: no limit
};

class IUiServices {
  public:
    virtual ~IUiServices() = default;
    virtual MsgResult messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons,
                                 std::optional<MsgResult> defaultButton = std::nullopt) = 0;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> saveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> openFileName(const FileDialogRequest& request) = 0;
    // true when the user chose to print; the request then carries the choice.
    virtual bool printDialog(PrintDialogRequest& request) = 0;
    // The text as the user left it on OK, or nothing on Cancel.
    virtual std::optional<std::string> askText(const TextRequest& request) = 0;
    virtual void beep() = 0;
};

// The refusing answer of a button set: ok for ok; cancel where there is one; no for yes/no;
// abort for abort/retry/ignore.
MsgResult refusingAnswer(MsgButtons buttons);
// Whether answer is one of the buttons of the set.
bool isAnswerOf(MsgResult answer, MsgButtons buttons);

IUiServices& uiServices();
IUiServices* setUiServices(IUiServices* services);

class UiServicesScope {
  public:
    explicit UiServicesScope(IUiServices* services) : previous_(setUiServices(services)) {}
    ~UiServicesScope() { setUiServices(previous_); }
    UiServicesScope(const UiServicesScope&) = delete;
    UiServicesScope& operator=(const UiServicesScope&) = delete;

  private:
    IUiServices* previous_;
};

}  // namespace zel
