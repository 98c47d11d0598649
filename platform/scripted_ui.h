#pragma once
// A Ui for tests and batch runs: records every request and answers from queues it
// was given, or with the default answer (Ok / Cancel) when a queue is empty.

#include "platform/ui.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform {

class ScriptedUi : public Ui {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageButtons buttons;
    };

    std::vector<Message> messages;
    std::vector<std::string> prompts; // captions of file dialogs and input boxes, in order
    std::vector<std::string> filters; // the file types file dialogs offered, in order

    std::deque<MessageResult> messageAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> inputAnswers;
    std::deque<std::optional<uint32_t>> colorAnswers;

    MessageResult messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override;
    std::optional<uint32_t> chooseColor(uint32_t initial) override;
};

} // namespace platform
