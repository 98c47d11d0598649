/*
 * Checks that LoadUserLocale fills the process-wide user locale from the Locale section of a
 * settings store, with Chinese PRC defaults for unwritten keys, and that number text conversion
 * and date formatting then follow the loaded separators and names.
 */
#include "engine/core/date_time.h"
#include "engine/core/locale_data.h"
#include "engine/core/variant.h"
#include "engine/expr/date_format.h"
#include "engine/expr/locale_settings.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(LocaleSettings, OverrideTheChineseDefaults)
{
    platform::MemorySettings settings;
    LoadUserLocale(settings);
    EXPECT_EQ(userLocale().decimalSeparator, '.');
    EXPECT_EQ(userLocale().shortDateFormat, "yyyy-M-d");

    settings.write("Locale", "DecimalSeparator", ",");
    settings.write("Locale", "ThousandSeparator", ".");
    settings.write("Locale", "DateSeparator", "/");
    settings.write("Locale", "ShortDateFormat", "d/M/yyyy");
    settings.write("Locale", "ShortDayNames", "Su,Mo,Tu,We,Th,Fr,Sa");
    // Only two names where seven are expected, so the default long day names must survive.
    settings.write("Locale", "LongDayNames", "too,few");
    LoadUserLocale(settings);
    double day = encodeDate(2024, 3, 5); // a Tuesday
    EXPECT_EQ(Variant(2.5).toText(), "2,5");
    EXPECT_DOUBLE_EQ(Variant("1.234,5").toFloat(), 1234.5);
    EXPECT_EQ(FormatDateTime("ddddd ddd", day, userLocale()), "5/3/2024 Tu");
    EXPECT_EQ(userLocale().longDayNames, LocaleData::chinesePrc().longDayNames);

    // userLocale is shared by every test in the process, so the defaults are put back here.
    setUserLocale(LocaleData::chinesePrc());
}
