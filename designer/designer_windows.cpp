/*
 * Keeps the designer's registries: window, object-editor, property-editor and restore hooks in
 * ordered maps, plus one field-chooser and one expression-builder hook, all on the single instance
 * designerWindows() returns. Registering again under a key replaces the earlier hook. Lookups
 * answer a pointer into the map, or nullptr when nothing is registered, so callers check before
 * calling. objectKind maps the built-in object types to fixed class names and falls back to the
 * view's own ClassName.
 */
#include "designer/designer_windows.h"

#include "engine/model/enums.h"
#include "engine/model/property_list.h"
#include "engine/model/view.h"

namespace nq {

void DesignerWindows::RegisterWindow(DesignerWindow window, DesignerWindowHook hook)
{
    windows_[window] = std::move(hook);
}

void DesignerWindows::RegisterObjectEditor(const std::string& kind, DesignerWindowHook hook)
{
    objectEditors_[kind] = std::move(hook);
}

const DesignerWindowHook* DesignerWindows::Window(DesignerWindow window) const
{
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const DesignerWindowHook* DesignerWindows::ObjectEditor(const std::string& kind) const
{
    const auto it = objectEditors_.find(kind);
    return it == objectEditors_.end() ? nullptr : &it->second;
}

void DesignerWindows::RegisterPropertyEditor(PropertyEditor editor, DesignerWindowHook hook)
{
    propertyEditors_[editor] = std::move(hook);
}

const DesignerWindowHook* DesignerWindows::PropertyEditorHook(PropertyEditor editor) const
{
    const auto it = propertyEditors_.find(editor);
    return it == propertyEditors_.end() ? nullptr : &it->second;
}

void DesignerWindows::RegisterRestore(DesignerWindow window, DesignerWindowHook hook)
{
    restores_[window] = std::move(hook);
}

void DesignerWindows::RestoreWindows(DesignerContext& context) const
{
    for (const auto& [window, hook] : restores_) {
        // Empty hooks are skipped, since calling an empty std::function throws.
        if (hook)
            hook(context);
    }
}

void DesignerWindows::Clear()
{
    restores_.clear();
    windows_.clear();
    objectEditors_.clear();
    propertyEditors_.clear();
    fieldChooser_ = nullptr;
    builder_ = nullptr;
}

DesignerWindows& designerWindows()
{
    // The function-local static is built on the first call and shared by every later caller.
    static DesignerWindows windows;
    return windows;
}

std::string objectKind(const TnqView& view)
{
    switch (view.ObjectType) {
    case otMemo:
        return "TnqMemoView";
    case otPicture:
        return "TnqPictureView";
    case otBand:
        return "TnqBandView";
    case otSubReport:
        return "TnqSubReportView";
    case otLine:
        return "TnqLineView";
    default:
        return view.ClassName;
    }
}

} // namespace nq
