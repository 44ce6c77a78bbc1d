#pragma once
// A UI-services stand-in for tests: records every request and answers from a script. It fails
// safe: a question (a message box with more than an OK button, a file dialog, a print dialog)
// that the test did not script fails the running test and is refused (No, Cancel, Abort; a file
// dialog, a print dialog and a text question are cancelled); so does a scripted answer that is not one of the
// question's buttons. An OK-only box is recorded and answered OK without taking a scripted
// answer. Answers still scripted when the object dies fail the test too.
// Installs itself on construction and puts the previous services back on destruction; the test
// programs install one for the whole run, so a test without its own cannot answer Yes unseen.
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/UiServices.h"

namespace zeltest {

struct RecordedMessage {
    std::string caption;
    std::string text;
    zel::MsgIcon icon;
    zel::MsgButtons buttons;
    std::optional<zel::MsgResult> defaultButton;  // the button Enter presses; none: the first
};

class ScriptedUiServices final : public zel::IUiServices {
  public:
    ScriptedUiServices() : previous_(zel::setUiServices(this)) {}
    ~ScriptedUiServices() override;
    ScriptedUiServices(const ScriptedUiServices&) = delete;
    ScriptedUiServices& operator=(const ScriptedUiServices&) = delete;

    // Answers for the next questions, in order.
    void answerMessages(std::initializer_list<zel::MsgResult> answers) {
        for (auto a : answers) messageAnswers.push_back(a);
    }
    // Answers for the next file dialogs (nullopt = cancelled).
    void answerFiles(std::initializer_list<std::optional<std::string>> answers) {
        for (auto& a : answers) fileAnswers.push_back(a);
    }
    // Answers for the next text questions (nullopt = cancelled).
    void answerTexts(std::initializer_list<std::optional<std::string>> answers) {
        for (auto& a : answers) textAnswers.push_back(a);
    }
    // Answers for the next print dialogs: nullopt cancels; a text prints to that PDF file.
    void answerPrints(std::initializer_list<std::optional<std::string>> answers) {
        for (auto& a : answers) printAnswers.push_back(a);
    }

    zel::MsgResult messageBox(const std::string& caption, const std::string& text,
                              zel::MsgIcon icon, zel::MsgButtons buttons,
                              std::optional<zel::MsgResult> defaultButton = std::nullopt) override;
    std::optional<std::string> saveFileName(const zel::FileDialogRequest& request) override;
    std::optional<std::string> openFileName(const zel::FileDialogRequest& request) override;
    bool printDialog(zel::PrintDialogRequest& request) override;
    std::optional<std::string> askText(const zel::TextRequest& request) override;
    void beep() override { ++beeps; }

    // Runs while a message box is "shown", before it is answered: a test can do there what the
    // real modal box does to the window behind it (take the focus, run events).
    std::function<void(const RecordedMessage&)> whileShown;
    // Runs while a print dialog is "shown", after its answer is filled in and before it returns:
    // a test can change the choice (another printer) or queue what the user does next.
    std::function<void(zel::PrintDialogRequest&)> whilePrintDialog;

    std::vector<RecordedMessage> messages;
    std::vector<zel::FileDialogRequest> fileRequests;
    std::vector<zel::PrintDialogRequest> printRequests;
    std::vector<zel::TextRequest> textRequests;
    int beeps = 0;

    std::deque<zel::MsgResult> messageAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> printAnswers;
    std::deque<std::optional<std::string>> textAnswers;

  private:
    std::optional<std::string> fileDialog(const char* kind, const zel::FileDialogRequest& request);
    zel::IUiServices* previous_;
};

}  // namespace zeltest
