#pragma once
// Where the designer's secondary windows plug in: the object viewer, the text and
// script editor, the band, group and data-source editors, the dictionary editor, the
// option dialogs and the field list each register here, and the designer opens whatever
// is registered. An object's editor is looked up by its kind (its class name, e.g.
// "TnqMemoView", "TnqBandView" or an add-in's class); without one, the object's own
// OpenEditor runs. A window without a registration is not offered.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace nq {

class DesignerDocument;
class TnqDesignerForm;
class TnqReport;
class TnqView;
enum class PropertyEditor : uint8_t;

enum class DesignerWindow {
    ObjectViewer,    // "对象查看器"
    TextEditor,      // object text and script (Ctrl+Enter, Ctrl + double click)
    Dictionary,      // "数据字典"
    PageOptions,     // "页面设置"
    ReportOptions,   // "报表设置"
    DesignerOptions, // "选项"
    FieldList,       // "插入数据字段"
    Highlight,       // "条件高亮度"
};

struct DesignerContext {
    TnqDesignerForm& Form;
    DesignerDocument& Document;
    TnqView* Object; // the object the window is for, or nullptr
};

// Opens the window; answers whether it changed the template (the designer then repaints
// and marks it modified). An editor records its own undo entry before it changes objects.
using DesignerWindowHook = std::function<bool(DesignerContext&)>;

// The two choosers other editors open for a piece of text (texts as the model keeps them,
// GBK bytes): the field chooser answers a dataset and field ("Table1.\"QTY\""), the
// expression builder the whole text it was left with, starting from `text`. Both answer
// nothing when cancelled. insert_text.h turns these into what editors insert.
using FieldChooserHook = std::function<std::optional<std::string>(TnqReport& report)>;
using ExpressionBuilderHook =
    std::function<std::optional<std::string>(TnqReport& report, const std::string& text)>;

class DesignerWindows {
public:
    void RegisterWindow(DesignerWindow window, DesignerWindowHook hook);
    void RegisterObjectEditor(const std::string& kind, DesignerWindowHook hook);
    const DesignerWindowHook* Window(DesignerWindow window) const;
    const DesignerWindowHook* ObjectEditor(const std::string& kind) const;
    // The editor routine of an object viewer row ("..."), by the property's editor kind; the
    // context's object is the shown one (nullptr for the page).
    void RegisterPropertyEditor(PropertyEditor editor, DesignerWindowHook hook);
    const DesignerWindowHook* PropertyEditorHook(PropertyEditor editor) const;
    // Run once when a designer first shows, so a floating window the user left open (the
    // viewer, the field list) comes back with it; the answer is not used.
    void RegisterRestore(DesignerWindow window, DesignerWindowHook hook);
    void RestoreWindows(DesignerContext& context) const;
    void RegisterFieldChooser(FieldChooserHook hook) { fieldChooser_ = std::move(hook); }
    void RegisterExpressionBuilder(ExpressionBuilderHook hook) { builder_ = std::move(hook); }
    const FieldChooserHook& FieldChooser() const { return fieldChooser_; }
    const ExpressionBuilderHook& ExpressionBuilder() const { return builder_; }
    void Clear();

private:
    std::map<DesignerWindow, DesignerWindowHook> windows_;
    std::map<std::string, DesignerWindowHook> objectEditors_;
    std::map<PropertyEditor, DesignerWindowHook> propertyEditors_;
    std::map<DesignerWindow, DesignerWindowHook> restores_;
    FieldChooserHook fieldChooser_;
    ExpressionBuilderHook builder_;
};

DesignerWindows& designerWindows();

// The kind an object's editor is registered under.
std::string objectKind(const TnqView& view);

} // namespace nq
