/*
 * Runs the standard report functions. The constructor registers the names, and DoFunction chooses
 * a case from the function number. Most cases evaluate their argument texts through the shared
 * parser's Calc, usually the later parameter before the earlier one. The aggregate cases pass the
 * raw texts straight to aggregateCall. Helpers turn values into dates, find positions in GBK text
 * and map message-box flags onto the platform dialog.
 */
#include "engine/expr/std_function_library.h"

#include "engine/core/date_time.h"
#include "engine/core/locale_data.h"
#include "engine/expr/aggregate_calls.h"
#include "engine/expr/date_format.h"
#include "engine/expr/edit_mask.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/messages.h"
#include "engine/expr/number_format.h"
#include "engine/expr/variant_ops.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace nq {
namespace {

// Each call parses and evaluates the text again, so the result is never cached between calls.
Variant calc(const Variant& argument)
{
    return exprGlobals().Parser.Calc(argument.toText());
}

// The value is read as a day count. A value that is not a valid date-time raises the conversion
// error before decodeDate splits it into year, month and day.
CivilDate dateOf(const Variant& argument)
{
    double days = calc(argument).toFloat();
    if (!isValidDateTime(days))
        throwInvalidConversion();
    return decodeDate(days);
}

// The byte position (1-based) of the first occurrence of `part` starting on a whole
// character of `text`; 0 when there is none.
int position(const std::string& part, const std::string& text)
{
    if (part.empty())
        return 0;
    // The loop steps one whole character at a time, so a match cannot begin on the second byte of
    // a two-byte character. A hit returns its offset plus one: 'c' in 'abc' gives 3.
    for (size_t i = 0; i + part.size() <= text.size(); i += gbkCharLength(text, i))
        if (text.compare(i, part.size(), part) == 0)
            return int(i) + 1;
    return 0;
}

// Only a first character of one byte is raised back to upper case. A text that starts with a
// two-byte character is simply lowered.
std::string nameCase(const std::string& s)
{
    std::string out = lowerCase(s);
    if (!out.empty() && gbkCharLength(out, 0) == 1)
        out[0] = upperCase(out.substr(0, 1))[0];
    return out;
}

int messageBox(const std::string& text, const std::string& title, int flags)
{
    using platform::MessageButtons;
    using platform::MessageIcon;
    using platform::MessageResult;
    MessageButtons buttons = MessageButtons::Ok;
    // For example, flags 36 give 36 & 0x0F = 4, which is Yes/No, and 36 & 0xF0 = 32, which is the
    // question icon. Unlisted values fall back to Ok with no icon.
    switch (flags & 0x0F) {
    case 1:
        buttons = MessageButtons::OkCancel;
        break;
    case 3:
        buttons = MessageButtons::YesNoCancel;
        break;
    case 4:
        buttons = MessageButtons::YesNo;
        break;
    default:
        break;
    }
    MessageIcon icon = MessageIcon::None;
    switch (flags & 0xF0) {
    case 16:
        icon = MessageIcon::Error;
        break;
    case 32:
        icon = MessageIcon::Question;
        break;
    case 48:
        icon = MessageIcon::Warning;
        break;
    case 64:
        icon = MessageIcon::Information;
        break;
    default:
        break;
    }
    switch (platform::ui().messageBox(text, title, icon, buttons)) {
    case MessageResult::Ok:
        return 1; // mrOk
    case MessageResult::Cancel:
        return 2; // mrCancel
    case MessageResult::Yes:
        return 6; // mrYes
    case MessageResult::No:
        return 7; // mrNo
    }
    // Any other result gives 0, the value of mrNone.
    return 0;
}

} // namespace

TnqStdFunctionLibrary::TnqStdFunctionLibrary()
{
    // The names are in alphabetical order and must stay aligned with the Function enum, because
    // the position of a name is its number.
    SetNames({"AVG",        "COUNT",      "DAYOF",  "FORMATDATETIME", "FORMATFLOAT",
              "FORMATTEXT", "INPUT",      "LENGTH", "LOWERCASE",      "MAX",
              "MAXNUM",     "MESSAGEBOX", "MIN",    "MINNUM",         "MONTHOF",
              "NAMECASE",   "POS",        "SUM",    "TRIM",           "UPPERCASE",
              "YEAROF"});
}

void TnqStdFunctionLibrary::DoFunction(int FNo, const Variant& p1, const Variant& p2,
                                       const Variant& p3, Variant& Val)
{
    switch (FNo) {
    case fnDayOf:
        Val = Variant(dateOf(p1).day);
        break;
    case fnMonthOf:
        Val = Variant(dateOf(p1).month);
        break;
    case fnYearOf:
        Val = Variant(dateOf(p1).year);
        break;
    case fnFormatDateTime: {
        // The value (second argument) is evaluated before the format (first argument). The same
        // later-first order holds for the other multi-argument cases.
        double value = calc(p2).toFloat();
        std::string format = calc(p1).toText();
        Val = Variant(FormatDateTime(format, value, userLocale()));
        break;
    }
    case fnFormatFloat: {
        double value = calc(p2).toFloat();
        std::string format = calc(p1).toText();
        Val = Variant(FormatFloat(format, value, userSeparators()));
        break;
    }
    case fnFormatText: {
        std::string text = calc(p2).toText();
        std::string mask = calc(p1).toText() + ";0; ";
        Val = Variant(FormatMaskText(mask, text));
        break;
    }
    case fnInput: {
        std::string initial = calc(p2).toText();
        std::string prompt = calc(p1).toText();
        auto answer = platform::ui().inputText(std::string(), prompt, initial);
        // A cancelled input gives back the initial text, not an empty one.
        Val = Variant(answer ? *answer : initial);
        break;
    }
    case fnLength:
        // Counts bytes, so each two-byte character adds 2.
        Val = Variant(int(calc(p1).toText().size()));
        break;
    case fnLowerCase:
        Val = Variant(lowerCase(calc(p1).toText()));
        break;
    case fnUpperCase:
        Val = Variant(upperCase(calc(p1).toText()));
        break;
    case fnNameCase:
        Val = Variant(nameCase(calc(p1).toText()));
        break;
    case fnTrim:
        Val = Variant(std::string(trimmed(calc(p1).toText())));
        break;
    case fnPos: {
        std::string text = calc(p2).toText();
        std::string part = calc(p1).toText();
        Val = Variant(position(part, text));
        break;
    }
    case fnMaxNum:
    case fnMinNum: {
        Variant a = calc(p1);
        Variant b = calc(p2);
        int c = compare(a, b);
        // A tie returns the second value: MAXNUM(3, 3) yields b. compare throws when either value
        // is empty.
        Val = (FNo == fnMaxNum ? c > 0 : c < 0) ? a : b;
        break;
    }
    case fnMessageBox: {
        int flags = calc(p3).toInteger();
        std::string title = calc(p2).toText();
        std::string text = calc(p1).toText();
        Val = Variant(messageBox(text, title, flags));
        break;
    }
    case fnSum:
        // Aggregates get the argument texts unevaluated, and aggregateCall decides what each one
        // means.
        Val = aggregateCall(TnqAggregateKind::Sum, p1.toText(), p2.toText(), p3.toText());
        break;
    case fnAvg:
        Val = aggregateCall(TnqAggregateKind::Avg, p1.toText(), p2.toText(), p3.toText());
        break;
    case fnMax:
        Val = aggregateCall(TnqAggregateKind::Max, p1.toText(), p2.toText(), p3.toText());
        break;
    case fnMin:
        Val = aggregateCall(TnqAggregateKind::Min, p1.toText(), p2.toText(), p3.toText());
        break;
    case fnCount:
        // COUNT passes its first argument in both of the first two slots and its second argument
        // third.
        Val = aggregateCall(TnqAggregateKind::Count, p1.toText(), p1.toText(), p2.toText());
        break;
    default:
        break;
    }
}

} // namespace nq
