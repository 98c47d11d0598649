/*
 * Formats a date-time number as text under a pattern. FormatDateTime validates the value.
 * DateTimeWriter then walks the pattern once, and writeAt consumes each letter run, quoted text,
 * separator or double-byte character, appending to out_. Earlier specifiers steer later ones:
 * lastSpec_ makes M after H mean minutes, and amPmSeen_ selects the 12-hour clock. The locale's
 * own forms are written by a nested writer one level deep.
 */
#include "engine/expr/date_format.h"

#include "engine/core/date_time.h"
#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/expr/messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace nq {
namespace {

char upper(char c)
{
    return char(std::toupper(static_cast<unsigned char>(c)));
}

// Counts repeats of the letter at i regardless of case: "YYyy" is a run of four.
size_t runLength(std::string_view s, size_t i)
{
    size_t n = 1;
    while (i + n < s.size() && upper(s[i + n]) == upper(s[i]))
        ++n;
    return n;
}

std::string padded(int value, size_t width)
{
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

bool startsWithText(std::string_view s, size_t i, std::string_view what)
{
    return i + what.size() <= s.size() && sameText(s.substr(i, what.size()), what);
}

// The length of the morning/afternoon specifier at i ("am/pm", "a/p", "ampm"), or 0.
size_t amPmLength(std::string_view s, size_t i)
{
    if (startsWithText(s, i, "am/pm"))
        return 5;
    if (startsWithText(s, i, "ampm"))
        return 4;
    if (startsWithText(s, i, "a/p"))
        return 3;
    return 0;
}

// One writer serves one value and one pattern; out_ collects the text, and lastSpec_ and amPmSeen_
// carry earlier specifiers' effects forward.
class DateTimeWriter {
public:
    DateTimeWriter(double value, const LocaleData& locale, int depth)
        : value_(value), locale_(locale), depth_(depth), date_(decodeDate(value)),
          time_(decodeTime(value))
    {
    }

    std::string write(std::string_view pattern)
    {
        pattern_ = pattern;
        if (pattern_.empty())
            pattern_ = "c";
        // writeAt returns the index after what it consumed, always at least one byte further on.
        for (size_t i = 0; i < pattern_.size();)
            i = writeAt(i);
        return std::move(out_);
    }

private:
    size_t writeAt(size_t i)
    {
        std::string_view s = pattern_;
        char c = s[i];
        // A double-byte GBK character is copied whole so its trail byte is never read as a
        // specifier.
        if (gbkCharLength(s, i) == 2) {
            out_.append(s.substr(i, 2));
            return i + 2;
        }
        if (c == '\'' || c == '"') {
            // Text between matching quotes is copied without them; an unclosed quote copies the
            // rest of the pattern.
            size_t close = s.find(c, i + 1);
            size_t end = close == std::string_view::npos ? s.size() : close;
            out_.append(s.substr(i + 1, end - i - 1));
            return close == std::string_view::npos ? s.size() : close + 1;
        }
        if (c == '/') {
            out_ += locale_.dateSeparator;
            return i + 1;
        }
        if (c == ':') {
            out_ += locale_.timeSeparator;
            return i + 1;
        }
        size_t run = runLength(s, i);
        switch (upper(c)) {
        case 'C': {
            spec('C');
            writeForm(locale_.shortDateFormat);
            // The time follows only when the value has a fraction: 45000.0 gives the short date
            // alone, 45000.5 adds the long time.
            if (value_ != std::trunc(value_)) {
                out_ += ' ';
                writeForm(locale_.longTimeFormat);
            }
            return i + 1;
        }
        case 'D': {
            spec('D');
            // Runs of one to four give day, padded day, short and long day name; five the short
            // date form, six or more the long one, consuming six at most.
            size_t n = std::min<size_t>(run, 6);
            int dow = dayOfWeek(value_) - 1;
            switch (n) {
            case 1:
                out_ += std::to_string(date_.day);
                break;
            case 2:
                out_ += padded(date_.day, 2);
                break;
            case 3:
                out_ += locale_.shortDayNames[size_t(dow)];
                break;
            case 4:
                out_ += locale_.longDayNames[size_t(dow)];
                break;
            case 5:
                writeForm(locale_.shortDateFormat);
                break;
            default:
                writeForm(locale_.longDateFormat);
                break;
            }
            return i + n;
        }
        case 'E': {
            spec('E');
            size_t n = std::min<size_t>(run, 2);
            out_ += n == 1 ? std::to_string(date_.year) : padded(date_.year, 2);
            return i + n;
        }
        case 'G': {
            spec('G');
            out_ += locale_.eraName;
            return i + std::min<size_t>(run, 2);
        }
        case 'M': {
            if (run >= 3) {
                spec('M');
                size_t n = std::min<size_t>(run, 4);
                const auto& names = n == 3 ? locale_.shortMonthNames : locale_.longMonthNames;
                out_ += names[size_t(date_.month - 1)];
                return i + n;
            }
            // One or two Ms mean minutes right after an hour: in "hh:mm" the ':' sets no
            // specifier, so lastSpec_ is still 'H'.
            bool minute = lastSpec_ == 'H';
            spec('M');
            int v = minute ? time_.minute : date_.month;
            out_ += run == 1 ? std::to_string(v) : padded(v, 2);
            return i + run;
        }
        case 'Y': {
            spec('Y');
            // One or two Ys give the last two digits (2024 gives "24"); three or four give the
            // year padded to four digits.
            if (run <= 2) {
                out_ += padded(date_.year % 100, 2);
                return i + run;
            }
            out_ += padded(date_.year, 4);
            return i + std::min<size_t>(run, 4);
        }
        case 'H': {
            size_t n = std::min<size_t>(run, 2);
            int hour = time_.hour;
            if (twelveHourClock(i + run)) {
                // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out_ += n == 1 ? std::to_string(hour) : padded(hour, 2);
            spec('H');
            return i + n;
        }
        case 'N':
        case 'S': {
            spec(upper(c));
            size_t n = std::min<size_t>(run, 2);
            int v = upper(c) == 'N' ? time_.minute : time_.second;
            out_ += n == 1 ? std::to_string(v) : padded(v, 2);
            return i + n;
        }
        case 'Z': {
            spec('Z');
            // Three or more Zs consume only three, giving milliseconds padded to three digits.
            if (run >= 3) {
                out_ += padded(time_.millisecond, 3);
                return i + 3;
            }
            out_ += std::to_string(time_.millisecond);
            return i + run;
        }
        case 'T': {
            spec('T');
            size_t n = std::min<size_t>(run, 2);
            writeForm(n == 1 ? locale_.shortTimeFormat : locale_.longTimeFormat);
            return i + n;
        }
        case 'A':
            return writeA(i, run);
        default:
            out_ += c;
            return i + 1;
        }
    }

    size_t writeA(size_t i, size_t run)
    {
        std::string_view s = pattern_;
        bool afternoon = time_.hour >= 12;
        if (startsWithText(s, i, "am/pm")) {
            spec('A');
            amPmSeen_ = true;
            // The matching half is copied as written in the pattern, so "AM/PM" at 15:00 gives
            // "PM" and "am/pm" gives "pm".
            out_.append(s.substr(afternoon ? i + 3 : i, 2));
            return i + 5;
        }
        if (startsWithText(s, i, "a/p")) {
            spec('A');
            amPmSeen_ = true;
            out_ += s[afternoon ? i + 2 : i];
            return i + 3;
        }
        if (startsWithText(s, i, "ampm")) {
            spec('A');
            amPmSeen_ = true;
            out_ += afternoon ? locale_.timePmString : locale_.timeAmString;
            return i + 4;
        }
        // A run of three or four As that starts no marker gives a day name, as ddd and dddd do.
        if (run >= 3) {
            spec('A');
            size_t n = std::min<size_t>(run, 4);
            int dow = dayOfWeek(value_) - 1;
            out_ += n == 3 ? locale_.shortDayNames[size_t(dow)] : locale_.longDayNames[size_t(dow)];
            return i + n;
        }
        // One or two As that start no marker are written as they are.
        out_ += s[i];
        return i + 1;
    }

    // An hour is shown on a 12-hour clock when a morning/afternoon specifier stands
    // earlier in the pattern, or later before the next hour specifier.
    bool twelveHourClock(size_t from) const
    {
        // amPmSeen_ is set only by a marker already written, that is, one earlier in the pattern.
        if (amPmSeen_)
            return true;
        std::string_view s = pattern_;
        for (size_t i = from; i < s.size();) {
            char c = s[i];
            if (gbkCharLength(s, i) == 2) {
                i += 2;
                continue;
            }
            if (c == '\'' || c == '"') {
                size_t close = s.find(c, i + 1);
                i = close == std::string_view::npos ? s.size() : close + 1;
                continue;
            }
            // A later hour specifier ends the search: a marker after it belongs to that hour
            // instead.
            if (upper(c) == 'H')
                return false;
            if (amPmLength(s, i) > 0)
                return true;
            ++i;
        }
        return false;
    }

    // The locale's own forms are written with the same language, one level deep.
    void writeForm(const std::string& form)
    {
        // Inside a locale form, c, ddddd, dddddd, t and tt write nothing, so a form that uses them
        // cannot recurse.
        if (depth_ > 0)
            return;
        out_ += DateTimeWriter(value_, locale_, depth_ + 1).write(form);
    }

    void spec(char letter) { lastSpec_ = letter; }

    double value_;
    const LocaleData& locale_;
    int depth_;
    CivilDate date_;
    TimeOfDay time_;
    std::string_view pattern_;
    std::string out_;
    // Letter of the last specifier written; separators, spaces and quoted text leave it unchanged.
    char lastSpec_ = 0;
    bool amPmSeen_ = false;
};

} // namespace

std::string FormatDateTime(std::string_view pattern, double dateTime, const LocaleData& locale)
{
    // A value failing isValidDateTime throws the invalid conversion error before any text is
    // written.
    if (!isValidDateTime(dateTime))
        throwInvalidConversion();
    return DateTimeWriter(dateTime, locale, 0).write(pattern);
}

} // namespace nq
