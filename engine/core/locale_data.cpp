/*
 * Holds the user's locale for the whole process. userLocale creates the Chinese (PRC) defaults the
 * first time it is called unless setUserLocale has stored a locale before then; setUserLocale
 * replaces the stored locale with a copy.
 */
#include "engine/core/locale_data.h"

#include "platform/gbk_codec.h"

#include <memory>

namespace nq {
namespace {

std::unique_ptr<LocaleData>& currentLocale()
{
    static std::unique_ptr<LocaleData> locale;
    return locale;
}

} // namespace

LocaleData LocaleData::chinesePrc()
{
    using platform::utf8ToGbk;
    LocaleData l;
    l.shortDateFormat = "yyyy-M-d";
    // The source literals are UTF-8 and are converted with utf8ToGbk, because every locale text
    // the engine uses is GBK.
    l.longDateFormat = utf8ToGbk("yyyy'年'M'月'd'日'");
    l.shortTimeFormat = "H:mm";
    l.longTimeFormat = "H:mm:ss";
    l.timeAmString = utf8ToGbk("上午");
    l.timePmString = utf8ToGbk("下午");
    l.currencyString = utf8ToGbk("￥");
    l.eraName = utf8ToGbk("公元");
    static const char* const digits[12] = {"一", "二", "三", "四", "五",   "六",
                                           "七", "八", "九", "十", "十一", "十二"};
    for (int m = 0; m < 12; ++m) {
        // Short month names join the month number to the month suffix, while long month names take
        // the table's word for the month.
        l.shortMonthNames[m] = std::to_string(m + 1) + utf8ToGbk("月");
        l.longMonthNames[m] = utf8ToGbk(std::string(digits[m]) + "月");
    }
    static const char* const days[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int d = 0; d < 7; ++d) {
        l.shortDayNames[d] = utf8ToGbk(std::string("周") + days[d]);
        l.longDayNames[d] = utf8ToGbk(std::string("星期") + days[d]);
    }
    return l;
}

const LocaleData& userLocale()
{
    auto& locale = currentLocale();
    if (!locale)
        locale = std::make_unique<LocaleData>(LocaleData::chinesePrc());
    return *locale;
}

void setUserLocale(const LocaleData& locale)
{
    // Stores a copy, so later changes to the caller's object have no effect.
    currentLocale() = std::make_unique<LocaleData>(locale);
}

} // namespace nq
