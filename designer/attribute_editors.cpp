/*
 * Holds the attribute editors' decisions apart from any window: which object an edit reads, which
 * objects it changes, how dialog choices become field values, and the checks a picture must pass.
 * Reading uses the given or current object, or the selection's last fitting object. Writing goes
 * over the selection in list order and skips objects that mayModify or mayEditAttribute refuse.
 * Except for applyRestrictions, each writer hands the affected objects to RecordChange before
 * altering them and calls NotifyObjectsChanged afterwards. DisplayFormatChoice unpacks a 32-bit
 * format word into category, kind, decimals and separator for the dialog, and packs them back.
 */
#include "designer/attribute_editors.h"

#include "designer/designer_document.h"
#include "designer/restrictions.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/model/controls/std_control.h"
#include "engine/model/memo_view.h"
#include "platform/gbk_codec.h"
#include "platform/image_size.h"
#include "platform/picture_check.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace nq {
namespace {

std::vector<TnqView*> withObject(const DesignerDocument& doc, TnqView& view)
{
    // The undo record covers the whole selection, plus the edited object when it is not selected,
    // so the object that actually changes is always kept.
    std::vector<TnqView*> objects = doc.SelectedInListOrder();
    if (std::find(objects.begin(), objects.end(), &view) == objects.end())
        objects.push_back(&view);
    return objects;
}

std::vector<TnqMemoView*> modifiableTexts(const DesignerDocument& doc)
{
    std::vector<TnqMemoView*> out;
    for (TnqView* v : doc.SelectedInListOrder()) {
        // Only text objects are collected, and only those mayModify allows; the rest of the
        // selection is left alone.
        if (auto* memo = dynamic_cast<TnqMemoView*>(v); memo && mayModify(*v))
            out.push_back(memo);
    }
    return out;
}

TnqFont* fontOf(TnqView* view)
{
    // Text objects and standard controls are the only kinds with a font here; for null or any
    // other view the answer is null.
    if (auto* memo = dynamic_cast<TnqMemoView*>(view))
        return &memo->Font;
    if (auto* control = dynamic_cast<TnqStdControl*>(view))
        return &control->Font;
    return nullptr;
}

int16_t withBit(int16_t style, int bit, bool on)
{
    // Sets or clears one bit and keeps the rest; for example, a strike-out bit survives a
    // highlight edit.
    return int16_t(on ? (style | bit) : (style & ~bit));
}

} // namespace

TnqView* editedObject(const DesignerDocument& doc, TnqView* given)
{
    // An object passed in explicitly wins; otherwise the document's current object is used, which
    // may itself be null.
    return given ? given : doc.CurrentObject();
}

// ---- Conditional highlight ----

TnqMemoView* highlightSource(const DesignerDocument& doc)
{
    const std::vector<TnqView*> selected = doc.SelectedInListOrder();
    // The selection is searched from its end, so the last text object in list order is the one
    // shown.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (auto* memo = dynamic_cast<TnqMemoView*>(*it))
            return memo;
    }
    return nullptr;
}

HighlightChoice highlightChoice(const TnqMemoView& memo)
{
    HighlightChoice choice;
    choice.Condition = memo.HighlightCondition;
    choice.FontColor = memo.Highlight.FontColor;
    choice.FillColor = memo.Highlight.FillColor;
    choice.Bold = (memo.Highlight.FontStyle & fsBold) != 0;
    choice.Italic = (memo.Highlight.FontStyle & fsItalic) != 0;
    choice.Underline = (memo.Highlight.FontStyle & fsUnderline) != 0;
    return choice;
}

int16_t highlightFontStyle(int16_t style, bool bold, bool italic, bool underline)
{
    // The incoming style is the object's own, so bits other than bold, italic and underline stay
    // as they were.
    style = withBit(style, fsBold, bold);
    style = withBit(style, fsItalic, italic);
    return withBit(style, fsUnderline, underline);
}

bool applyHighlight(DesignerDocument& doc, const HighlightChoice& choice)
{
    const std::vector<TnqMemoView*> texts = modifiableTexts(doc);
    if (texts.empty())
        return false;
    // RecordChange is given the objects before any field is written, so the entry holds their old
    // values.
    doc.RecordChange({texts.begin(), texts.end()});
    for (TnqMemoView* m : texts) {
        m->HighlightCondition = choice.Condition;
        m->Highlight.FontColor = choice.FontColor;
        m->Highlight.FillColor = choice.FillColor;
        m->Highlight.FontStyle = highlightFontStyle(m->Highlight.FontStyle, choice.Bold,
                                                    choice.Italic, choice.Underline);
    }
    doc.NotifyObjectsChanged();
    return true;
}

// ---- Tag ----

bool mayEditAttribute(const TnqView& view)
{
    return mayEditContents(view);
}

bool applyTag(DesignerDocument& doc, TnqView& view, const std::string& tag)
{
    if (!mayEditAttribute(view))
        return false;
    doc.RecordChange(withObject(doc, view));
    view.Tag = tag;
    doc.NotifyObjectsChanged();
    return true;
}

// ---- Restrictions ----

const std::array<RestrictionBox, 7> kRestrictionBoxes = {{
    {"不能编辑 &memo", nqrfDontEditMemo},
    {"不能编辑 &script", nqrfDontEditScript},
    {"不能编辑内容 &contents", nqrfDontEditContents},
    {"不能修改(&d)", nqrfDontModify},
    {"不能改变大小(&z)", nqrfDontSize},
    {"不能移动(&v)", nqrfDontMove},
    {"不能删除(&l)", nqrfDontDelete},
}};

bool applyRestrictions(DesignerDocument& doc, TnqView* given, uint16_t bits)
{
    // The given object counts only when nothing is selected; with a selection, the selection is
    // changed instead.
    std::vector<TnqView*> objects = doc.SelectedInListOrder();
    if (objects.empty() && given)
        objects.push_back(given);
    bool changed = false;
    for (TnqView* v : objects) {
        // Every object is written, but the document is marked modified and notified only if at
        // least one value actually differed.
        changed = changed || v->Restrictions != bits;
        v->Restrictions = bits;
    }
    if (changed) {
        doc.SetModified(true);
        doc.NotifyObjectsChanged();
    }
    return changed;
}

// ---- Picture ----

namespace {

TnqPicture checkedPicture(TnqPicture picture)
{
    if (const std::optional<std::string> refusal = platform::pictureRefusal(picture.Data))
        throw Error("The picture cannot be shown: " + *refusal);
    return picture;
}

} // namespace

TnqPicture loadEditorPicture(const std::string& path)
{
    // A huge file is refused before it is read into memory.
    std::error_code error;
    // The path is GBK and is converted to UTF-8 for std::filesystem. If the size cannot be read,
    // no error is raised here and the load goes ahead.
    const auto size = std::filesystem::file_size(platform::gbkToUtf8(path), error);
    if (!error && size > platform::kMaxPictureBytes)
        throw Error("The picture cannot be shown: the file \"" + path + "\" is too large");
    return checkedPicture(loadPictureFile(path));
}

TnqPicture pastedPicture(std::string encodedImage)
{
    return checkedPicture({GraphicKind::Bitmap, std::move(encodedImage)});
}

std::optional<platform::Rect> picturePreviewTarget(const platform::Size& area,
                                                   const TnqPicture& picture)
{
    // No data gives nullopt, which the preview shows as "[无]".
    if (picture.empty() || picture.Data.empty())
        return std::nullopt;
    const std::optional<platform::Size> size = platform::encodedImageSize(picture.Data);
    // If the size is unknown or exceeds the area in either direction, the whole area is used. For
    // example, 400×100 in 320×240 fills all of 320×240.
    if (!size || size->cx > area.cx || size->cy > area.cy)
        return platform::Rect{0, 0, area.cx, area.cy};
    // For example, 100×50 in 320×240 gives left 110 and top 95, so the rectangle is
    // (110,95)–(210,145).
    const int left = (area.cx - size->cx) / 2;
    const int top = (area.cy - size->cy) / 2;
    return platform::Rect{left, top, left + size->cx, top + size->cy};
}

bool applyPicture(DesignerDocument& doc, TnqPictureView& view, TnqPicture picture)
{
    if (!mayEditAttribute(view))
        return false;
    doc.RecordChange(withObject(doc, view));
    view.Picture = std::move(picture);
    doc.NotifyObjectsChanged();
    return true;
}

// ---- Display format ----

namespace {

constexpr int kCategoryShift = 24;
constexpr int kKindShift = 16;
constexpr int kDecimalsShift = 8;

} // namespace

DisplayFormatChoice::DisplayFormatChoice(int32_t formatCode, std::string formatString)
    : code_(formatCode), string_(std::move(formatString))
{
    // The word is laid out as category in bits 24–27, kind in 16–23, decimals in 8–15 and
    // separator in 0–7. For example, 0x01020A2C unpacks to category 1, kind 2, 10 decimals and a
    // comma.
    const int category = (formatCode >> kCategoryShift) & 0x0F;
    const int kind = (formatCode >> kKindShift) & 0xFF;
    // A word outside what the lists offer (categories 5 to 15, undefined kinds) opens on
    // the first entry; it is only written back on confirm.
    category_ = category < kCategories ? category : 0;
    // The kind is checked against the category actually used, so a replaced category also brings
    // the kind back to 0.
    kind_ = kind < int(KindSamples(category_).size()) ? kind : 0;
    fillFields();
}

const std::array<const char*, DisplayFormatChoice::kCategories>&
DisplayFormatChoice::CategoryNames()
{
    static const std::array<const char*, kCategories> names = {"文本", "数字", "日期", "时间",
                                                               "布尔"};
    return names;
}

std::vector<const char*> DisplayFormatChoice::KindSamples(int category)
{
    switch (category) {
    case 0:
        return {"[无]"};
    case 1:
        return {"1234,5", "1234,50", "1 234,5", "1 234,50", "自定义"};
    case 2:
        return {"98.11.15", "1998.11.15", "1998年11月15日", "1998年11月15日", "自定义"};
    case 3:
        return {"02:43:35", "2:43:35", "02:43", "2:43", "自定义"};
    case 4:
        return {"0;1", "否;是", "_;x", "假;真", "自定义"};
    default:
        return {};
    }
}

void DisplayFormatChoice::ChooseCategory(int category)
{
    // Out-of-range rows are ignored, including the -1 a list reports when it has no current row.
    if (category < 0 || category >= kCategories)
        return;
    category_ = category;
    // A new category always starts at its first kind, and the fields are refilled from the
    // original word.
    kind_ = 0;
    fillFields();
}

void DisplayFormatChoice::ChooseKind(int kind)
{
    if (kind < 0 || kind >= int(KindSamples(category_).size()))
        return;
    kind_ = kind;
    fillFields();
}

void DisplayFormatChoice::fillFields()
{
    if (NumberFieldsEnabled()) {
        // The fields always come from the original word, not from earlier typing, so changing kind
        // or category discards what was typed.
        Decimals = std::to_string((code_ >> kDecimalsShift) & 0xFF);
        const char separator = char(code_ & 0xFF);
        Separator = separator ? std::string(1, separator) : std::string();
    } else {
        Decimals.clear();
        Separator.clear();
    }
    Pattern = PatternEnabled() ? string_ : std::string();
}

int32_t DisplayFormatChoice::FormatCode() const
{
    // The decimals take one byte of the word: a larger number would spill into the kind.
    int decimals = 0;
    const std::string_view digits = trimmed(Decimals);
    // A sign or non-digit text gives 0 decimals. So do trailing characters: "12a" fails the end
    // check and also packs as 0.
    if (!digits.empty() && digits.front() != '-' && digits.front() != '+') {
        int value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (end == digits.data() + digits.size())
            decimals = error == std::errc::result_out_of_range ? 255 : std::min(value, 255);
    }
    // A double-byte character cannot be a separator code; the comma stands in for it.
    const auto first = Separator.empty() ? 0 : static_cast<unsigned char>(Separator.front());
    const int separator = first == 0 || first >= 0x80 ? ',' : first;
    // Example: category 1, kind 2, decimals "2", separator "." gives 16777216 + 131072 + 512 + 46
    // = 16908846.
    return (category_ << kCategoryShift) + (kind_ << kKindShift) + (decimals << kDecimalsShift) +
           separator;
}

std::string DisplayFormatChoice::FormatString() const
{
    // When the pattern is not offered, the original string is kept rather than cleared.
    return PatternEnabled() ? Pattern : string_;
}

bool applyDisplayFormat(DesignerDocument& doc, int32_t formatCode, const std::string& pattern)
{
    const std::vector<TnqMemoView*> texts = modifiableTexts(doc);
    if (texts.empty())
        return false;
    doc.RecordChange({texts.begin(), texts.end()});
    for (TnqMemoView* m : texts) {
        m->FormatCode = formatCode;
        m->FormatString = pattern;
    }
    doc.NotifyObjectsChanged();
    return true;
}

// ---- Font ----

std::optional<TnqFont> fontSource(const DesignerDocument& doc, TnqView* given)
{
    // A given object with a font wins; otherwise the search runs from the end of the selection. A
    // null object falls through, since dynamic_cast of null yields null.
    if (const TnqFont* font = fontOf(given))
        return *font;
    const std::vector<TnqView*> selected = doc.SelectedInListOrder();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (const TnqFont* font = fontOf(*it))
            return *font;
    }
    return std::nullopt;
}

bool applyFont(DesignerDocument& doc, const TnqFont& font)
{
    std::vector<TnqView*> objects;
    for (TnqView* v : doc.SelectedInListOrder()) {
        if (fontOf(v) && mayModify(*v))
            objects.push_back(v);
    }
    if (objects.empty())
        return false;
    doc.RecordChange(objects);
    // The whole font is copied, so every field, not only the ones a dialog offered, comes from the
    // chosen font.
    for (TnqView* v : objects)
        *fontOf(v) = font;
    doc.NotifyObjectsChanged();
    return true;
}

} // namespace nq
