/*
 * Builds the designer's catalogue of built-in words. A table of names, with string-table ids for
 * category and description, is turned into text entries on the first call of installedFunctions.
 * Name lookups go through sameText, and the category and name lists are sorted and have duplicates
 * removed. A description holds a signature and an explanation separated by its first slash, which
 * descriptionSignature and descriptionExplanation cut apart.
 */
#include "engine/expr/function_catalogue.h"

#include "engine/core/string_table.h"

#include <algorithm>

namespace nq {
namespace {

// One catalogue row before its texts are looked up; category and description are resolved through
// text() only when the catalogue is filled.
struct BuiltIn {
    const char* name;
    TextId category;
    TextId description;
};

// In registration order.
constexpr BuiltIn kBuiltIns[] = {
    {"AVG", TextId::FnCategoryAggregate, TextId::FnAvg},
    {"COUNT", TextId::FnCategoryAggregate, TextId::FnCount},
    {"DAYOF", TextId::FnCategoryDateTime, TextId::FnDayof},
    {"FORMATDATETIME", TextId::FnCategoryString, TextId::FnFormatdatetime},
    {"FORMATFLOAT", TextId::FnCategoryString, TextId::FnFormatfloat},
    {"FORMATTEXT", TextId::FnCategoryString, TextId::FnFormattext},
    {"INPUT", TextId::FnCategoryOther, TextId::FnInput},
    {"LENGTH", TextId::FnCategoryString, TextId::FnLength},
    {"LOWERCASE", TextId::FnCategoryString, TextId::FnLowercase},
    {"MAX", TextId::FnCategoryAggregate, TextId::FnMax},
    {"MIN", TextId::FnCategoryAggregate, TextId::FnMin},
    {"MONTHOF", TextId::FnCategoryDateTime, TextId::FnMonthof},
    {"NAMECASE", TextId::FnCategoryString, TextId::FnNamecase},
    {"STRTODATE", TextId::FnCategoryDateTime, TextId::FnStrtodate},
    {"STRTOTIME", TextId::FnCategoryDateTime, TextId::FnStrtotime},
    {"STRTORMB", TextId::FnCategoryString, TextId::FnStrtormb},
    {"SUM", TextId::FnCategoryAggregate, TextId::FnSum},
    {"TRIM", TextId::FnCategoryString, TextId::FnTrim},
    {"UPPERCASE", TextId::FnCategoryString, TextId::FnUppercase},
    {"YEAROF", TextId::FnCategoryDateTime, TextId::FnYearof},
    {"MAXNUM", TextId::FnCategoryMath, TextId::FnMaxnum},
    {"MINNUM", TextId::FnCategoryMath, TextId::FnMinnum},
    {"POS", TextId::FnCategoryString, TextId::FnPos},
    {"MESSAGEBOX", TextId::FnCategoryOther, TextId::FnMessagebox},
    {"IF", TextId::FnCategoryOther, TextId::FnIf},
    {"COPY", TextId::FnCategoryString, TextId::FnCopy},
    {"MOD", TextId::FnCategoryMath, TextId::FnMod},
    {"STR", TextId::FnCategoryString, TextId::FnStr},
    {"NOT", TextId::FnCategoryLogic, TextId::FnNot},
    {"AND", TextId::FnCategoryLogic, TextId::FnAnd},
    {"OR", TextId::FnCategoryLogic, TextId::FnOr},
    {"ROUND", TextId::FnCategoryMath, TextId::FnRound},
    {"FRAC", TextId::FnCategoryMath, TextId::FnFrac},
    {"INT", TextId::FnCategoryMath, TextId::FnInt},
    {"TRUE", TextId::FnCategoryLogic, TextId::FnTrue},
    {"FALSE", TextId::FnCategoryLogic, TextId::FnFalse},
    {"PAGE#", TextId::FnCategoryOther, TextId::FnPageno},
    {"DATE", TextId::FnCategoryDateTime, TextId::FnDate},
    {"TIME", TextId::FnCategoryDateTime, TextId::FnTime},
    {"LINE#", TextId::FnCategoryOther, TextId::FnLineno},
    {"LINETHROUGH#", TextId::FnCategoryOther, TextId::FnLinethroughno},
    {"COLUMN#", TextId::FnCategoryOther, TextId::FnColumnno},
    {"TOTALPAGES", TextId::FnCategoryOther, TextId::FnTotalpages},
    {"MROK", TextId::FnCategoryInterpreter, TextId::FnMrok},
    {"MRCANCEL", TextId::FnCategoryInterpreter, TextId::FnMrcancel},
    {"CURY", TextId::FnCategoryInterpreter, TextId::FnCury},
    {"FREESPACE", TextId::FnCategoryInterpreter, TextId::FnFreespace},
    {"FINALPASS", TextId::FnCategoryInterpreter, TextId::FnFinalpass},
    {"PAGEHEIGHT", TextId::FnCategoryInterpreter, TextId::FnPageheight},
    {"PAGEWIDTH", TextId::FnCategoryInterpreter, TextId::FnPagewidth},
    {"PROGRESS", TextId::FnCategoryInterpreter, TextId::FnProgress},
    {"MODALRESULT", TextId::FnCategoryInterpreter, TextId::FnModalresult},
    {"STOPREPORT", TextId::FnCategoryInterpreter, TextId::FnStopreport},
    {"NEWPAGE", TextId::FnCategoryInterpreter, TextId::FnNewpage},
    {"NEWCOLUMN", TextId::FnCategoryInterpreter, TextId::FnNewcolumn},
    {"SHOWBAND", TextId::FnCategoryInterpreter, TextId::FnShowband},
    {"INC", TextId::FnCategoryInterpreter, TextId::FnInc},
    {"DEC", TextId::FnCategoryInterpreter, TextId::FnDec},
};

// Sorts by compareText, then erases consecutive entries that sameText reports equal, keeping the
// first of each run.
void sortAndUnique(StringList& list)
{
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    list.erase(
        std::unique(list.begin(), list.end(),
                    [](const std::string& a, const std::string& b) { return sameText(a, b); }),
        list.end());
}

} // namespace

void TnqInstalledFunctions::Add(std::string_view name, std::string_view category,
                                std::string_view description)
{
    // An entry without a category is dropped, so a built-in whose category text is empty in the
    // string table never reaches the catalogue.
    if (category.empty())
        return;
    entries_.push_back({std::string(name), std::string(category), std::string(description)});
}

std::string TnqInstalledFunctions::Description(std::string_view name) const
{
    // Linear scan in insertion order; with duplicate names the earliest added entry wins.
    for (const TnqFunctionDesc& d : entries_)
        if (sameText(d.FunctionName, name))
            return d.Description;
    return {};
}

StringList TnqInstalledFunctions::Categories() const
{
    StringList list;
    // A category is collected once per entry, so one used by many functions appears many times
    // until sortAndUnique collapses the copies.
    for (const TnqFunctionDesc& d : entries_)
        list.push_back(d.Category);
    sortAndUnique(list);
    return list;
}

StringList TnqInstalledFunctions::Names(std::string_view category) const
{
    // The FnCategoryAll text acts as a wildcard matching every entry; both this test and the
    // per-entry category test compare exact text, with no letter-case folding.
    bool all = category == text(TextId::FnCategoryAll);
    StringList list;
    for (const TnqFunctionDesc& d : entries_)
        if (all || d.Category == category)
            list.push_back(d.FunctionName);
    sortAndUnique(list);
    return list;
}

TnqInstalledFunctions& installedFunctions()
{
    // The table becomes texts only on the first call, so the string table must be usable by then;
    // later calls return the same object, which Add or Clear may still change.
    static TnqInstalledFunctions catalogue = [] {
        TnqInstalledFunctions c;
        for (const BuiltIn& b : kBuiltIns)
            c.Add(b.name, text(b.category), text(b.description));
        return c;
    }();
    return catalogue;
}

std::string descriptionSignature(std::string_view description)
{
    // With no slash, find returns npos and substr takes the whole text, so a description without a
    // slash is all signature; "SUM(x)/Adds" gives "SUM(x)".
    return std::string(description.substr(0, description.find('/')));
}

std::string descriptionExplanation(std::string_view description)
{
    // Only the text after the first slash counts; later slashes stay in the explanation, so
    // "A/B/C" gives "B/C", and a description without a slash has an empty explanation.
    size_t slash = description.find('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(description.substr(slash + 1));
}

} // namespace nq
