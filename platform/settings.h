/*
 * Declares the store as five virtual string operations and a set of non-virtual helpers built only
 * on read and write. An implementation supplies the storage, while the conversions to and from int
 * and bool stay shared. MemorySettings is the implementation kept in a map.
 */
#pragma once
// The settings store: keys grouped in sections under one root key
// ("Software\Nequor\" followed by the host application's title). Texts are GBK.

#include <map>
#include <optional>
#include <string>

namespace platform {

class Settings {
public:
    virtual ~Settings() = default;

    virtual void setRoot(const std::string& rootKey) = 0;
    virtual std::string root() const = 0;
    // nullopt means the key is absent, so readString returns a stored empty text rather than its
    // fallback.
    virtual std::optional<std::string> read(const std::string& section,
                                            const std::string& key) const = 0;
    virtual void write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
    virtual void remove(const std::string& section, const std::string& key) = 0;

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback = {}) const;
    // Returns the fallback both when the key is missing and when its text is not a whole int.
    int readInt(const std::string& section, const std::string& key, int fallback) const;
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;
    void writeInt(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);
};

// Kept in memory only: tests, batch runs.
class MemorySettings : public Settings {
public:
    // Every key is prefixed with the root, so values written under one root are not found after
    // the root changes.
    void setRoot(const std::string& rootKey) override { root_ = rootKey; }
    std::string root() const override { return root_; }
    std::optional<std::string> read(const std::string& section,
                                    const std::string& key) const override;
    void write(const std::string& section, const std::string& key,
               const std::string& value) override;
    void remove(const std::string& section, const std::string& key) override;

private:
    std::string root_;
    std::map<std::string, std::string> values_; // root \ section \ key
};

} // namespace platform
