#pragma once
// What a printed text says as a value: a number in the form the report formatted it
// (sign, thousands separators, decimals, percent) or a date, so that a spreadsheet can
// hold the value with a display format that shows it as printed.

#include <optional>
#include <string>
#include <string_view>

namespace nq {

struct DisplayedNumber {
    double Value = 0;
    int Decimals = 0;
    bool Thousands = false;
    bool Percent = false; // Value is already divided by 100

    // The spreadsheet format showing the value as printed: "#,##0.00", "0%", "0".
    std::string SpreadsheetFormat() const;
};

// The text read as a number, or nothing: texts that only look numeric stay text when
// reading them as numbers would change what they say (codes with leading zeros such
// as "007", figures of more than 15 significant digits such as ID numbers, "1,23").
std::optional<DisplayedNumber> readDisplayedNumber(std::string_view text);

struct DisplayedDate {
    double Serial = 0;             // days since 1899-12-30, the fraction the time of day
    std::string SpreadsheetFormat; // UTF-8: "yyyy-mm-dd", "yyyy/mm/dd hh:mm"
};

// "2024-01-15", "2024/1/15", "2024-01-15 08:30", "2024-01-15 08:30:05" and the Chinese
// "2024年1月15日" (GBK) as dates; nothing for other texts or impossible dates.
std::optional<DisplayedDate> readDisplayedDate(std::string_view text);

// A spreadsheet or text reader would take this text as a formula ("=", "+", "-", "@" at
// its start, not a number): it is to be written so that it stays text.
bool looksLikeFormula(std::string_view text);

} // namespace nq
