#pragma once
// The user's locale as the value conversions and formatting read it. Chinese (PRC)
// conventions by default; the module may override them from the settings store.
// Texts are GBK.

#include <array>
#include <string>

namespace nq {

struct LocaleData {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '-';
    char timeSeparator = ':';
    std::string shortDateFormat; // "yyyy-M-d"
    std::string longDateFormat;  // "yyyy'年'M'月'd'日'"
    std::string shortTimeFormat; // "H:mm"
    std::string longTimeFormat;  // "H:mm:ss"
    std::string timeAmString;    // "上午"
    std::string timePmString;    // "下午"
    std::string currencyString;  // "￥"
    std::string eraName;         // "公元"
    std::array<std::string, 12> shortMonthNames;
    std::array<std::string, 12> longMonthNames;
    std::array<std::string, 7> shortDayNames; // Sunday first
    std::array<std::string, 7> longDayNames;

    static LocaleData chinesePrc();
};

const LocaleData& userLocale();
void setUserLocale(const LocaleData& locale);

} // namespace nq
