/*
 * Converts a decimal amount text to Chinese upper-case currency text. StrToRmb checks the text and
 * rounds it to whole fen. It then writes one ASCII symbol per digit and unit, from the fen upward.
 * The symbol string is tidied with text replacements. Finally each symbol is translated through
 * gbkOf to its GBK character.
 */
#include "engine/expr/currency_text.h"

#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"
#include "platform/gbk_codec.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace nq {
namespace {

// The text is built with one ASCII symbol per Chinese character, so that the tidying
// replacements work on whole characters, and translated at the end.
constexpr char kDigitSymbols[] = "0123456789";
// Indexed by a digit's position counted from the fen: index 2 is the yuan, and 6, 10 and 14 are
// the units written even over a zero digit.
constexpr char kUnitSymbols[] = "fjysbqwsbqYsbqwsbq"; // 分角圆拾佰仟万拾佰仟亿拾佰仟万拾佰仟
constexpr char kWhole = 'z';                          // 整

const std::string& gbkOf(char symbol)
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        const char* digits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
        for (int d = 0; d < 10; ++d)
            t[size_t('0' + d)] = platform::utf8ToGbk(digits[d]);
        t['f'] = platform::utf8ToGbk("分");
        t['j'] = platform::utf8ToGbk("角");
        t['y'] = platform::utf8ToGbk("圆");
        t['s'] = platform::utf8ToGbk("拾");
        t['b'] = platform::utf8ToGbk("佰");
        t['q'] = platform::utf8ToGbk("仟");
        t['w'] = platform::utf8ToGbk("万");
        t['Y'] = platform::utf8ToGbk("亿");
        t['z'] = platform::utf8ToGbk("整");
        return t;
    }();
    // Symbols without an entry give an empty string; the mask keeps any char inside the table.
    return table[size_t(symbol) & 0x7F];
}

bool replaceFirst(std::string& s, std::string_view from, std::string_view to)
{
    size_t at = s.find(from);
    if (at == std::string::npos)
        return false;
    s.replace(at, from.size(), to);
    return true;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool isPlainAmount(std::string_view t)
{
    if (t.empty() || t == "-" || t == ".")
        return false;
    bool point = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c == '-' && i == 0)
            continue;
        return false;
    }
    return true;
}

} // namespace

std::string StrToRmb(std::string_view amount)
{
    const std::string error = "ERROR";
    std::string_view t = trimmed(amount);
    if (!isPlainAmount(t))
        return error;
    LocaleData locale = userLocale();
    std::string text(t);
    // The point becomes the locale's decimal separator so that parseLocaleNumber reads it; zero,
    // an empty result, gives empty text.
    for (char& c : text)
        if (c == '.')
            c = locale.decimalSeparator;
    auto value = parseLocaleNumber(text, locale);
    if (!value)
        return error;
    // Rounded to whole fen; 10^18 fen or more, or a value that is not finite, is refused.
    double fen = std::nearbyint(*value * 100.0);
    if (!(std::fabs(fen) < 1e18))
        return error;
    int64_t n = static_cast<int64_t>(fen);
    std::string sign;
    if (n < 0) {
        sign = platform::utf8ToGbk("(负数)");
        n = -n;
    }

    std::string s;
    // Trace for 100: 10000 fen builds "0", "00", "y00", "0y00", "1b0y00"; tidying gives "1b0y0",
    // "1by0", "1byz", that is 壹佰圆整.
    for (int k = 0; n > 0; ++k) {
        int d = int(n % 10);
        n /= 10;
        if (d != 0)
            s.insert(0, {kDigitSymbols[d], kUnitSymbols[k]});
        else if (k == 2 || k == 6 || k == 10 || k == 14)
            s.insert(s.begin(), kUnitSymbols[k]);
        else
            s.insert(s.begin(), '0');
    }

    replaceAll(s, "00", "0"); // every run of 零 becomes one
    while (s.find("00") != std::string::npos)
        replaceAll(s, "00", "0");
    // A zero before 圆, 万 or 亿, or after 角, is dropped; a trailing 圆零 becomes 圆整; 亿 directly
    // followed by 万 loses the 万.
    replaceFirst(s, "0y", "y");
    replaceAll(s, "0w", "w");
    replaceFirst(s, "0Y", "Y");
    replaceFirst(s, "j0", "j");
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "y0") == 0)
        s.replace(s.size() - 2, 2, std::string{'y', kWhole});
    replaceFirst(s, "Yw", "Y");

    std::string out = sign;
    for (char symbol : s)
        out += gbkOf(symbol);
    return out;
}

} // namespace nq
