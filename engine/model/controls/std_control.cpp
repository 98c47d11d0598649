/*
 * Adds colour, enabled state and font to the base control for dialog pages. Script property access
 * goes to the base control first and then fills in these three values. The stored record appends
 * them after the base record. Drawing fills the face, sets up the font and clip, and leaves the
 * inner look to paintContent. Every property change and show call notifies the peer through
 * refresh.
 */
#include "engine/model/controls/std_control.h"

#include "engine/core/binary_stream.h"
#include "engine/core/string_table.h"
#include "engine/model/record_io.h"
#include "platform/canvas.h"

#include <cmath>

namespace nq {

TnqStdControl::TnqStdControl()
{
    // Dialog controls speak the form's font, not the report's.
    Font.Name = text(TextId::ControlFontName);
    Font.Size = 9;
}

void TnqStdControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    // The check runs before the base renames the control, so it compares against the old name. A
    // caption "Button1" on a control named "Button1" becomes "OK" when the control is renamed
    // "OK"; a caption "Cancel" stays as it is.
    std::string* following = n == "NAME" ? textFollowingName() : nullptr;
    const bool follows = following && *following == Name;
    // The base receives every name, COLOR and ENABLED included, before the local fields are set.
    TnqControl::SetProperty(name, value);
    if (follows)
        *following = Name;
    if (n == "COLOR")
        Color = value.toInteger();
    else if (n == "ENABLED")
        Enabled = value.toBoolean();
    else
        setFontProperty(Font, n, value);
    // The window shows the change at once; while designing there is no window.
    refresh();
}

Variant TnqStdControl::GetProperty(std::string_view name)
{
    // The base value stands unless COLOR, ENABLED or a font name answered by fontProperty
    // overrides it.
    Variant result = TnqControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "COLOR")
        result = Variant(int(Color));
    else if (n == "ENABLED")
        result = Variant(Enabled);
    else if (auto fontValue = fontProperty(Font, n))
        result = std::move(*fontValue);
    return result;
}

Variant TnqStdControl::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                  const Variant& p3)
{
    Variant result = TnqControl::CallMethod(name, p1, p2, p3);
    // The base method still runs and its result is returned; only windowed controls with a peer
    // reach the window.
    if (upperCase(name) == "SETFOCUS" && IsWindowed() && Peer)
        Peer->SetFocus();
    return result;
}

void TnqStdControl::RegisterProperties()
{
    TnqControl::RegisterProperties();
    PropertyList.AddProperty("Color", pkColor);
    PropertyList.AddProperty("Enabled", pkBoolean);
    PropertyList.AddProperty("Font", pkEditor, PropertyEditor::Font);
    for (const char* fontName : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"})
        PropertyList.AddProperty(fontName, 0);
    PropertyList.AddProperty("OnClick", pkEditor, PropertyEditor::Text);
}

void TnqStdControl::LoadFromStream(ByteReader& stream)
{
    TnqControl::LoadFromStream(stream);
    // Fields must be read in exactly the order SaveToStream writes them.
    const int version = readingVersion();
    Color = stream.readI32();
    // Any non-zero byte loads as enabled; saving writes 1 or 0.
    Enabled = stream.readByte() != 0;
    Font.Name = stream.readString(version);
    // An out-of-range stored size is clamped by kFontSizeLimit.
    Font.Size = clampGeometry(stream.readI32(), kFontSizeLimit);
    Font.Style = stream.readI16();
    Font.Color = stream.readI32();
    Font.Charset = stream.readI16();
}

void TnqStdControl::SaveToStream(ByteWriter& stream)
{
    TnqControl::SaveToStream(stream);
    stream.writeI32(Color);
    stream.writeByte(Enabled ? 1 : 0);
    stream.writeString(Font.Name);
    stream.writeI32(Font.Size);
    stream.writeI16(Font.Style);
    stream.writeI32(Font.Color);
    stream.writeI16(Font.Charset);
}

void TnqStdControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    visitor.Color("color", Color);
    visitor.Bool("enabled", Enabled);
    visitor.FontValue("font", Font);
}

// The visibility flag is ignored; the peer just shows the values again.
void TnqStdControl::ShowControl(bool)
{
    refresh();
}

void TnqStdControl::refresh()
{
    if (Peer)
        Peer->Refresh();
}

void TnqStdControl::Draw(platform::Canvas& canvas)
{
    PaintControlImage(canvas);
}

void TnqStdControl::PaintControlImage(platform::Canvas& canvas)
{
    // Left=10, DrawScaleX=1.5, DrawOffsetX=5 gives left 20; Width=30 adds 45, so right is 65.
    const int left = int(std::nearbyint(Left * DrawScaleX)) + DrawOffsetX;
    const int top = int(std::nearbyint(Top * DrawScaleY)) + DrawOffsetY;
    const int right = left + int(std::nearbyint(Width * DrawScaleX));
    const int bottom = top + int(std::nearbyint(Height * DrawScaleY));
    // The saved state is restored at the end, so the clip, pen and font set here don't reach later
    // drawing.
    canvas.save();
    canvas.intersectClipRect({left, top, right, bottom});
    canvas.setPen({platform::clNone});
    canvas.setBrush(platform::Color(clBtnFace));
    canvas.fillRect({left, top, right, bottom});
    platform::Font font;
    font.name = Font.Name;
    // Points become pixels at 96 per inch, then scaled: Size 9 at scale 1 gives 12, stored as -12.
    font.height = -int(std::nearbyint(Font.Size * 96.0 / 72.0 * DrawScaleY));
    font.style = Font.Style;
    // A disabled control draws its text grey whatever Font.Color holds.
    font.color = platform::Color(Enabled ? Font.Color : 0x808080);
    canvas.setFont(font);
    canvas.setBackgroundMode(platform::BackgroundMode::Transparent);
    paintContent(canvas, left, top, right, bottom);
    canvas.restore();
}

void TnqStdControl::paintContent(platform::Canvas&, int, int, int, int) {}

} // namespace nq
