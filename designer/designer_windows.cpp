#include "designer/designer_windows.h"

#include "engine/model/enums.h"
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

void DesignerWindows::Clear()
{
    windows_.clear();
    objectEditors_.clear();
}

DesignerWindows& designerWindows()
{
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
