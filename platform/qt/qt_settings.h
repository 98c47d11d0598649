#pragma once
// Settings kept in an INI file under the user's XDG configuration folder:
// "Software\Nequor\<title>" becomes Nequor/<title>.conf.

#include "platform/settings.h"

#include <memory>

class QSettings;

namespace platform {

class QtSettings : public Settings {
public:
    QtSettings();
    ~QtSettings() override;

    void setRoot(const std::string& rootKey) override;
    std::string root() const override { return root_; }
    std::optional<std::string> read(const std::string& section,
                                    const std::string& key) const override;
    void write(const std::string& section, const std::string& key,
               const std::string& value) override;
    void remove(const std::string& section, const std::string& key) override;

private:
    std::string root_;
    std::unique_ptr<QSettings> store_;
};

} // namespace platform
