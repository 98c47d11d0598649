#pragma once
// The decisions of the data dictionary editor without a window: working copies of the
// report's categories and variables, field aliases and band data-source aliases; the
// variables tree built from the list, new, renamed and deleted categories and variables;
// the four forms a variable's value takes and how a value is shown in the source and
// value lists; the datasets and fields of the field alias tab and the report datasets of
// the band data-source tab. Texts are GBK bytes, as the model keeps them.

#include "engine/core/gbk_text.h"
#include "engine/model/data_dictionary.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Component;
}

namespace nq {

// "name", or "name {alias}" when the alias is not empty.
std::string aliasCaption(const std::string& name, const std::string& alias);
// The text between "{" and "}" of a caption, or the whole caption without braces.
std::string captionAlias(const std::string& caption);

// "[无]", the placeholder of empty trees and the value list's "no value".
std::string noneCaption();
// "系统变量", the last entry of the source list.
std::string systemVariablesCaption();

// One node of the variables tree: the working entry it shows.
struct VariableNode {
    size_t Entry = 0;
    bool Category = false;
    std::string Caption; // a category's name without its leading blank
};

// The tree from a list in order: each category followed by its variables; entries
// before the first category belong to none and are not shown.
std::vector<VariableNode> variableTree(const TnqNameValueList& variables);

// The variables list editor's text: a category's name alone, a variable's name after
// one blank, one line per entry.
StringList variablesToLines(const TnqNameValueList& variables);
// Back from the text: blank lines are skipped; an indented line is a variable, any other
// line a category. Names lose blanks at both ends. Variables before the first category
// would belong to none (and would turn the list's marking around when the template is
// read again), so they are left out. An entry keeps the value of the entry of the same
// name in `previous`.
TnqNameValueList variablesFromLines(const StringList& lines, const TnqNameValueList& previous);

// A dataset node of the field alias tab and its fields once expanded.
struct AliasFieldNode {
    std::string Name;
    bool Excluded = false;
    std::string Alias;
    std::string Caption() const { return aliasCaption(Name, Alias); }
};

struct AliasDatasetNode {
    std::string Name;
    std::string Alias;
    bool Expanded = false; // its fields are listed
    std::vector<AliasFieldNode> Fields;
    std::string Caption() const { return aliasCaption(Name, Alias); }
};

// A report dataset offered as band data source.
struct BandSourceNode {
    std::string Name;
    std::string Alias;
    std::string Caption() const { return aliasCaption(Name, Alias); }
};

// How a value is shown: a value-list item (of a source), the expression field, or
// "[无]" of whatever source is chosen.
struct ValueView {
    enum Kind { ShowsNone, ShowsItem, ShowsExpression } Shown = ShowsNone;
    int Source = -1;
    int Item = 0;
    std::string Text; // in the expression field
    friend bool operator==(const ValueView&, const ValueView&) = default;
};

class DictionaryEditor {
public:
    // Takes the working copies; `owner` is the form holding the report, through which
    // the module's datasets are found.
    DictionaryEditor(const TnqDataDictionary& dictionary, const platform::Component* owner);

    TnqNameValueList Variables;
    TnqNameValueList FieldAliases;
    TnqNameValueList BandDatasources;

    // "确认": the three lists replace the dictionary's, each as a whole.
    void Apply(TnqDataDictionary& dictionary) const;

    // ---- categories and variables ----
    std::vector<VariableNode> VariableTree() const { return variableTree(Variables); }
    // The tree shows only "[无]".
    bool VariablesEmpty() const { return VariableTree().empty(); }
    bool IsCategory(size_t entry) const;
    // "Category" + the smallest free number; appended; answers its entry.
    size_t NewCategory();
    // "Variable" + the smallest free number, last in the category of the selected entry
    // (a category or one of its variables); answers its entry.
    std::optional<size_t> NewVariable(size_t selected);
    // The caption's name, trimmed; false (nothing changes) when it is empty or names
    // another entry.
    bool Rename(size_t entry, std::string_view caption);
    // A category goes with its variables.
    void Delete(size_t entry);
    // Where the entry of a category or variable is now, found by its stored name.
    std::optional<size_t> EntryNamed(std::string_view name) const;

    // ---- the value of a variable ----
    // The dictionary's datasets as it was when the editor opened (aliases shown), then
    // "系统变量".
    const StringList& Sources() const { return sources_; }
    bool IsSystemSource(int source) const { return source == int(sources_.size()) - 1; }
    // "[无]" and the fields of a dataset (aliases shown, excluded ones left out), or
    // "[无]" and the system variables' captions.
    StringList ValueItems(int source) const;
    // The value a click on an item stores: empty for "[无]", a field by the names of its
    // dataset and field, a system variable by its name.
    std::string ValueOfItem(int source, int item) const;
    // Where a value shows: a field by its dataset's source and its item, a system
    // variable under "系统变量", anything else in the expression field.
    ValueView ShowValue(std::string_view value) const;

    // ---- field aliases ----
    StringList DatasetList; // "所有数据集", sorted
    std::vector<AliasDatasetNode> DatasetNodes;
    // Lists the fields of a dataset node (once); a dataset whose fields cannot be listed
    // has none.
    void ExpandDataset(size_t node);
    // ">": the chosen list items become dataset nodes; answers the list's new item index
    // (the former one, or the last item when that is past the end; -1 when empty).
    int AddDatasets(std::vector<int> chosen, int itemIndex);
    void AddAllDatasets(); // ">>"
    // "<": the dataset returns to the list with its own and its fields' entries gone.
    void RemoveDataset(size_t node);
    void RemoveAllDatasets(); // "<<"
    void SetDatasetAlias(size_t node, const std::string& alias);
    // A field with an alias is listed under it; an empty text leaves the field under its
    // own name (an empty alias would hide it).
    void SetFieldAlias(size_t node, size_t field, const std::string& alias);
    void SetFieldExcluded(size_t node, size_t field, bool excluded);

    // ---- band data sources ----
    StringList BandList; // "所有数据源", sorted
    std::vector<BandSourceNode> BandNodes;
    int AddBandSources(std::vector<int> chosen, int itemIndex);
    void AddAllBandSources();
    void RemoveBandSource(size_t node);
    void RemoveAllBandSources();
    void SetBandAlias(size_t node, const std::string& alias);

private:
    StringList fieldsOf(const std::string& dataset) const;
    // The name a shown field of a dataset stands for.
    std::string fieldNameOf(const std::string& dataset, const std::string& shown) const;

    const platform::Component* owner_;
    // Aliases as they were on opening: the source and value lists show those.
    TnqDataDictionary opened_;
    StringList sources_;
};

} // namespace nq
