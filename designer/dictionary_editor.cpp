/*
 * Keeps working copies of a report dictionary's variables, field aliases and band data sources,
 * and turns them into the lists and trees the dictionary dialog shows. The constructor snapshots
 * the dictionary into opened_ and builds the source list and the chosen/available splits from it.
 * After that, every edit changes both the node vectors the tabs display and the matching
 * TnqNameValueList, so the two stay in step. Apply writes the lists back and clears the dictionary
 * cache. Lookups of fields and aliases go through opened_, so they reflect the dictionary as
 * opened, not pending edits.
 */
#include "designer/dictionary_editor.h"

#include "designer/expression_choosers.h"
#include "engine/expr/dictionary.h"
#include "platform/gbk_codec.h"

#include <algorithm>
#include <exception>

namespace nq {
namespace {

// Categories are stored with a leading space in their name, and variables without one; this lets a
// single flat list hold both.
bool isCategoryName(std::string_view name)
{
    return !name.empty() && name[0] == ' ';
}

TnqNameValue* findEntry(TnqNameValueList& list, std::string_view name)
{
    for (TnqNameValue& e : list)
        if (sameText(e.Name, name))
            return &e;
    return nullptr;
}

// Reuses the mutable overload; the entry is only read through the const pointer it returns.
const TnqNameValue* findEntry(const TnqNameValueList& list, std::string_view name)
{
    return findEntry(const_cast<TnqNameValueList&>(list), name);
}

void removeEntry(TnqNameValueList& list, std::string_view name)
{
    std::erase_if(list, [&](const TnqNameValue& e) { return sameText(e.Name, name); });
}

// Keeps names unique within the list: a name already present only has its value replaced.
void setEntry(TnqNameValueList& list, const std::string& name, const std::string& value)
{
    if (TnqNameValue* e = findEntry(list, name))
        e->Value = value;
    else
        list.push_back({name, value});
}

// Assumes list is already ordered by compareText, so items moved back from the tree land in their
// ordered position.
void insertSorted(StringList& list, const std::string& name)
{
    auto at = std::lower_bound(list.begin(), list.end(), name,
                               [](const auto& a, const auto& b) { return compareText(a, b) < 0; });
    list.insert(at, name);
}

// The first number from 1 whose name is free; the search stops at 1000.
std::string freeName(const TnqNameValueList& list, const std::string& prefix, const char* stem)
{
    // Only prefix + stem + n is checked, but only stem + n is returned; NewCategory adds the space
    // itself. With " Category1" taken, " Category2" is free, so "Category2" is returned.
    int n = 1;
    while (n < 1000 && findEntry(list, prefix + stem + std::to_string(n)))
        ++n;
    return stem + std::to_string(n);
}

// Moves the chosen list items into the tree, in list order.
template <typename Node>
int moveChosen(StringList& list, std::vector<Node>& nodes, std::vector<int> chosen, int itemIndex,
               TnqNameValueList& entries)
{
    // Sorting and removing duplicates make the nodes follow list order, and let the erase below
    // run back to front without shifting indexes it still needs.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (int i : chosen) {
        if (i < 0 || i >= int(list.size()))
            continue;
        Node node;
        node.Name = list[size_t(i)];
        nodes.push_back(std::move(node));
        // A new entry starts with an empty value; an existing entry of that name has its value
        // cleared.
        setEntry(entries, list[size_t(i)], {});
    }
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        if (*it >= 0 && *it < int(list.size()))
            list.erase(list.begin() + *it);
    // Returns the list row to select next. For list {A,B,C,D}, chosen {2,0,2} and itemIndex 3,
    // nodes A and C are added, the list becomes {B,D} and 1 is returned; -1 means nothing is left.
    if (list.empty())
        return -1;
    return std::clamp(itemIndex, 0, int(list.size()) - 1);
}

std::string trimmedName(std::string_view text)
{
    return std::string(trimmed(text));
}

} // namespace

// "Orders" with alias "Ord" gives "Orders {Ord}"; with no alias the name alone.
std::string aliasCaption(const std::string& name, const std::string& alias)
{
    return alias.empty() ? name : name + " {" + alias + "}";
}

// Takes the text between the first '{' and the last '}': "Orders {Ord}" gives "Ord". A caption
// without a brace pair comes back whole, not empty.
std::string captionAlias(const std::string& caption)
{
    const size_t open = caption.find('{');
    const size_t close = caption.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return caption;
    return caption.substr(open + 1, close - open - 1);
}

std::string noneCaption()
{
    return platform::utf8ToGbk("[无]");
}

std::string systemVariablesCaption()
{
    return platform::utf8ToGbk("系统变量");
}

// Entries before the first category belong to no category and get no node. Each node keeps its
// index into variables, so tree edits map back to entries.
std::vector<VariableNode> variableTree(const TnqNameValueList& variables)
{
    std::vector<VariableNode> nodes;
    bool inCategory = false;
    for (size_t i = 0; i < variables.size(); ++i) {
        const std::string& name = variables[i].Name;
        if (isCategoryName(name)) {
            inCategory = true;
            nodes.push_back({i, true, name.substr(1)});
        } else if (inCategory) {
            nodes.push_back({i, false, name});
        }
    }
    return nodes;
}

// The indentation is inverted for the text form: categories go flush and variables get one leading
// space, e.g. " Cat" becomes "Cat" and "x" becomes " x".
StringList variablesToLines(const TnqNameValueList& variables)
{
    StringList lines;
    for (const TnqNameValue& e : variables)
        lines.push_back(isCategoryName(e.Name) ? e.Name.substr(1) : " " + e.Name);
    return lines;
}

TnqNameValueList variablesFromLines(const StringList& lines, const TnqNameValueList& previous)
{
    TnqNameValueList out;
    bool inCategory = false;
    for (const std::string& line : lines) {
        const std::string name = trimmedName(line);
        if (name.empty())
            continue;
        // The original line, not the trimmed name, decides: a leading space or tab marks a
        // variable.
        const bool variable = line[0] == ' ' || line[0] == '\t';
        // Indented lines before any category line are dropped, matching variableTree.
        if (variable && !inCategory)
            continue;
        inCategory = true;
        TnqNameValue entry{variable ? name : " " + name, {}};
        // Values carry over only by name, so a renamed line starts empty; category keys keep their
        // leading space here.
        if (const TnqNameValue* old = findEntry(previous, entry.Name))
            entry.Value = old->Value;
        out.push_back(std::move(entry));
    }
    return out;
}

DictionaryEditor::DictionaryEditor(const TnqDataDictionary& dictionary,
                                   const platform::Component* owner)
    : Variables(dictionary.Variables), FieldAliases(dictionary.FieldAliases),
      BandDatasources(dictionary.BandDatasources), owner_(owner)
{
    // opened_ is fixed for the editor's lifetime; the source list and field lookups use it even
    // after the working lists change.
    opened_.Variables = dictionary.Variables;
    opened_.FieldAliases = dictionary.FieldAliases;
    opened_.BandDatasources = dictionary.BandDatasources;
    opened_.DisabledDatasets = dictionary.DisabledDatasets;

    sources_ = DictionaryDatasets(opened_, owner_);
    // The system variables entry is always the last source; ShowValue relies on this position.
    sources_.push_back(systemVariablesCaption());

    // The module's datasets by their names: only the hidden ones are left out.
    TnqDataDictionary plain;
    // Only DisabledDatasets is copied, so datasets come back under their own names rather than
    // aliases. A dataset with its own entry in FieldAliases starts in the tree, any other in the
    // list.
    plain.DisabledDatasets = dictionary.DisabledDatasets;
    for (const std::string& name : DictionaryDatasets(plain, owner_)) {
        if (const TnqNameValue* e = findEntry(FieldAliases, name))
            DatasetNodes.push_back({name, e->Value, false, {}});
        else
            DatasetList.push_back(name);
    }
    // An empty dictionary is passed, so every band data source is offered and split by whether
    // BandDatasources names it.
    for (const std::string& name : DictionaryBandDatasources(TnqDataDictionary{}, owner_)) {
        if (const TnqNameValue* e = findEntry(BandDatasources, name))
            BandNodes.push_back({name, e->Value});
        else
            BandList.push_back(name);
    }
}

void DictionaryEditor::Apply(TnqDataDictionary& dictionary) const
{
    // DisabledDatasets is not written back; only the three edited lists replace the dictionary's.
    dictionary.Variables = Variables;
    dictionary.FieldAliases = FieldAliases;
    dictionary.BandDatasources = BandDatasources;
    // Names may now denote other fields or expressions.
    ClearDictionaryCache(dictionary);
}

bool DictionaryEditor::IsCategory(size_t entry) const
{
    return entry < Variables.size() && isCategoryName(Variables[entry].Name);
}

size_t DictionaryEditor::NewCategory()
{
    // New categories always go at the end of the list.
    Variables.push_back({" " + freeName(Variables, " ", "Category"), {}});
    return Variables.size() - 1;
}

// Walks back from the selection to its category (a selected category counts as its own), then
// forward past that category's variables, and inserts there. For [" A","x"," B","y"] and selected
// 1, the category is 0 and the variable goes in at 2.
std::optional<size_t> DictionaryEditor::NewVariable(size_t selected)
{
    if (selected >= Variables.size())
        return std::nullopt;
    size_t category = selected;
    while (!isCategoryName(Variables[category].Name)) {
        if (category == 0)
            return std::nullopt; // before the first category: in none
        --category;
    }
    size_t at = category + 1;
    while (at < Variables.size() && !isCategoryName(Variables[at].Name))
        ++at;
    Variables.insert(Variables.begin() + ptrdiff_t(at), {freeName(Variables, "", "Variable"), {}});
    return at;
}

bool DictionaryEditor::Rename(size_t entry, std::string_view caption)
{
    if (entry >= Variables.size())
        return false;
    const std::string name = trimmedName(caption);
    if (name.empty())
        return false;
    const bool category = IsCategory(entry);
    // A category is renamed by its caption; the stored key gets the leading space back.
    const std::string key = category ? " " + name : name;
    const std::string old = category ? Variables[entry].Name.substr(1) : Variables[entry].Name;
    // A clash is ignored when the new name matches the old under sameText, so the entry can be
    // renamed to its own name.
    if (!sameText(name, old) && findEntry(Variables, key))
        return false;
    Variables[entry].Name = key;
    return true;
}

void DictionaryEditor::Delete(size_t entry)
{
    if (entry >= Variables.size())
        return;
    size_t end = entry + 1;
    // Deleting a category also deletes its variables, up to the next category or the end.
    if (IsCategory(entry))
        while (end < Variables.size() && !isCategoryName(Variables[end].Name))
            ++end;
    Variables.erase(Variables.begin() + ptrdiff_t(entry), Variables.begin() + ptrdiff_t(end));
}

std::optional<size_t> DictionaryEditor::EntryNamed(std::string_view name) const
{
    // Compared with ==, unlike the sameText lookups elsewhere; a category must be asked for with
    // its leading space.
    for (size_t i = 0; i < Variables.size(); ++i)
        if (Variables[i].Name == name)
            return i;
    return std::nullopt;
}

StringList DictionaryEditor::fieldsOf(const std::string& dataset) const
{
    // A dataset whose fields cannot be read shows no fields instead of failing the dialog.
    try {
        return DictionaryFields(opened_, dataset, owner_);
    } catch (const std::exception&) {
        return {};
    }
}

StringList DictionaryEditor::ValueItems(int source) const
{
    // Item 0 is always the none caption, so item i stands for field or system variable i - 1; an
    // unknown source yields only that item.
    StringList items{noneCaption()};
    if (source < 0 || source >= int(sources_.size()))
        return items;
    if (IsSystemSource(source)) {
        const StringList& captions = systemVariableCaptions();
        items.insert(items.end(), captions.begin(), captions.end());
    } else {
        const StringList fields = fieldsOf(sources_[size_t(source)]);
        items.insert(items.end(), fields.begin(), fields.end());
    }
    return items;
}

std::string DictionaryEditor::fieldNameOf(const std::string& dataset,
                                          const std::string& shown) const
{
    // Only the dataset's own field aliases: another dataset may use the same alias.
    const std::string prefix = dataset + ".";
    // Reverses an alias: with an entry "T1.AMT" = "Amount", dataset "T1" and shown "Amount" give
    // "AMT". Text no alias matches is taken as the field name itself.
    for (const TnqNameValue& e : opened_.FieldAliases) {
        if (e.Name.size() > prefix.size() &&
            sameText(std::string_view(e.Name).substr(0, prefix.size()), prefix) &&
            sameText(e.Value, shown))
            return e.Name.substr(prefix.size());
    }
    return shown;
}

std::string DictionaryEditor::ValueOfItem(int source, int item) const
{
    // Item 0 and any bad source give an empty value.
    if (source < 0 || source >= int(sources_.size()) || item <= 0)
        return {};
    if (IsSystemSource(source)) {
        const StringList& names = systemVariableNames();
        return item <= int(names.size()) ? names[size_t(item - 1)] : std::string();
    }
    const StringList items = ValueItems(source);
    if (item >= int(items.size()))
        return {};
    // The value uses the dataset name, not the source caption, and quotes the field: T1."AMT".
    const std::string dataset = NameOfAlias(opened_, sources_[size_t(source)]);
    return dataset + ".\"" + fieldNameOf(dataset, items[size_t(item)]) + "\"";
}

ValueView DictionaryEditor::ShowValue(std::string_view value) const
{
    std::string datasetPart, fieldPart;
    // Inverse of ValueOfItem: the field part loses its quotes and is matched against each data
    // source's fields through fieldNameOf.
    if (value.find('.') != std::string_view::npos &&
        SplitAtLastDot(value, datasetPart, fieldPart)) {
        if (fieldPart.size() >= 2 && fieldPart.front() == '"' && fieldPart.back() == '"')
            fieldPart = fieldPart.substr(1, fieldPart.size() - 2);
        // The bound s + 1 < size skips the final system variables source.
        for (int s = 0; s + 1 < int(sources_.size()); ++s) {
            const std::string dataset = NameOfAlias(opened_, sources_[size_t(s)]);
            if (!sameText(dataset, datasetPart))
                continue;
            const StringList items = ValueItems(s);
            for (int i = 1; i < int(items.size()); ++i)
                if (sameText(fieldNameOf(dataset, items[size_t(i)]), fieldPart))
                    return {ValueView::ShowsItem, s, i, {}};
            // Only the first source with that dataset name is searched; a miss there falls through
            // to the checks below.
            break;
        }
        // A dataset or field no longer offered: the text stays visible as an expression.
    }
    // Blank text shows nothing selected.
    if (trimmed(value).empty())
        return {};
    const StringList& names = systemVariableNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (sameText(value, names[i]))
            return {ValueView::ShowsItem, int(sources_.size()) - 1, int(i) + 1, {}};
    return {ValueView::ShowsExpression, -1, 0, std::string(value)};
}

// ---- field aliases ----

void DictionaryEditor::ExpandDataset(size_t node)
{
    // Fields are loaded once; later calls keep the loaded state and its aliases.
    if (node >= DatasetNodes.size() || DatasetNodes[node].Expanded)
        return;
    AliasDatasetNode& dataset = DatasetNodes[node];
    dataset.Expanded = true;
    dataset.Fields.clear();
    TnqDataDictionary plain;
    StringList fields;
    try {
        // The plain dictionary yields the real field names, which the alias keys are built from.
        // If reading fails the node stays marked expanded with no fields.
        fields = DictionaryFields(plain, dataset.Name, owner_);
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& field : fields) {
        const TnqNameValue* e = findEntry(FieldAliases, dataset.Name + "." + field);
        // An entry with an empty value marks a field as excluded; a non-empty value is its alias.
        dataset.Fields.push_back({field, e && e->Value.empty(), e ? e->Value : std::string()});
    }
}

int DictionaryEditor::AddDatasets(std::vector<int> chosen, int itemIndex)
{
    return moveChosen(DatasetList, DatasetNodes, std::move(chosen), itemIndex, FieldAliases);
}

void DictionaryEditor::AddAllDatasets()
{
    std::vector<int> all(DatasetList.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    AddDatasets(all, 0);
}

void DictionaryEditor::RemoveDataset(size_t node)
{
    if (node >= DatasetNodes.size())
        return;
    // The field entries go whether or not the node was ever expanded: left behind they
    // would still rename and hide fields of a dataset the tab no longer shows.
    ExpandDataset(node);
    const AliasDatasetNode& dataset = DatasetNodes[node];
    for (const AliasFieldNode& field : dataset.Fields)
        removeEntry(FieldAliases, dataset.Name + "." + field.Name);
    removeEntry(FieldAliases, dataset.Name);
    insertSorted(DatasetList, dataset.Name);
    DatasetNodes.erase(DatasetNodes.begin() + ptrdiff_t(node));
}

void DictionaryEditor::RemoveAllDatasets()
{
    for (const AliasDatasetNode& dataset : DatasetNodes)
        insertSorted(DatasetList, dataset.Name);
    DatasetNodes.clear();
    // The whole alias list is cleared, since every dataset with entries left the tree.
    FieldAliases.clear();
}

void DictionaryEditor::SetDatasetAlias(size_t node, const std::string& alias)
{
    if (node >= DatasetNodes.size())
        return;
    DatasetNodes[node].Alias = alias;
    // The dataset's own entry is kept even with an empty alias; the constructor uses its presence
    // to put the dataset in the tree.
    setEntry(FieldAliases, DatasetNodes[node].Name, alias);
}

void DictionaryEditor::SetFieldAlias(size_t node, size_t field, const std::string& alias)
{
    if (node >= DatasetNodes.size() || field >= DatasetNodes[node].Fields.size())
        return;
    AliasDatasetNode& dataset = DatasetNodes[node];
    AliasFieldNode& f = dataset.Fields[field];
    const std::string key = dataset.Name + "." + f.Name;
    f.Alias = alias;
    // A non-empty alias ends any exclusion. An empty alias removes the entry only for a field not
    // excluded, since for an excluded field the empty entry is the exclusion itself.
    if (!alias.empty()) {
        f.Excluded = false;
        setEntry(FieldAliases, key, alias);
    } else if (!f.Excluded) {
        removeEntry(FieldAliases, key);
    }
}

void DictionaryEditor::SetFieldExcluded(size_t node, size_t field, bool excluded)
{
    if (node >= DatasetNodes.size() || field >= DatasetNodes[node].Fields.size())
        return;
    AliasDatasetNode& dataset = DatasetNodes[node];
    AliasFieldNode& f = dataset.Fields[field];
    const std::string key = dataset.Name + "." + f.Name;
    // Exclusion and alias share one entry, so excluding clears the alias and stores an empty
    // value; including again removes the entry.
    f.Excluded = excluded;
    f.Alias.clear();
    if (excluded)
        setEntry(FieldAliases, key, {});
    else
        removeEntry(FieldAliases, key);
}

// ---- band data sources ----

int DictionaryEditor::AddBandSources(std::vector<int> chosen, int itemIndex)
{
    return moveChosen(BandList, BandNodes, std::move(chosen), itemIndex, BandDatasources);
}

void DictionaryEditor::AddAllBandSources()
{
    std::vector<int> all(BandList.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    AddBandSources(all, 0);
}

void DictionaryEditor::RemoveBandSource(size_t node)
{
    if (node >= BandNodes.size())
        return;
    // The source goes back to the list in its sorted place and its alias entry is dropped.
    removeEntry(BandDatasources, BandNodes[node].Name);
    insertSorted(BandList, BandNodes[node].Name);
    BandNodes.erase(BandNodes.begin() + ptrdiff_t(node));
}

void DictionaryEditor::RemoveAllBandSources()
{
    for (const BandSourceNode& node : BandNodes)
        insertSorted(BandList, node.Name);
    BandNodes.clear();
    BandDatasources.clear();
}

void DictionaryEditor::SetBandAlias(size_t node, const std::string& alias)
{
    if (node >= BandNodes.size())
        return;
    BandNodes[node].Alias = alias;
    // As for datasets, an empty alias still keeps the entry, so the source stays chosen.
    setEntry(BandDatasources, BandNodes[node].Name, alias);
}

} // namespace nq
