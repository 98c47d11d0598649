/*
 * Gives dialog controls a reduced property list built from TnqObject's instead of TnqView's, and
 * shows or hides the wrapped control when Visible changes. Non-visual controls also keep an
 * attached component's name in step with the object's name.
 */
#include "engine/model/control.h"

#include "platform/components.h"

namespace nq {

TnqControl::TnqControl()
{
    ObjectType = otAddIn;
    FillColor = clBtnFace;
}

void TnqControl::SetProperty(std::string_view name, const Variant& value)
{
    TnqView::SetProperty(name, value);
    // Runs after the base class has stored the value, so isVisible reflects the new setting.
    if (upperCase(name) == "VISIBLE")
        ShowControl(isVisible());
}

void TnqControl::RegisterProperties()
{
    TnqObject::RegisterProperties();
    PropertyList.AddProperty("Name", pkNameMemoTag | pkString);
    for (const char* geometryName : {"Left", "Top", "Width", "Height"})
        PropertyList.AddProperty(geometryName, pkLength);
    PropertyList.AddProperty("Visible", pkBoolean);
    PropertyList.AddProperty("Restrictions", pkEditor, PropertyEditor::Restrictions);
}

void TnqControl::PaintControlImage(platform::Canvas&) {}

void TnqControl::ShowControl(bool) {}

TnqNonVisualControl::TnqNonVisualControl() = default;

void TnqNonVisualControl::SetProperty(std::string_view name, const Variant& value)
{
    TnqControl::SetProperty(name, value);
    // Only an attached component has its name follow the object's name.
    if (Component && upperCase(name) == "NAME")
        Component->setName(Name);
}

void TnqNonVisualControl::RegisterProperties()
{
    // Skips TnqControl's list, so non-visual components offer no geometry and no Visible.
    TnqObject::RegisterProperties();
    PropertyList.AddProperty("Name", pkNameMemoTag | pkString);
    PropertyList.AddProperty("Restrictions", pkEditor, PropertyEditor::Restrictions);
}

} // namespace nq
