#pragma once
// What the engine asks of the user: message boxes, file names, a line of input,
// colours and fonts. All texts are GBK. The application installs the windowed
// implementation; tests and batch runs install a scripted one.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    std::string title;
    std::string filter;     // "描述 (*.nqp)|*.nqp|..." pairs separated by '|'
    std::string defaultExt; // without the dot
    std::string fileName;   // proposed name or initial folder
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    virtual std::optional<std::string> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialogRequest& request) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::string> inputText(const std::string& caption,
                                                 const std::string& prompt,
                                                 const std::string& initial) = 0;
    // Colour as 0x00BBGGRR.
    virtual std::optional<uint32_t> chooseColor(uint32_t initial) = 0;
};

} // namespace platform
