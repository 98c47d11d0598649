#pragma once
// The decisions of the small attribute editors, without their windows: the conditional
// highlight of text objects, an object's tag, its restriction bits, a picture object's
// picture, the display format of text objects and their font. Each reads what its
// window shows from the objects and writes the user's choice back onto the selection.

#include "engine/model/font.h"
#include "engine/model/picture_view.h"
#include "platform/geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nq {

class DesignerDocument;
class TnqMemoView;
class TnqView;

// The object an editor opened without one works on: the topmost selected object.
TnqView* editedObject(const DesignerDocument& doc, TnqView* given);

// ---- Conditional highlight ----

struct HighlightChoice {
    std::string Condition; // GBK
    int32_t FontColor = clBlack;
    int32_t FillColor = clNone; // clNone: transparent
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool Transparent() const { return FillColor == clNone; }
    friend bool operator==(const HighlightChoice&, const HighlightChoice&) = default;
};

// The text object the editor is filled from: the topmost selected one; nullptr when no
// text object is selected (the editor then does not open).
TnqMemoView* highlightSource(const DesignerDocument& doc);
HighlightChoice highlightChoice(const TnqMemoView& memo);
// The highlight's style with bold, italic and underline as chosen; strike-out and any
// other bit stay as they were.
int16_t highlightFontStyle(int16_t style, bool bold, bool italic, bool underline);
// One undo entry for the selection, then the choice on every selected text object that
// may be modified. False when there was none.
bool applyHighlight(DesignerDocument& doc, const HighlightChoice& choice);

// ---- Tag and picture: both refused on an object whose contents may not be edited ----

bool mayEditAttribute(const TnqView& view);
// One undo entry for the selection (and the object), then the object's Tag.
bool applyTag(DesignerDocument& doc, TnqView& view, const std::string& tag);

// ---- Restrictions ----

struct RestrictionBox {
    const char* Caption; // UTF-8, as the window shows it
    uint16_t Bit;
};
// The window's check boxes, top to bottom.
extern const std::array<RestrictionBox, 7> kRestrictionBoxes;

// Every selected object (the given one when none is) takes exactly these bits. Not
// recorded for undo. False when nothing changed.
bool applyRestrictions(DesignerDocument& doc, TnqView* given, uint16_t bits);

// ---- Picture ----

// Reads a picture file for the editor: bitmaps (.bmp, and .jpg, .jpeg and .png kept as
// bitmaps), icons (.ico) and metafiles (.emf, .wmf). Throws nq::Error with the reason
// when the file cannot be read or its bytes would not be shown (damaged or hostile
// data, a kind no decoder reads, too large). `path` is GBK.
TnqPicture loadEditorPicture(const std::string& path);
// A pasted image, encoded as a bitmap file: refused as a loaded file is.
TnqPicture pastedPicture(std::string encodedImage);

// Where the preview area draws a picture of that size: nothing for an empty picture (the
// area shows "[无]"), the whole area when the picture is larger than it in either
// direction or its size is unknown, otherwise the picture unscaled in the centre.
std::optional<platform::Rect> picturePreviewTarget(const platform::Size& area,
                                                   const TnqPicture& picture);
// Where "[无]" stands: centred horizontally, 100 pixels from the top.
inline constexpr int kEmptyPictureTextTop = 100;

// One undo entry for the selection (and the object), then the object's picture.
bool applyPicture(DesignerDocument& doc, TnqPictureView& view, TnqPicture picture);

// ---- Display format ----

// The display-format editor's state: the category and kind lists and the three fields,
// as the window shows them. The window forwards the user's choices and edits the fields.
class DisplayFormatChoice {
public:
    static constexpr int kCategories = 5; // text, number, date, time, boolean
    static constexpr int kCustomKind = 4;

    DisplayFormatChoice(int32_t formatCode, std::string formatString);

    static const std::array<const char*, kCategories>& CategoryNames(); // UTF-8
    // The samples of the category's kinds, in kind order (UTF-8).
    static std::vector<const char*> KindSamples(int category);

    int Category() const { return category_; }
    int Kind() const { return kind_; }
    // Refills the kinds and selects the first.
    void ChooseCategory(int category);
    void ChooseKind(int kind);

    bool NumberFieldsEnabled() const { return category_ == 1; }
    bool PatternEnabled() const { return kind_ == kCustomKind; }

    // The fields' texts (GBK); empty while disabled.
    std::string Decimals;
    std::string Separator;
    std::string Pattern;

    // The format word and pattern the choice stands for.
    int32_t FormatCode() const;
    std::string FormatString() const;

private:
    void fillFields();

    int32_t code_;
    std::string string_;
    int category_ = 0;
    int kind_ = 0;
};

// One undo entry for the selected text objects that may be modified, then the format
// on each. False when there was none.
bool applyDisplayFormat(DesignerDocument& doc, int32_t formatCode, const std::string& pattern);

// ---- Font ----

// The font the font dialog starts from: that of the given object, else of the topmost
// selected object with a font; nothing when there is none.
std::optional<TnqFont> fontSource(const DesignerDocument& doc, TnqView* given);
// One undo entry for the selected text objects and dialog controls that may be
// modified, then the font on each. False when there was none.
bool applyFont(DesignerDocument& doc, const TnqFont& font);

} // namespace nq
