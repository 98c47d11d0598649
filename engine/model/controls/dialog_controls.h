#pragma once
// The nine standard dialog controls. Sizes are in screen pixels, as dialog pages measure.

#include "engine/model/controls/std_control.h"

namespace nq {

// Alignments of labels, check boxes and radio buttons; combo box styles; date formats.
inline constexpr uint8_t taLeftJustify = 0;
inline constexpr uint8_t taRightJustify = 1;
inline constexpr uint8_t taCenter = 2;
inline constexpr uint8_t csDropDown = 0;
inline constexpr uint8_t csDropDownList = 2;
inline constexpr uint8_t csLookup = 3;
inline constexpr uint8_t dfShort = 0;
inline constexpr uint8_t dfLong = 1;
// Modal results of buttons and dialog windows.
inline constexpr int32_t mrNone = 0;
inline constexpr int32_t mrOk = 1;
inline constexpr int32_t mrCancel = 2;

inline constexpr int32_t clWindow = int32_t(0x80000005);

class TnqLabelControl : public TnqStdControl {
public:
    TnqLabelControl();
    uint8_t Alignment = taLeftJustify;
    bool AutoSize = true;
    std::string Caption;
    bool WordWrap = false;

    bool IsWindowed() const override { return false; }
    // With AutoSize, the label takes the size of its caption in its font.
    void AdjustSize();

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
    std::string* textFollowingName() override { return &Caption; }
};

class TnqEditControl : public TnqStdControl {
public:
    TnqEditControl();
    std::string Text;
    bool ReadOnly = false;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
    std::string* textFollowingName() override { return &Text; }
};

class TnqMemoControl : public TnqStdControl {
public:
    TnqMemoControl();
    StringList Lines;
    bool ReadOnly = false;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
};

class TnqButtonControl : public TnqStdControl {
public:
    TnqButtonControl();
    std::string Caption;
    int32_t ModalResult = mrNone;
    bool Cancel = false;  // Esc presses it
    bool Default = false; // Enter presses it

    void SetModalResult(int32_t result);

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
    std::string* textFollowingName() override { return &Caption; }
};

// The check box and the radio button: a caption beside a mark.
class TnqCheckControl : public TnqStdControl {
public:
    uint8_t Alignment = taRightJustify;
    bool Checked = false;
    std::string Caption;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    explicit TnqCheckControl(bool round);
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
    std::string* textFollowingName() override { return &Caption; }

private:
    bool round_;
};

class TnqCheckBoxControl : public TnqCheckControl {
public:
    TnqCheckBoxControl();
};

class TnqRadioButtonControl : public TnqCheckControl {
public:
    TnqRadioButtonControl();
    // Checking a radio button clears the others of its dialog page.
    void SetProperty(std::string_view name, const Variant& value) override;
};

// The list box and the combo box: a list of items and the chosen one.
class TnqListControl : public TnqStdControl {
public:
    StringList Items;
    int32_t ItemIndex = -1; // -1: nothing chosen

    // Chooses an item; an index outside the list chooses nothing.
    void SetItemIndex(int32_t index);

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    TnqListControl() = default;
};

class TnqListBoxControl : public TnqListControl {
public:
    TnqListBoxControl();
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
};

class TnqComboBoxControl : public TnqListControl {
public:
    TnqComboBoxControl();
    uint8_t Style = csDropDown;
    std::string EditText; // what is typed in a drop-down combo box

    // The text the control shows: the typed text, or the chosen item (its display text
    // in lookup style).
    std::string DisplayText() const;
    // TEXT as scripts read it: the chosen item, or in lookup style its value.
    std::string Text() const;
    // Chooses the item whose whole text, display text or value is `text`; in a
    // drop-down combo box the text is typed in whether an item has it or not.
    void SetText(const std::string& text);

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;
    // The record carries the style since version 2.1.
    uint8_t recordMinorVersion() const override { return 1; }

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
};

// A lookup item "display text;value": the display text (the whole item without ";").
std::string LookupDisplayText(std::string_view item);
// Its value: after the first ";", at most 255 characters, spaces around it removed;
// the whole item when it has no ";".
std::string LookupValue(std::string_view item);

class TnqDateEditControl : public TnqStdControl {
public:
    TnqDateEditControl();
    double Date = 0; // days since 1899-12-30; today when created
    uint8_t DateFormat = dfShort;

    // The date as the control shows it, in the short or long date format.
    std::string DateText() const;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void VisitFields(TnqControlFieldVisitor& visitor) override;

protected:
    void paintContent(platform::Canvas& canvas, int left, int top, int right, int bottom) override;
};

// Enters the nine control classes in the add-in registry as dialog controls.
void registerDialogControls();

} // namespace nq
