#pragma once
// What the expression builder's choosers list and answer, without a window: the field
// chooser's and the field list's datasets and fields, the variable chooser's categories
// (the dictionary's and the system variables), the function chooser's categories, names
// and descriptions, and the call the function argument window composes. Texts are GBK,
// as the report keeps them.

#include "engine/core/gbk_text.h"

#include <array>
#include <string>
#include <string_view>

namespace nq {

class TnqInstalledFunctions;
class TnqReport;

// The choices remembered from one opening to the next while the module is loaded: each
// chooser starts where the user left it.
struct ChooserMemory {
    std::string FieldChooserDataset;
    std::string VariableCategory;
    std::string FieldListDataset;
};
ChooserMemory& chooserMemory();

// A field as expressions name it: the dataset's shown name, ".", the field's shown name
// in double quotes.
std::string fieldReference(std::string_view dataset, std::string_view field);

// The datasets of the report's dictionary and the fields of the selected one, under
// their aliases; shared by the field chooser and the field list window, each with its
// own remembered dataset.
class FieldChoice {
public:
    FieldChoice(TnqReport& report, std::string& rememberedDataset);

    // Reads the datasets again and selects the remembered one (else the first) and
    // fills its fields; with no datasets both lists are empty.
    void Fill();
    const StringList& Datasets() const { return datasets_; }
    int DatasetIndex() const { return dataset_; }
    void SelectDataset(int index);
    const StringList& Fields() const { return fields_; }
    int FieldIndex() const { return field_; }
    void SelectField(int index);
    // Keeps the selected dataset for the next opening (nothing when there is none).
    void Remember() const;
    // The selected field as fieldReference names it; empty when no field is selected.
    std::string Result() const;
    // The reference of any field of the selected dataset (what a dragged field carries).
    std::string ReferenceTo(int fieldIndex) const;

private:
    TnqReport& report_;
    std::string& remembered_;
    StringList datasets_;
    StringList fields_;
    int dataset_ = -1;
    int field_ = -1;
};

// The variable chooser: the dictionary's categories followed by "系统变量", whose
// variables are shown by caption and answered by the name the expression reads.
class VariableChoice {
public:
    VariableChoice(TnqReport& report, std::string& rememberedCategory);

    // Lists the categories again and selects the remembered one (else the first).
    void Fill();
    const StringList& Categories() const { return categories_; }
    int CategoryIndex() const { return category_; }
    void SelectCategory(int index);
    bool SystemCategory() const;
    // The variables of the selected category (captions of the system variables).
    const StringList& Variables() const { return variables_; }
    int VariableIndex() const { return variable_; }
    void SelectVariable(int index);
    // The name chosen with OK, which also remembers the category: the selected
    // variable (empty when none), or the system variable's name (PAGE# when none).
    std::string Accept() const;

private:
    TnqReport& report_;
    std::string& remembered_;
    StringList categories_;
    StringList variables_;
    int category_ = -1;
    int variable_ = -1;
};

// The captions of the system variables and the names they stand for, in list order.
const StringList& systemVariableCaptions();
const StringList& systemVariableNames();

// The function chooser over the catalogue: the root "所有函数" and the categories
// under it, the names of the selected node, and the selected name's description.
class FunctionChoice {
public:
    explicit FunctionChoice(const TnqInstalledFunctions& catalogue);

    // The root's caption and the categories below it, sorted.
    static std::string RootCaption();
    StringList Categories() const;
    // Fills the names of a category (the root lists every name) and selects the first.
    void SelectCategory(std::string_view category);
    const StringList& Names() const { return names_; }
    int NameIndex() const { return name_; }
    void SelectName(int index);
    std::string Name() const;
    // The selected description before its first "/", and after it (at most 1000
    // characters).
    std::string Signature() const;
    std::string Explanation() const;

private:
    const TnqInstalledFunctions& catalogue_;
    StringList names_;
    int name_ = -1;
};

// The explanation part of a catalogue description cut to `limit` characters (a double-byte
// character counts one and is never split).
std::string limitedExplanation(std::string_view description, size_t limit = 1000);

// The function argument window: which of its three fields a signature enables, and the
// call it composes.
struct FunctionArguments {
    std::string Name;
    std::string Signature;
    std::array<std::string, 3> Fields;

    // Field 1 always; each comma of the signature enables the next field.
    int EnabledFields() const;
    bool Enabled(int field) const { return field < EnabledFields(); }
    // Name(field 1[, field 2][, field 3]): empty fields at the end are left out; an
    // empty second field before a filled third stays as an empty argument.
    std::string Call() const;
};

// A function whose signature holds "(" gets the argument window; any other (PAGE#, DATE,
// MOD) goes in by its name.
bool takesArguments(std::string_view signature);

// What an operator button of the builder inserts: its caption and one blank.
std::string operatorInsertion(std::string_view caption);

} // namespace nq
