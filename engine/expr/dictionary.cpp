/*
 * Resolves report dictionary names to database fields or variable values, and serves the
 * dictionary's lists. IsVariable tests a name; when the name resolves to a dataset field, it
 * records it in the dictionary's TnqDictionaryCache. DictionaryValue then reads that field through
 * FieldValue. Otherwise it falls back to the variable's assigned or stored value. Aliases map
 * between dataset and field names and the names users see. The other functions load and save
 * dictionary files and list categories, datasets, fields and band datasources found on the owner
 * and global forms.
 */
#include "engine/expr/dictionary.h"

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/variables.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/run_hooks.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/dictionary_stream.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "platform/db_dataset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace nq {

// Takes the last dot outside double quotes, stepping by GBK characters: Form1.Orders."Unit.Price"
// splits into Form1.Orders and "Unit.Price", quotes kept. Without such a dot it returns false and
// leaves head and tail as they were.
bool SplitAtLastDot(std::string_view text, std::string& head, std::string& tail)
{
    size_t dot = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i += gbkCharLength(text, i)) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '.' && !quoted)
            dot = i;
    }
    if (dot == std::string_view::npos)
        return false;
    head = std::string(text.substr(0, dot));
    tail = std::string(text.substr(dot + 1));
    return true;
}

// The cache watches the datasets it names, so that a dataset that goes away takes its
// entries with it.
struct TnqDictionaryCache : platform::Component {
    struct Entry {
        std::string name;
        platform::DbDataSet* dataSet = nullptr;
        std::string field;
        // Updated through FieldValue's index hint; mutable so entries reached through const
        // lookups can keep it.
        mutable int fieldIndex = -1; // where the field was found last
    };
    // Names compare after upper-casing: the key is the upper-cased name.
    std::unordered_map<std::string, Entry> entries;
    // variableValue consults these before a variable's stored text.
    TnqVariables assigned; // values scripts gave dictionary names during the run

    const Entry* find(std::string_view name) const
    {
        // Every printed row asks for the same names spelt the same way: the spelling
        // leads straight to its entry without upper-casing it again.
        if (auto known = spellings_.find(name); known != spellings_.end())
            return known->second;
        auto it = entries.find(upperCase(name));
        if (it == entries.end())
            return nullptr;
        // Pointers into entries survive rehashing, since unordered_map keeps its nodes; only the
        // erasure in notifyRemoved invalidates them.
        spellings_.emplace(std::string(name), &it->second);
        return &it->second;
    }

    void add(std::string_view name, const TnqFieldRef& ref)
    {
        std::string key = upperCase(name);
        // The first resolution of a name wins; later adds of any spelling of it are ignored.
        if (entries.contains(key))
            return;
        watch(ref.DataSet);
        entries.emplace(std::move(key), Entry{std::string(name), ref.DataSet, ref.Field});
    }

protected:
    void notifyRemoved(platform::Component* removed) override
    {
        // spellings_ is cleared first because its pointers may lead to the entries erased next.
        spellings_.clear();
        std::erase_if(entries, [&](const auto& e) { return e.second.dataSet == removed; });
    }

private:
    // The transparent hash with equal_to<> lets find look up a string_view spelling without
    // building a string.
    struct SpellingHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, const Entry*, SpellingHash, std::equal_to<>> spellings_;
};

namespace {

TnqDictionaryCache& cacheOf(TnqDataDictionary& dictionary)
{
    // Created on first use; ClearDictionaryCache drops it together with the assigned values.
    if (!dictionary.Cache)
        dictionary.Cache = std::make_shared<TnqDictionaryCache>();
    return *dictionary.Cache;
}

const TnqNameValue* findEntry(const TnqNameValueList& list, std::string_view name)
{
    for (const TnqNameValue& e : list)
        if (sameText(e.Name, name))
            return &e;
    return nullptr;
}

const TnqNameValue* findByAlias(const TnqNameValueList& list, std::string_view alias)
{
    for (const TnqNameValue& e : list)
        if (sameText(e.Value, alias))
            return &e;
    return nullptr;
}

// The value a dictionary variable holds now: what a script assigned, else its text.
std::optional<Variant> variableValue(TnqDataDictionary& dictionary, std::string_view name)
{
    if (dictionary.Cache)
        if (const TVariable* v = dictionary.Cache->assigned.Find(name))
            return v->Value;
    if (const TnqNameValue* e = findEntry(dictionary.Variables, name))
        return Variant(e->Value);
    return std::nullopt;
}

platform::DbDataSet* defaultDataSet()
{
    return runHooks().DefaultDataSet ? runHooks().DefaultDataSet() : nullptr;
}

// The field part loses one pair of enclosing double quotes.
bool splitFieldName(std::string_view text, std::string& dataset, std::string& field)
{
    if (!SplitAtLastDot(text, dataset, field))
        return false;
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return true;
}

// A name with aliases replaced by the dataset and field they stand for.
std::string fieldReferenceOf(const TnqDataDictionary& dictionary, std::string_view name)
{
    // Example: with aliases Orders→Sales and Orders.Amt→Amount, Sales.Amount becomes Orders."Amt".
    // The dataset alias is replaced first. The first field alias whose value is the field and
    // whose name starts with the dataset then supplies the field. A name without a dot comes back
    // unchanged; otherwise the field is always quoted.
    std::string dataset, field;
    if (!splitFieldName(name, dataset, field))
        return std::string(name);
    if (const TnqNameValue* alias = findByAlias(dictionary.FieldAliases, dataset))
        dataset = alias->Name;
    for (const TnqNameValue& e : dictionary.FieldAliases) {
        if (!sameText(e.Value, field) || e.Name.size() < dataset.size() ||
            !sameText(std::string_view(e.Name).substr(0, dataset.size()), dataset))
            continue;
        std::string aliasDataset, aliasField;
        if (splitFieldName(e.Name, aliasDataset, aliasField))
            field = aliasField;
        break;
    }
    return dataset + ".\"" + field + "\"";
}

const platform::Component* ownerOf(const TnqReport& report)
{
    return report.owner();
}

bool matchesDisabled(std::string_view entry, std::string_view name)
{
    // A trailing * makes the entry a prefix: "Form2.*" disables every name starting with "Form2.".
    if (!entry.empty() && entry.back() == '*') {
        std::string_view prefix = entry.substr(0, entry.size() - 1);
        return name.size() >= prefix.size() && sameText(name.substr(0, prefix.size()), prefix);
    }
    return sameText(entry, name);
}

void sortNames(StringList& list)
{
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
}

// Components of a kind on the module's forms, named the way the dictionary names them.
template <typename Kind> StringList componentNames(const platform::Component* owner)
{
    StringList names;
    auto visitForm = [&](const platform::Component& form, bool isOwner) {
        // Components of the owner form are listed bare, those of other forms behind the form name;
        // components one level inside another always carry form, component and inner name.
        std::string prefix = isOwner ? std::string() : form.name() + ".";
        for (const platform::Component* c : form.components()) {
            if (dynamic_cast<const Kind*>(c)) {
                names.push_back(prefix + c->name());
                continue;
            }
            for (const platform::Component* inner : c->components())
                if (dynamic_cast<const Kind*>(inner))
                    names.push_back(form.name() + "." + c->name() + "." + inner->name());
        }
    };
    if (owner)
        visitForm(*owner, true);
    for (const platform::Form* form : platform::globalForms())
        if (form != owner)
            visitForm(*form, false);
    return names;
}

// Names replaced by their aliases, restricted to the aliased ones when any has one. A
// dataset chosen in the dictionary without an alias is listed under its own name.
StringList aliased(const StringList& names, const TnqNameValueList& aliases)
{
    StringList withAlias;
    for (const std::string& n : names)
        if (const TnqNameValue* a = findEntry(aliases, n))
            withAlias.push_back(a->Value.empty() ? n : a->Value);
    // Example: names A and B with an entry A→Orders give just Orders; if that value is empty, A;
    // with no entry for either, both names, sorted.
    StringList out = withAlias.empty() ? names : withAlias;
    sortNames(out);
    return out;
}

} // namespace

std::optional<TnqFieldRef> ResolveDatasetField(std::string_view text,
                                               platform::DbDataSet* defaultDataSet,
                                               const platform::Component* owner)
{
    std::vector<std::string> parts;
    // Dots split only the text before the first double quote, so Orders."Unit.Price" gives two
    // parts and the field Unit.Price. One part means the default dataset; two to four are a path
    // from the owner; more give nothing.
    size_t quote = text.find('"');
    std::string_view head = text.substr(0, quote);
    size_t start = 0;
    for (size_t dot = head.find('.'); dot != std::string_view::npos; dot = head.find('.', start)) {
        parts.emplace_back(head.substr(start, dot - start));
        start = dot + 1;
    }
    parts.emplace_back(text.substr(start));

    std::string field = parts.back();
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);

    platform::Component* component = nullptr;
    switch (parts.size()) {
    case 1:
        component = defaultDataSet;
        break;
    case 2:
        component = platform::findComponentByPath(owner, parts[0]).component;
        break;
    case 3:
        component = platform::findComponentByPath(owner, parts[0] + "." + parts[1]).component;
        break;
    case 4: {
        platform::ComponentPath path =
            platform::findComponentByPath(owner, parts[0] + "." + parts[1] + "." + parts[2]);
        // With four parts, whatever findComponentByPath left unresolved is looked up inside the
        // component it reached.
        component = path.component ? path.component->findComponent(path.rest) : nullptr;
        break;
    }
    default:
        return std::nullopt;
    }
    auto* dataSet = dynamic_cast<platform::DbDataSet*>(component);
    // The result needs a database dataset that has the field; empty text yields an empty field and
    // so nothing.
    if (!dataSet || field.empty() || dataSet->fieldIndex(field) < 0)
        return std::nullopt;
    return TnqFieldRef{dataSet, field};
}

int fieldIndexWithHint(const platform::DbDataSet& dataSet, std::string_view name, int& hint)
{
    // The first field of the name is the one fieldIndex finds: a hint is only ever an
    // index fieldIndex gave, so it still names the first while it matches.
    if (hint >= 0 && hint < dataSet.fieldCount() && sameText(dataSet.field(hint).name, name))
        return hint;
    // A miss stores fieldIndex's answer, -1 when absent, so the next call searches again.
    hint = dataSet.fieldIndex(name);
    return hint;
}

Variant FieldValue(platform::DbDataSet& dataSet, std::string_view field)
{
    int hint = -1;
    return FieldValue(dataSet, field, hint);
}

Variant FieldValue(platform::DbDataSet& dataSet, std::string_view field, int& indexHint)
{
    // A closed dataset is opened before the field is read, so a lookup may open it.
    if (!dataSet.active())
        dataSet.open();
    int index = fieldIndexWithHint(dataSet, field, indexHint);
    if (index < 0)
        return Variant::null();
    Variant value = dataSet.value(index);
    if (!value.isNull())
        return value;
    // A null in an integer, float, currency or date-time field becomes the integer 0; in a string
    // field, empty text; in a boolean field, false. Other field types keep null.
    switch (dataSet.field(index).type) {
    case platform::FieldType::Integer:
    case platform::FieldType::Float:
    case platform::FieldType::Currency:
    case platform::FieldType::DateTime:
        return Variant(0);
    case platform::FieldType::String:
        return Variant(std::string());
    case platform::FieldType::Boolean:
        return Variant(false);
    default:
        return value;
    }
}

bool IsVariable(TnqReport& report, std::string_view name)
{
    TnqDataDictionary& dictionary = report.Dictionary;
    // Tests run in order: a cached field, then a dictionary variable, assigned or stored, then the
    // name read as an aliased dataset field. A variable counts even when its text does not
    // resolve. When its text has a dot and resolves, the name is cached as that field, and
    // DictionaryValue then reads the field.
    if (dictionary.Cache && dictionary.Cache->find(name))
        return true;
    if (std::optional<Variant> value = variableValue(dictionary, name)) {
        if (!value->isNull()) {
            std::string text = value->isString() ? value->string() : std::string();
            if (text.find('.') != std::string::npos)
                if (auto ref = ResolveDatasetField(text, defaultDataSet(), ownerOf(report)))
                    cacheOf(dictionary).add(name, *ref);
        }
        return true;
    }
    std::string reference = fieldReferenceOf(dictionary, name);
    if (auto ref = ResolveDatasetField(reference, defaultDataSet(), ownerOf(report))) {
        cacheOf(dictionary).add(name, *ref);
        return true;
    }
    return false;
}

Variant DictionaryValue(TnqReport& report, std::string_view name)
{
    TnqDataDictionary& dictionary = report.Dictionary;
    if (dictionary.Cache)
        if (const TnqDictionaryCache::Entry* e = dictionary.Cache->find(name))
            return FieldValue(*e->dataSet, e->field, e->fieldIndex);
    std::optional<Variant> value = variableValue(dictionary, name);
    if (!value)
        return Variant::null();
    // A global variable of the same name takes precedence, but only once the name is known as a
    // dictionary variable.
    if (const TVariable* global = exprGlobals().GlobalVariables.Find(name))
        return global->Value;
    // Non-empty text, whether stored in the dictionary or assigned by a script, is evaluated as an
    // expression.
    if (value->isString() && !value->string().empty())
        return exprGlobals().Parser.Calc(value->string());
    return *value;
}

void SetDictionaryValue(TnqReport& report, std::string_view name, const Variant& value)
{
    cacheOf(report.Dictionary).assigned.SetVariable(name, value);
}

void ClearDictionaryCache(TnqDataDictionary& dictionary)
{
    dictionary.Cache.reset();
}

void LoadDictionaryFile(TnqDataDictionary& dictionary, const std::string& path,
                        const platform::Component* owner)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("cannot open " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The dictionary and its cache are emptied only once the file has been read into memory, so a
    // file that cannot be opened leaves them unchanged.
    dictionary.Clear();
    ClearDictionaryCache(dictionary);
    ByteReader reader(bytes);
    reader.skip(1);
    readDictionary(dictionary, reader, owner);
}

void SaveDictionaryFile(const TnqDataDictionary& dictionary, const std::string& path)
{
    ByteWriter writer;
    // This leading byte is the one LoadDictionaryFile skips before reading.
    writer.writeByte(24);
    writeDictionary(dictionary, writer);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(writer.data().data(), std::streamsize(writer.data().size()));
    // The stream state is checked once, after opening and writing; a failure in either throws.
    if (!out)
        throw Error("cannot write " + path);
}

StringList DictionaryCategories(const TnqDataDictionary& dictionary)
{
    StringList out;
    // Names starting with a space are category headings, listed without that space.
    for (const TnqNameValue& e : dictionary.Variables)
        if (!e.Name.empty() && e.Name[0] == ' ')
            out.push_back(e.Name.substr(1));
    return out;
}

StringList CategoryVariables(const TnqDataDictionary& dictionary, std::string_view category)
{
    StringList out;
    bool inside = false;
    for (const TnqNameValue& e : dictionary.Variables) {
        bool isCategory = !e.Name.empty() && e.Name[0] == ' ';
        // A category holds the entries after its heading up to the next heading or an empty name,
        // and headings compare exactly. For example, " Totals", "Sum1", "Sum2", " Other" gives
        // Sum1 and Sum2 for Totals.
        if (inside && (isCategory || e.Name.empty()))
            break;
        if (inside)
            out.push_back(e.Name);
        else if (isCategory && std::string_view(e.Name).substr(1) == category)
            inside = true;
    }
    return out;
}

bool IsDisabledDataset(const TnqDataDictionary& dictionary, std::string_view name)
{
    return std::any_of(dictionary.DisabledDatasets.begin(), dictionary.DisabledDatasets.end(),
                       [&](const std::string& entry) { return matchesDisabled(entry, name); });
}

StringList DictionaryDatasets(const TnqDataDictionary& dictionary, const platform::Component* owner)
{
    StringList names;
    for (const std::string& n : componentNames<platform::DbDataSet>(owner))
        if (!IsDisabledDataset(dictionary, n))
            names.push_back(n);
    return aliased(names, dictionary.FieldAliases);
}

StringList DictionaryFields(const TnqDataDictionary& dictionary, std::string_view dataset,
                            const platform::Component* owner)
{
    std::string name = NameOfAlias(dictionary, dataset);
    platform::Component* component = nullptr;
    // A name without dots is found directly; a dotted one through its path, with any unresolved
    // rest looked up inside the component reached.
    size_t dots = size_t(std::count(name.begin(), name.end(), '.'));
    if (dots == 0) {
        component = platform::findComponentByPath(owner, name).component;
    } else {
        platform::ComponentPath path = platform::findComponentByPath(owner, name);
        component = path.component && !path.rest.empty() ? path.component->findComponent(path.rest)
                                                         : path.component;
    }
    auto* dataSet = dynamic_cast<platform::DbDataSet*>(component);
    StringList out;
    if (!dataSet)
        return out;
    for (const std::string& field : dataSet->fieldNames()) {
        // Aliased fields appear under their alias, or not at all when the alias is empty; others
        // appear under their own name.
        if (const TnqNameValue* a = findEntry(dictionary.FieldAliases, name + "." + field)) {
            if (!a->Value.empty())
                out.push_back(a->Value);
        } else {
            out.push_back(field);
        }
    }
    sortNames(out);
    return out;
}

StringList DictionaryBandDatasources(const TnqDataDictionary& dictionary,
                                     const platform::Component* owner)
{
    return aliased(componentNames<TnqDataset>(owner), dictionary.BandDatasources);
}

std::string AliasOf(const TnqDataDictionary& dictionary, std::string_view name)
{
    // Both lookups take the first matching entry, and return the input unchanged when none
    // matches.
    const TnqNameValue* e = findEntry(dictionary.FieldAliases, name);
    return e ? e->Value : std::string(name);
}

std::string NameOfAlias(const TnqDataDictionary& dictionary, std::string_view alias)
{
    const TnqNameValue* e = findByAlias(dictionary.FieldAliases, alias);
    return e ? e->Name : std::string(alias);
}

} // namespace nq
