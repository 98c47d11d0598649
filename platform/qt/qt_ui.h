#pragma once
// The Ui over Qt's standard dialogs, owned by the modal dialog in use, else by the
// parent window when one is given.

#include "platform/ui.h"

class QString;
class QWidget;

namespace platform {

class QtUi : public Ui {
public:
    explicit QtUi(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageResult messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override;
    std::optional<uint32_t> chooseColor(uint32_t initial) override;

private:
    QWidget* owner() const;
    // The chosen name in GBK, or nothing once the user was told it cannot be used.
    std::optional<std::string> usableFileName(const QString& name);

    QWidget* parent_;
};

} // namespace platform
