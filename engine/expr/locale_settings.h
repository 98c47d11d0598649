#pragma once
// The user's locale may be overridden from the settings store, section "Locale": keys
// DecimalSeparator, ThousandSeparator, DateSeparator, TimeSeparator (one character
// each), ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat, TimeAMString,
// TimePMString, EraName, and the name lists ShortMonthNames, LongMonthNames (twelve
// names) and ShortDayNames, LongDayNames (seven, Sunday first), separated by ",".
// Keys that are absent, or lists of the wrong length, keep the Chinese (PRC) defaults.

namespace platform {
class Settings;
}

namespace nq {

void LoadUserLocale(const platform::Settings& settings);

} // namespace nq
