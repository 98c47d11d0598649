#pragma once
// Where the designer's secondary windows plug in: the object inspector, the text and
// script editor, the band, group and data-source editors, the dictionary editor, the
// option dialogs and the field list each register here, and the designer opens whatever
// is registered. An object's editor is looked up by its kind (its class name, e.g.
// "TnqMemoView", "TnqBandView" or an add-in's class); without one, the object's own
// OpenEditor runs. A window without a registration is not offered.

#include <functional>
#include <map>
#include <string>

namespace nq {

class DesignerDocument;
class TnqDesignerForm;
class TnqView;

enum class DesignerWindow {
    Inspector,       // "对象查看器"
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

class DesignerWindows {
public:
    void RegisterWindow(DesignerWindow window, DesignerWindowHook hook);
    void RegisterObjectEditor(const std::string& kind, DesignerWindowHook hook);
    const DesignerWindowHook* Window(DesignerWindow window) const;
    const DesignerWindowHook* ObjectEditor(const std::string& kind) const;
    void Clear();

private:
    std::map<DesignerWindow, DesignerWindowHook> windows_;
    std::map<std::string, DesignerWindowHook> objectEditors_;
};

DesignerWindows& designerWindows();

// The kind an object's editor is registered under.
std::string objectKind(const TnqView& view);

} // namespace nq
