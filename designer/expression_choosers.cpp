/*
 * Implements, without any window, what the expression builder's choosers list and answer.
 * FieldChoice and VariableChoice read the report's dictionary and keep their selection as indexes
 * into the lists they read, with -1 for none. FunctionChoice reads the installed function
 * catalogue. Fill has to run before the Select calls, because it rebuilds the lists those indexes
 * point into. The remembered dataset or category is held by reference, so Remember and Accept
 * write straight into the shared ChooserMemory that the next opening starts from.
 */
#include "designer/expression_choosers.h"

#include "engine/core/string_table.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/function_catalogue.h"
#include "engine/model/report.h"
#include "platform/gbk_codec.h"

#include <algorithm>

namespace nq {
namespace {

// Position of the first exact match, or -1; callers wrap it in std::max(…, 0), so a remembered
// name that is gone or empty falls back to the first entry.
int indexOf(const StringList& list, std::string_view name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : int(it - list.begin());
}

// Every Select call passes through this, so a row of -1 from a list widget with nothing selected
// becomes "no selection" instead of an out-of-range access.
bool inRange(const StringList& list, int index)
{
    return index >= 0 && index < int(list.size());
}

// Converts the literal captions once into the GBK the lists hold, keeping their order.
StringList gbkList(std::initializer_list<const char*> utf8)
{
    StringList out;
    for (const char* s : utf8)
        out.push_back(platform::utf8ToGbk(s));
    return out;
}

} // namespace

ChooserMemory& chooserMemory()
{
    // A function-local static: one memory for the whole process, created on first use.
    static ChooserMemory memory;
    return memory;
}

std::string fieldReference(std::string_view dataset, std::string_view field)
{
    // For example, dataset Orders and field Qty give Orders."Qty".
    return std::string(dataset) + ".\"" + std::string(field) + "\"";
}

// ---- fields ----

FieldChoice::FieldChoice(TnqReport& report, std::string& rememberedDataset)
    : report_(report), remembered_(rememberedDataset)
{
}

void FieldChoice::Fill()
{
    datasets_ = DictionaryDatasets(report_.Dictionary, report_.owner());
    // Both selections are reset first; with no datasets the early return leaves both lists empty
    // and both indexes at -1.
    dataset_ = -1;
    fields_.clear();
    field_ = -1;
    if (datasets_.empty())
        return;
    SelectDataset(std::max(indexOf(datasets_, remembered_), 0));
}

void FieldChoice::SelectDataset(int index)
{
    // Fields are cleared before the index is checked, so an invalid index leaves an empty field
    // list, not the previous dataset's fields.
    fields_.clear();
    field_ = -1;
    dataset_ = inRange(datasets_, index) ? index : -1;
    if (dataset_ >= 0)
        fields_ =
            DictionaryFields(report_.Dictionary, datasets_[size_t(dataset_)], report_.owner());
}

void FieldChoice::SelectField(int index)
{
    field_ = inRange(fields_, index) ? index : -1;
}

void FieldChoice::Remember() const
{
    // With no dataset selected the older remembered value stays.
    if (dataset_ >= 0)
        remembered_ = datasets_[size_t(dataset_)];
}

std::string FieldChoice::Result() const
{
    return ReferenceTo(field_);
}

std::string FieldChoice::ReferenceTo(int fieldIndex) const
{
    // Empty when there is no dataset or the row is out of range; the field list's DragData tests
    // for this empty answer.
    if (dataset_ < 0 || !inRange(fields_, fieldIndex))
        return {};
    return fieldReference(datasets_[size_t(dataset_)], fields_[size_t(fieldIndex)]);
}

// ---- variables ----

const StringList& systemVariableCaptions()
{
    static const StringList captions =
        gbkList({"页#", "日期", "时间", "行#", "行 through#", "列#", "当前行#", "总页数"});
    return captions;
}

const StringList& systemVariableNames()
{
    static const StringList names = {"PAGE#",        "DATE",    "TIME",     "LINE#",
                                     "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
    return names;
}

VariableChoice::VariableChoice(TnqReport& report, std::string& rememberedCategory)
    : report_(report), remembered_(rememberedCategory)
{
}

void VariableChoice::Fill()
{
    categories_ = DictionaryCategories(report_.Dictionary);
    // The system category is appended after the dictionary's, so it is always present and always
    // last, and Fill selects some category even when the dictionary has none.
    categories_.push_back(platform::utf8ToGbk("系统变量"));
    SelectCategory(std::max(indexOf(categories_, remembered_), 0));
}

bool VariableChoice::SystemCategory() const
{
    // The last entry, whatever a dictionary category happens to be called.
    return category_ >= 0 && category_ == int(categories_.size()) - 1;
}

void VariableChoice::SelectCategory(int index)
{
    // SystemCategory reads category_, so this assignment has to come before the branch below.
    category_ = inRange(categories_, index) ? index : -1;
    variable_ = -1;
    if (category_ < 0)
        variables_.clear();
    else if (SystemCategory())
        variables_ = systemVariableCaptions();
    else
        variables_ = CategoryVariables(report_.Dictionary, categories_[size_t(category_)]);
}

void VariableChoice::SelectVariable(int index)
{
    variable_ = inRange(variables_, index) ? index : -1;
}

std::string VariableChoice::Accept() const
{
    // Accept is const yet writes the remembered category through the stored reference.
    if (category_ >= 0)
        remembered_ = categories_[size_t(category_)];
    if (SystemCategory())
        return systemVariableNames()[size_t(std::max(variable_, 0))];
    return variable_ >= 0 ? variables_[size_t(variable_)] : std::string();
}

// ---- functions ----

FunctionChoice::FunctionChoice(const TnqInstalledFunctions& catalogue) : catalogue_(catalogue) {}

std::string FunctionChoice::RootCaption()
{
    return text(TextId::FnCategoryAll);
}

StringList FunctionChoice::Categories() const
{
    return catalogue_.Categories();
}

void FunctionChoice::SelectCategory(std::string_view category)
{
    names_ = catalogue_.Names(category);
    // The first name is preselected, so Signature and Explanation answer at once; an empty
    // category gives -1.
    name_ = names_.empty() ? -1 : 0;
}

void FunctionChoice::SelectName(int index)
{
    name_ = inRange(names_, index) ? index : -1;
}

std::string FunctionChoice::Name() const
{
    return name_ >= 0 ? names_[size_t(name_)] : std::string();
}

std::string FunctionChoice::Signature() const
{
    // Signature and Explanation look the description up in the catalogue again on each call.
    return name_ >= 0 ? descriptionSignature(catalogue_.Description(Name())) : std::string();
}

std::string FunctionChoice::Explanation() const
{
    return name_ >= 0 ? limitedExplanation(catalogue_.Description(Name())) : std::string();
}

std::string limitedExplanation(std::string_view description, size_t limit)
{
    const std::string all = descriptionExplanation(description);
    size_t at = 0;
    // Steps one character at a time with gbkCharLength, so a double-byte character is never cut;
    // e.g. limit 2 over "A" followed by one double-byte character keeps three bytes.
    for (size_t count = 0; at < all.size() && count < limit; ++count)
        at += gbkCharLength(all, at);
    return all.substr(0, at);
}

int FunctionArguments::EnabledFields() const
{
    const auto commas = std::count(Signature.begin(), Signature.end(), ',');
    // Commas past two are capped: "f(a, b, c, d)" has three commas and still enables 3 fields,
    // while no comma enables 1.
    return 1 + int(std::min<std::ptrdiff_t>(commas, 2));
}

std::string FunctionArguments::Call() const
{
    // Empty trailing arguments are left out; an empty one before a filled one keeps its
    // place, or the third argument would be read as the second (SUM([Qty], 1) names a
    // band "1" and sums nothing).
    size_t last = Fields.size();
    // Stops at 1, so the first field is always written, giving "Name()" when all three are empty.
    // {"a","","c"} keeps last = 3 and gives "Name(a, , c)"; {"a","b",""} gives "Name(a, b)".
    while (last > 1 && Fields[last - 1].empty())
        --last;
    std::string call = Name + "(" + Fields[0];
    for (size_t i = 1; i < last; ++i)
        call += Fields[i].empty() ? std::string(", ") : ", " + Fields[i];
    return call + ")";
}

bool takesArguments(std::string_view signature)
{
    // Only the presence of "(" anywhere in the signature is tested.
    return signature.find('(') != std::string_view::npos;
}

std::string operatorInsertion(std::string_view caption)
{
    return std::string(caption) + " ";
}

} // namespace nq
