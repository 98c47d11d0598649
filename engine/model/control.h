#pragma once
// Dialog controls placed on dialog pages: add-in objects that wrap a platform control.

#include "engine/model/view.h"

namespace platform {
class Component;
}

namespace nq {

class TnqControl : public TnqView {
public:
    TnqControl();

    void SetProperty(std::string_view name, const Variant& value) override;
    void RegisterProperties() override;

    virtual void PaintControlImage(platform::Canvas& canvas);

protected:
    // Shows or hides the wrapped platform control; controls that wrap one override it.
    virtual void ShowControl(bool visible);
};

// A dialog component without a visible control, shown as a 28 x 28 icon while designing.
class TnqNonVisualControl : public TnqControl {
public:
    TnqNonVisualControl();

    std::string IconBitmap = "NQ_NONVISUALCOMPONENT";
    platform::Component* Component = nullptr; // the underlying component

    void SetProperty(std::string_view name, const Variant& value) override;
    void RegisterProperties() override;
};

} // namespace nq
