#pragma once
// A UI-services stand-in for tests: records every request and answers from a script.
// Installs itself on construction and restores the previous services on destruction.
#include <deque>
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
};

class ScriptedUiServices final : public zel::IUiServices {
  public:
    ScriptedUiServices() { zel::setUiServices(this); }
    ~ScriptedUiServices() override { zel::setUiServices(nullptr); }

    // Answers for the next message boxes, in order; when the script runs out the first button
    // of the set answers.
    void answerMessages(std::initializer_list<zel::MsgResult> answers) {
        for (auto a : answers) messageAnswers.push_back(a);
    }
    // Answers for the next file dialogs (nullopt = cancelled).
    void answerFiles(std::initializer_list<std::optional<std::string>> answers) {
        for (auto& a : answers) fileAnswers.push_back(a);
    }

    zel::MsgResult messageBox(const std::string& caption, const std::string& text,
                              zel::MsgIcon icon, zel::MsgButtons buttons) override;
    std::optional<std::string> saveFileName(const zel::FileDialogRequest& request) override;
    std::optional<std::string> openFileName(const zel::FileDialogRequest& request) override;
    bool printDialog(zel::PrintDialogRequest& request) override;
    void beep() override { ++beeps; }

    std::vector<RecordedMessage> messages;
    std::vector<zel::FileDialogRequest> fileRequests;
    std::vector<zel::PrintDialogRequest> printRequests;
    int beeps = 0;

    std::deque<zel::MsgResult> messageAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    // What the next print dialogs answer: nullopt cancels; a text prints to that PDF file.
    std::deque<std::optional<std::string>> printAnswers;
};

}  // namespace zeltest
