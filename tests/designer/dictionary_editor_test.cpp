// The dictionary editor's decisions: naming and placing new categories and variables,
// refused renames, deleting, the forms of a value and where a value shows, the datasets
// and fields of the field alias tab, the band data sources and the variables list text.

#include "designer/dictionary_editor.h"
#include "engine/core/engine_state.h"
#include "engine/expr/dictionary.h"
#include "engine/model/report_dataset.h"
#include "platform/client_dataset.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;
using platform::FieldType;

namespace {

// g turns a UTF-8 literal into GBK bytes, so expectations compare in the encoding the dictionary
// and the editor hold their strings in.
std::string g(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// A form with two database datasets and two report datasets.
class DictionaryEditorTest : public ::testing::Test {
protected:
    // Every dataset is created with the form as its parent and is not kept in the fixture; the
    // editor reaches them only through the form pointer it is given. The ClientDataSets feed the
    // field alias tab and the value sources, and the two TnqDatasets feed only the band data
    // source lists.
    void SetUp() override
    {
        resetEngineState();
        auto* items = new platform::ClientDataSet(&form, "cds_Items");
        items->addField("QTY", FieldType::Integer);
        items->addField("NAME", FieldType::String, 20);
        items->addField("PRICE", FieldType::Float);
        auto* company = new platform::ClientDataSet(&form, "cds_Company");
        company->addField("TITLE", FieldType::String, 20);
        company->addField("AMOUNT", FieldType::Float);
        new TnqDataset(&form, "nqRows");
        new TnqDataset(&form, "nqHeads");
    }
    // Resetting again keeps engine state set up by one test from reaching the next.
    void TearDown() override { resetEngineState(); }

    // Each call builds a new editor from the dictionary as it is now, so a test can change the
    // dictionary first. The editor edits its own copy, and the dictionary stays unchanged until
    // Apply.
    DictionaryEditor editor() const { return DictionaryEditor(dictionary, &form); }

    platform::Form form{"PrintForm"};
    TnqDataDictionary dictionary;
};

// Only the names are kept, in list order, so a comparison ignores the values.
StringList names(const TnqNameValueList& list)
{
    StringList out;
    for (const TnqNameValue& e : list)
        out.push_back(e.Name);
    return out;
}

} // namespace

// A category is an entry whose name starts with one blank and whose value is empty, and
// NewCategory returns the index of the entry it added.
TEST_F(DictionaryEditorTest, AnEmptyDictionaryStartsWithCategory1)
{
    DictionaryEditor e = editor();
    EXPECT_TRUE(e.VariablesEmpty());
    EXPECT_EQ(e.NewCategory(), 0u);
    EXPECT_EQ(names(e.Variables), (StringList{" Category1"}));
    EXPECT_FALSE(e.VariablesEmpty());
}

TEST_F(DictionaryEditorTest, NewCategoriesTakeTheSmallestFreeNumber)
{
    struct Case {
        TnqNameValueList variables;
        const char* expected;
    };
    // The number is the smallest one not used by an existing category, with case ignored; entries
    // without the leading blank never count. The new category is always appended, so its index
    // equals the old size.
    const Case cases[] = {
        {{{" Category1", ""}, {" Category2", ""}}, " Category3"},
        {{{" Category1", ""}, {" Sales", ""}}, " Category2"},
        {{{" CATEGORY1", ""}}, " Category2"},                 // case ignored
        {{{" Sales", ""}, {"Category1", "1"}}, " Category1"}, // a variable is no category
    };
    for (const Case& c : cases) {
        dictionary.Variables = c.variables;
        DictionaryEditor e = editor();
        const size_t entry = e.NewCategory();
        EXPECT_EQ(e.Variables[entry].Name, c.expected);
        EXPECT_EQ(entry, c.variables.size());
    }

    // Renaming Category2 to Sales frees its number.
    dictionary.Variables = {{" Category1", ""}, {" Category2", ""}};
    DictionaryEditor e = editor();
    EXPECT_EQ(e.Variables[e.NewCategory()].Name, " Category3");
    ASSERT_TRUE(e.Rename(1, "Sales"));
    EXPECT_EQ(e.Variables[e.NewCategory()].Name, " Category2");
}

TEST_F(DictionaryEditorTest, ANewVariableLandsLastInItsCategory)
{
    // Trace for NewVariable(0): the entry goes after the last variable of Category1, at index 2.
    // Variable1 clashes with variable1, so it is named Variable2. NewVariable(4) starts from X in
    // the last category and appends at 5 as Variable3. NewVariable(1) starts from variable1 and
    // inserts at the end of Category1, at 3, as Variable4.
    dictionary.Variables = {{" Category1", ""}, {"variable1", "1"}, {" Category2", ""}, {"X", ""}};
    DictionaryEditor e = editor();
    EXPECT_EQ(e.NewVariable(0), 2u); // Variable1 is taken (case ignored)
    EXPECT_EQ(names(e.Variables),
              (StringList{" Category1", "variable1", "Variable2", " Category2", "X"}));
    // From a variable: its category; the last category appends.
    EXPECT_EQ(e.NewVariable(4), 5u);
    EXPECT_EQ(e.Variables[5].Name, "Variable3");
    EXPECT_EQ(e.NewVariable(1), 3u);

    TnqDataDictionary saved;
    // Apply writes the working copy into the given dictionary, and CategoryVariables then reads
    // back each category's variables in order.
    e.Apply(saved);
    EXPECT_EQ(CategoryVariables(saved, "Category1"),
              (StringList{"variable1", "Variable2", "Variable4"}));
    EXPECT_EQ(CategoryVariables(saved, "Category2"), (StringList{"X", "Variable3"}));
}

TEST_F(DictionaryEditorTest, RenamesThatWouldCollideAreRefused)
{
    // Each case uses a new editor, so an accepted rename does not carry over into the next case.
    dictionary.Variables = {{" Sums", ""}, {"Total", "1"}, {"Count", "2"}, {" Texts", ""}};
    struct Case {
        size_t entry;
        const char* caption;
        bool accepted;
        const char* stored;
    };
    // The caption is trimmed. A variable is compared only with other variables, and a category
    // only with other categories, with case ignored. A category keeps its leading blank, and an
    // empty or blank caption is refused. A refused rename leaves the stored name as it was.
    const Case cases[] = {
        {2, "TOTAL", false, "Count"},     // another variable, case ignored
        {1, "TOTAL", true, "TOTAL"},      // itself in other letters
        {3, "sums", false, " Texts"},     // another category
        {2, "Sums", true, "Sums"},        // a category's caption is no variable's key
        {2, "   ", false, "Count"},       // no name
        {2, "  Amount ", true, "Amount"}, // blanks would make it a category
        {0, " Totals", true, " Totals"},  //
    };
    for (const Case& c : cases) {
        DictionaryEditor e = editor();
        EXPECT_EQ(e.Rename(c.entry, c.caption), c.accepted) << c.caption;
        EXPECT_EQ(e.Variables[c.entry].Name, c.stored) << c.caption;
        // Whether a rename is accepted or refused, it changes only the name: the value and the
        // number of entries stay the same.
        EXPECT_EQ(e.Variables[c.entry].Value, dictionary.Variables[c.entry].Value);
        EXPECT_EQ(e.Variables.size(), dictionary.Variables.size());
    }
}

TEST_F(DictionaryEditorTest, DeletingACategoryTakesItsVariables)
{
    // Deleting a category removes it and every entry up to the next category. Deleting a variable
    // removes only that entry.
    dictionary.Variables = {{" A", ""}, {"a1", ""}, {"a2", ""}, {" B", ""}, {"b1", ""}};
    DictionaryEditor e = editor();
    e.Delete(0);
    EXPECT_EQ(names(e.Variables), (StringList{" B", "b1"}));
    e.Delete(1);
    EXPECT_EQ(names(e.Variables), (StringList{" B"}));
    e.Delete(0);
    EXPECT_TRUE(e.VariablesEmpty());
    EXPECT_EQ(dictionary.Variables.size(), 5u); // the working copy only
}

TEST_F(DictionaryEditorTest, TheTreeShowsCategoriesWithTheirVariables)
{
    // Entries before the first category are left out of the tree. Each node's Entry indexes the
    // source list, categories lose their blank in the caption, and nodes come in list order with a
    // Category flag.
    const TnqNameValueList list{{"stray", ""}, {" A", ""}, {"a1", ""}, {" B", ""}};
    const std::vector<VariableNode> tree = variableTree(list);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].Entry, 1u);
    EXPECT_TRUE(tree[0].Category);
    EXPECT_EQ(tree[0].Caption, "A");
    EXPECT_EQ(tree[1].Caption, "a1");
    EXPECT_FALSE(tree[1].Category);
    EXPECT_EQ(tree[2].Caption, "B");
    EXPECT_TRUE(variableTree({{"stray", ""}}).empty());
}

TEST_F(DictionaryEditorTest, ChoosingAValueStoresNamesNotAliases)
{
    // A key without a dot is a dataset alias, and a key written as dataset.field is a field alias.
    dictionary.FieldAliases = {{"cds_Items", g("明细")},
                               {"cds_Items.QTY", g("数量")},
                               {"cds_Company.AMOUNT", "Sum"},
                               {"cds_Items.PRICE", "Sum"}};
    DictionaryEditor e = editor();
    // With a dataset alias only the aliased datasets are offered.
    EXPECT_EQ(e.Sources(), (StringList{g("明细"), g("系统变量")}));
    // Item 0 is the no-value item. The other items show the alias where there is one and the field
    // name where there is none.
    EXPECT_EQ(e.ValueItems(0), (StringList{g("[无]"), "NAME", "Sum", g("数量")}));
    // A chosen item is stored as dataset."FIELD" with the real names, never with the aliases. The
    // no-value item stores an empty string.
    EXPECT_EQ(e.ValueOfItem(0, 3), "cds_Items.\"QTY\"");
    // The alias Sum is also a field of another dataset: this dataset's field counts.
    EXPECT_EQ(e.ValueOfItem(0, 2), "cds_Items.\"PRICE\"");
    EXPECT_EQ(e.ValueOfItem(0, 1), "cds_Items.\"NAME\"");
    EXPECT_EQ(e.ValueOfItem(0, 0), "");
    // Source 1 is the system variables: nine items, and the stored name is not the shown caption.
    EXPECT_EQ(e.ValueOfItem(1, 2), "DATE");
    EXPECT_EQ(e.ValueOfItem(1, 8), "TOTALPAGES");
    EXPECT_EQ(e.ValueItems(1)[2], g("日期"));
    EXPECT_EQ(e.ValueItems(1).size(), 9u);
}

TEST_F(DictionaryEditorTest, WhereAValueShows)
{
    // With no dataset alias, every dataset is offered under its own name.
    dictionary.FieldAliases = {{"cds_Items.QTY", g("数量")}};
    DictionaryEditor e = editor();
    ASSERT_EQ(e.Sources(), (StringList{"cds_Company", "cds_Items", g("系统变量")}));
    struct Case {
        const char* value;
        ValueView expected;
    };
    // A ValueView holds how the value shows, the source and item rows, and the expression text.
    // Names are matched with case ignored, and a leading blank, an unknown field or any other text
    // shows as an expression with source -1. An empty value gives a default ValueView. Trace for
    // CDS_COMPANY.title: source 0 lists the no-value item, AMOUNT and TITLE, so TITLE is item 2.
    const Case cases[] = {
        {"DATE", {ValueView::ShowsItem, 2, 2, {}}},
        {"totalpages", {ValueView::ShowsItem, 2, 8, {}}},
        {"[Qty] * 2", {ValueView::ShowsExpression, -1, 0, "[Qty] * 2"}},
        {" DATE", {ValueView::ShowsExpression, -1, 0, " DATE"}},
        {"", {}},
        {"cds_Items.\"QTY\"", {ValueView::ShowsItem, 1, 3, {}}}, // shown as 数量
        {"CDS_COMPANY.title", {ValueView::ShowsItem, 0, 2, {}}},
        {"cds_Items.\"GONE\"", {ValueView::ShowsExpression, -1, 0, "cds_Items.\"GONE\""}},
        {"[cds_Items.\"QTY\"] * 1.5",
         {ValueView::ShowsExpression, -1, 0, "[cds_Items.\"QTY\"] * 1.5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.ShowValue(c.value), c.expected) << c.value;
    // Every item shows where choosing it came from.
    for (int s = 0; s < int(e.Sources().size()); ++s)
        for (int i = 1; i < int(e.ValueItems(s).size()); ++i)
            EXPECT_EQ(e.ShowValue(e.ValueOfItem(s, i)),
                      (ValueView{ValueView::ShowsItem, s, i, {}}));
}

TEST_F(DictionaryEditorTest, TheFieldAliasTabDividesAndExpandsDatasets)
{
    // A dataset key with an empty value marks the dataset as listed with no alias. A field key
    // with an empty value marks that field as excluded.
    dictionary.FieldAliases = {
        {"cds_Items", g("明细")}, {"cds_Items.QTY", g("数量")}, {"cds_Items.PRICE", ""}};
    // A pattern in DisabledDatasets hides matching datasets from both the list and the tree.
    dictionary.DisabledDatasets = {"cds_Comp*"};
    new platform::ClientDataSet(&form, "cds_Other");
    DictionaryEditor e = editor();
    // The list holds the form's ClientDataSets that have no dataset key. cds_Other was added after
    // SetUp and still appears, because the editor reads the form when it is built.
    EXPECT_EQ(e.DatasetList, (StringList{"cds_Other"}));
    ASSERT_EQ(e.DatasetNodes.size(), 1u);
    EXPECT_EQ(e.DatasetNodes[0].Caption(), "cds_Items {" + g("明细") + "}");
    e.ExpandDataset(0);
    // fields is a reference into the node, so the checks below also show that the setters change
    // that node in place.
    const auto& fields = e.DatasetNodes[0].Fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Caption(), "NAME");
    EXPECT_FALSE(fields[0].Excluded);
    EXPECT_EQ(fields[1].Caption(), "PRICE");
    EXPECT_TRUE(fields[1].Excluded);
    EXPECT_EQ(fields[2].Caption(), "QTY {" + g("数量") + "}");

    // Typing an alias for the excluded field: stored under dataset and field, listed again.
    e.SetFieldAlias(0, 1, "Cost");
    EXPECT_EQ(e.FieldAliases[2], (TnqNameValue{"cds_Items.PRICE", "Cost"}));
    EXPECT_FALSE(fields[1].Excluded);
    // Clearing an alias shows the field under its name instead of hiding it.
    e.SetFieldAlias(0, 2, "");
    EXPECT_EQ(names(e.FieldAliases), (StringList{"cds_Items", "cds_Items.PRICE"}));
    // Excluding a field appends an entry with an empty value, and including it again removes that
    // entry.
    e.SetFieldExcluded(0, 0, true);
    EXPECT_EQ(e.FieldAliases.back(), (TnqNameValue{"cds_Items.NAME", ""}));
    e.SetFieldExcluded(0, 0, false);
    EXPECT_EQ(names(e.FieldAliases), (StringList{"cds_Items", "cds_Items.PRICE"}));
    e.SetDatasetAlias(0, "Rows");
    EXPECT_EQ(e.FieldAliases[0], (TnqNameValue{"cds_Items", "Rows"}));
}

TEST_F(DictionaryEditorTest, MovingDatasetsBetweenListAndTree)
{
    auto* more = new platform::ClientDataSet(&form, "cds_More");
    more->addField("X", FieldType::Integer);
    // Gone.FIELD names no dataset on the form, so it shows nowhere but stays in FieldAliases.
    dictionary.FieldAliases = {{"cds_Items", ""}, {"cds_Items.QTY", "Q"}, {"Gone.FIELD", "F"}};
    DictionaryEditor e = editor();
    EXPECT_EQ(e.DatasetList, (StringList{"cds_Company", "cds_More"}));

    // ">" with the second item current: the list keeps an item there or before it.
    EXPECT_EQ(e.AddDatasets({1}, 1), 0);
    EXPECT_EQ(e.DatasetList, (StringList{"cds_Company"}));
    ASSERT_EQ(e.DatasetNodes.size(), 2u);
    EXPECT_EQ(e.DatasetNodes[1].Name, "cds_More");
    EXPECT_EQ(e.FieldAliases.back(), (TnqNameValue{"cds_More", ""}));

    // "<" on a node never expanded still drops its fields' entries.
    e.RemoveDataset(0);
    EXPECT_EQ(e.DatasetList, (StringList{"cds_Company", "cds_Items"}));
    EXPECT_EQ(names(e.FieldAliases), (StringList{"Gone.FIELD", "cds_More"}));

    e.AddAllDatasets();
    EXPECT_TRUE(e.DatasetList.empty());
    EXPECT_EQ(e.DatasetNodes.size(), 3u);

    // "<<": every dataset back, no field among them, no aliases left.
    e.DatasetNodes[0].Alias = "M";
    e.ExpandDataset(0);
    // RemoveAllDatasets clears FieldAliases completely, including the Gone.FIELD entry, which no
    // node had.
    e.RemoveAllDatasets();
    EXPECT_EQ(e.DatasetList, (StringList{"cds_Company", "cds_Items", "cds_More"}));
    EXPECT_TRUE(e.DatasetNodes.empty());
    EXPECT_TRUE(e.FieldAliases.empty());
    // When the list ends up empty, the returned current row is -1.
    EXPECT_EQ(e.AddDatasets({0, 1, 2}, 2), -1);
}

TEST_F(DictionaryEditorTest, BandDataSources)
{
    // The band lists work like the dataset lists, but they hold the form's TnqDatasets and use
    // BandDatasources entries of name and alias.
    dictionary.BandDatasources = {{"nqRows", "Rows"}};
    DictionaryEditor e = editor();
    EXPECT_EQ(e.BandList, (StringList{"nqHeads"}));
    ASSERT_EQ(e.BandNodes.size(), 1u);
    EXPECT_EQ(e.BandNodes[0].Caption(), "nqRows {Rows}");
    EXPECT_EQ(e.AddBandSources({0}, 0), -1);
    // SetBandAlias indexes the tree nodes, where nqHeads is now node 1, and the new entry is
    // appended.
    e.SetBandAlias(1, g("表头"));
    EXPECT_EQ(e.BandDatasources, (TnqNameValueList{{"nqRows", "Rows"}, {"nqHeads", g("表头")}}));
    e.RemoveBandSource(0);
    EXPECT_EQ(e.BandList, (StringList{"nqRows"}));
    EXPECT_EQ(names(e.BandDatasources), (StringList{"nqHeads"}));
    e.RemoveAllBandSources();
    // Whatever was removed goes back into the list, which stays sorted by name.
    EXPECT_EQ(e.BandList, (StringList{"nqHeads", "nqRows"}));
    EXPECT_TRUE(e.BandDatasources.empty());
    e.AddAllBandSources();
    EXPECT_EQ(names(e.BandDatasources), (StringList{"nqHeads", "nqRows"}));

    TnqDataDictionary target;
    target.Variables = {{" Old", ""}};
    // Apply replaces the target's variables and band sources with the editor's. The editor's
    // variable list is empty here, so the old entry is lost.
    e.Apply(target);
    EXPECT_TRUE(target.Variables.empty());
    EXPECT_EQ(target.BandDatasources, e.BandDatasources);
    EXPECT_TRUE(dictionary.BandDatasources.size() == 1); // untouched until applied
}

TEST(VariablesListText, LinesAndEntries)
{
    // In lines, categories lose their leading blank and variables gain one, and values are not
    // written.
    const TnqNameValueList list{{" Sums", ""}, {"Total", "[A]+[B]"}, {" Texts", ""}, {"T", "'x'"}};
    const StringList lines = variablesToLines(list);
    EXPECT_EQ(lines, (StringList{"Sums", " Total", "Texts", " T"}));
    // variablesFromLines takes each value from the old list by name, with case ignored, so the
    // lines alone are enough to round-trip the list.
    EXPECT_EQ(variablesFromLines(lines, list), list);

    // An indented line, with a blank or a tab, is a variable and is trimmed. Any other non-blank
    // line is a category. Blank lines and variables before the first category are dropped, and a
    // new name gets an empty value.
    const StringList edited{" before", "Sums", "", "   ", "  total  ", "\tNew", "More ", " T"};
    EXPECT_EQ(variablesFromLines(edited, list),
              (TnqNameValueList{
                  {" Sums", ""}, {"total", "[A]+[B]"}, {"New", ""}, {" More", ""}, {"T", "'x'"}}));
    EXPECT_TRUE(variablesFromLines({"", " x"}, list).empty());
}
