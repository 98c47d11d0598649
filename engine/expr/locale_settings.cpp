/*
 * Builds the user locale from the Chinese (PRC) defaults, overriding a field from the settings
 * section "Locale" only when its key is present and well formed, and then installs the result with
 * setUserLocale.
 */
#include "engine/expr/locale_settings.h"

#include "engine/core/locale_data.h"
#include "platform/settings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace nq {
namespace {

const std::string kSection = "Locale";

void readChar(const platform::Settings& s, const char* key, char& target)
{
    // Only a value of exactly one byte replaces a separator; an empty value or a longer one,
    // including any multi-byte character, keeps the default.
    if (auto v = s.read(kSection, key); v && v->size() == 1)
        target = (*v)[0];
}

void readText(const platform::Settings& s, const char* key, std::string& target)
{
    if (auto v = s.read(kSection, key))
        target = *v;
}

template <size_t N>
void readNames(const platform::Settings& s, const char* key, std::array<std::string, N>& target)
{
    auto v = s.read(kSection, key);
    if (!v)
        return;
    std::vector<std::string> names;
    size_t start = 0;
    // Splits on every comma and keeps empty pieces: "a,,b" gives three names, and a trailing comma
    // adds an empty last name.
    for (size_t comma = v->find(',');; comma = v->find(',', start)) {
        names.push_back(
            v->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // A list of the wrong length is ignored as a whole, so eleven month names leave all twelve
    // defaults in place.
    if (names.size() != N)
        return;
    for (size_t i = 0; i < N; ++i)
        target[i] = names[i];
}

} // namespace

void LoadUserLocale(const platform::Settings& settings)
{
    LocaleData l = LocaleData::chinesePrc();
    readChar(settings, "DecimalSeparator", l.decimalSeparator);
    readChar(settings, "ThousandSeparator", l.thousandSeparator);
    readChar(settings, "DateSeparator", l.dateSeparator);
    readChar(settings, "TimeSeparator", l.timeSeparator);
    readText(settings, "ShortDateFormat", l.shortDateFormat);
    readText(settings, "LongDateFormat", l.longDateFormat);
    readText(settings, "ShortTimeFormat", l.shortTimeFormat);
    readText(settings, "LongTimeFormat", l.longTimeFormat);
    readText(settings, "TimeAMString", l.timeAmString);
    readText(settings, "TimePMString", l.timePmString);
    readText(settings, "EraName", l.eraName);
    readNames(settings, "ShortMonthNames", l.shortMonthNames);
    readNames(settings, "LongMonthNames", l.longMonthNames);
    readNames(settings, "ShortDayNames", l.shortDayNames);
    readNames(settings, "LongDayNames", l.longDayNames);
    setUserLocale(l);
}

} // namespace nq
