#pragma once
// What the data dictionary answers while expressions are evaluated: whether a name is a
// dictionary variable or a dataset field, and its value. Field references are resolved
// through the components of the report's form and cached per name.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Component;
class DbDataSet;
} // namespace platform

namespace nq {

class TnqDataDictionary;
class TnqReport;

// A dataset field a text denotes.
struct TnqFieldRef {
    platform::DbDataSet* DataSet = nullptr;
    std::string Field; // spelled as in the text
};

// "field" (of the default dataset), "dataset.field", "module.dataset.field" or
// "module.holder.dataset.field", the field optionally in double quotes.
std::optional<TnqFieldRef> ResolveDatasetField(std::string_view text,
                                               platform::DbDataSet* defaultDataSet,
                                               const platform::Component* owner);

// The dataset's field `name` as DbDataSet::fieldIndex finds it (-1: none), trying
// `hint` first and leaving the index found there: fields are looked up for every
// record, and the fields of a dataset keep their places while it is open.
int fieldIndexWithHint(const platform::DbDataSet& dataSet, std::string_view name, int& hint);

// A field's value for expressions: a null value of a number, date or boolean field
// reads as 0 or false, of a string field as the empty string.
Variant FieldValue(platform::DbDataSet& dataSet, std::string_view field);
// The same with the field's index tried first (see fieldIndexWithHint).
Variant FieldValue(platform::DbDataSet& dataSet, std::string_view field, int& indexHint);

// The dictionary of `report` knows the name: as a cached field, a variable, or a field
// reference (through the field aliases).
bool IsVariable(TnqReport& report, std::string_view name);
// The name's value: the cached field's, or the variable's (a global variable of the
// same name overrides it; a non-empty text is evaluated as an expression).
Variant DictionaryValue(TnqReport& report, std::string_view name);
// A script's assignment to a dictionary name, for the rest of the run.
void SetDictionaryValue(TnqReport& report, std::string_view name, const Variant& value);
// Forgets cached fields and assigned values (each build starts with this).
void ClearDictionaryCache(TnqDataDictionary& dictionary);

// The dictionary file: one byte 24, then the dictionary section of a template. Loading
// replaces the dictionary; the first byte is not checked.
void LoadDictionaryFile(TnqDataDictionary& dictionary, const std::string& path,
                        const platform::Component* owner);
void SaveDictionaryFile(const TnqDataDictionary& dictionary, const std::string& path);

// ---- lists for the designer ----

// Shown names of the categories, in order.
StringList DictionaryCategories(const TnqDataDictionary& dictionary);
// The variables of a category: the names after its entry up to the next category or an
// empty name.
StringList CategoryVariables(const TnqDataDictionary& dictionary, std::string_view category);
// Database datasets of the module's forms and data modules, less the disabled ones,
// under their aliases (only the aliased ones when any has an alias), sorted.
StringList DictionaryDatasets(const TnqDataDictionary& dictionary,
                              const platform::Component* owner);
// Fields of a dataset named by name or alias, under their aliases; a field whose
// alias is empty is hidden. Sorted.
StringList DictionaryFields(const TnqDataDictionary& dictionary, std::string_view dataset,
                            const platform::Component* owner);
// Report dataset components, under their band data-source aliases (only the aliased
// ones when any has an alias), sorted.
StringList DictionaryBandDatasources(const TnqDataDictionary& dictionary,
                                     const platform::Component* owner);
// The alias of a name, or the name itself; the name an alias stands for, or the alias.
std::string AliasOf(const TnqDataDictionary& dictionary, std::string_view name);
std::string NameOfAlias(const TnqDataDictionary& dictionary, std::string_view alias);
bool IsDisabledDataset(const TnqDataDictionary& dictionary, std::string_view name);
// Splits a dataset-and-field text at its last "." outside double quotes (a quoted field
// name may hold dots); false when there is none.
bool SplitAtLastDot(std::string_view text, std::string& head, std::string& tail);

} // namespace nq
