/*
 * Builds the typed reads and writes of Settings on the string-level read and write. MemorySettings
 * keeps its values in one map, keyed by the root, section and key joined with backslashes.
 */
#include "platform/settings.h"

#include <charconv>

namespace platform {

std::string Settings::readString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const
{
    return read(section, key).value_or(fallback);
}

int Settings::readInt(const std::string& section, const std::string& key, int fallback) const
{
    auto text = read(section, key);
    if (!text)
        return fallback;
    int v = 0;
    // The whole text must parse as a decimal int: "42" and "-7" are read, while "42x", an empty
    // text, " 42" or a number beyond int's range gives the fallback.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    return (ec == std::errc() && end == text->data() + text->size()) ? v : fallback;
}

bool Settings::readBool(const std::string& section, const std::string& key, bool fallback) const
{
    // Any nonzero number reads as true and "0" as false; a missing or unparsable value keeps the
    // fallback, passed through as 1 or 0.
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

void Settings::writeInt(const std::string& section, const std::string& key, int value)
{
    write(section, key, std::to_string(value));
}

void Settings::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeInt(section, key, value ? 1 : 0);
}

std::optional<std::string> MemorySettings::read(const std::string& section,
                                                const std::string& key) const
{
    // With root "R", section "S" and key "K" the map key is "R\S\K"; an empty root still gives the
    // leading backslash, "\S\K".
    auto it = values_.find(root_ + '\\' + section + '\\' + key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void MemorySettings::write(const std::string& section, const std::string& key,
                           const std::string& value)
{
    values_[root_ + '\\' + section + '\\' + key] = value;
}

void MemorySettings::remove(const std::string& section, const std::string& key)
{
    values_.erase(root_ + '\\' + section + '\\' + key);
}

} // namespace platform
