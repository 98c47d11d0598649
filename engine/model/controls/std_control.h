#pragma once
// The standard dialog controls: the object holds every value the control shows (its
// text, items, checked state, date), so a dialog page built without a display reads and
// answers the same values a window would. While a dialog window is open, each control
// has a peer there that shows those values and writes the user's changes back.
//
// A new control class derives from TnqStdControl, keeps its values in fields, names
// them for scripts in SetProperty/GetProperty/RegisterProperties, stores them after the
// common record in LoadFromStream/SaveToStream, lists them in VisitFields (the JSON form
// of templates) and is entered in registerDialogControls (dialog_controls.cpp). The
// window's side of it lives in engine/output/qt/dialog_window.cpp.

#include "engine/model/control.h"
#include "engine/model/font.h"

#include <cstdint>
#include <string>

namespace nq {

// The window's side of one control while its dialog page is shown.
class TnqControlPeer {
public:
    virtual ~TnqControlPeer() = default;
    // The object's values changed (a script set a property): show them again.
    virtual void Refresh() = 0;
    // SETFOCUS.
    virtual void SetFocus() = 0;
};

// The stored values of a control, named for the JSON form of templates.
class TnqControlFieldVisitor {
public:
    virtual ~TnqControlFieldVisitor() = default;
    virtual void Bool(const char* name, bool& value) = 0;
    virtual void Int(const char* name, int32_t& value) = 0;
    virtual void Text(const char* name, std::string& value) = 0;
    virtual void Lines(const char* name, StringList& value) = 0;
    virtual void Color(const char* name, int32_t& value) = 0;
    virtual void FontValue(const char* name, TnqFont& value) = 0;
};

inline constexpr uint16_t kRestrictNoModify = 8; // restriction bit: do not modify

class TnqStdControl : public TnqControl {
public:
    TnqStdControl();

    int32_t Color = clBtnFace;
    bool Enabled = true;
    TnqFont Font;
    // The window's side of the control, while a dialog shows it.
    TnqControlPeer* Peer = nullptr;

    // Whether the control shows in a window (labels, edits, buttons...); a non-visual
    // one only holds values.
    virtual bool IsVisual() const { return true; }
    // Whether the control can take the keyboard focus (all but the label).
    virtual bool IsWindowed() const { return true; }

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void Draw(platform::Canvas& canvas) override;
    void PaintControlImage(platform::Canvas& canvas) override;

    // The common values, then the class's own.
    virtual void VisitFields(TnqControlFieldVisitor& visitor);

protected:
    void ShowControl(bool visible) override;
    // Tells the peer, if any, that values changed.
    void refresh();
    // The control's own look on the canvas, inside `r` (device pixels), face already
    // filled. The base draws nothing.
    virtual void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom);
    // The text a control starts with follows its name while both are the same (a new
    // control's caption is its generated name).
    virtual std::string* textFollowingName() { return nullptr; }
};

} // namespace nq
