/*
 * Implements the rich text report object. It registers the class as an add-in and maps the
 * TextOnly property onto a flag bit. Before measuring or writing, it copies RichEdit into one
 * shared scratch document and expands bracketed expressions there. NeededHeight and RestHeight
 * fill that document through prepareContent and then call MeasureRich. WriteBuilt fills it again,
 * cuts out the part between PrintedChars and SliceEnd, and sets SaveShared so that saving writes
 * that cut document. Draw lays out RichEdit itself at the saved design geometry. PrintedChars,
 * SliceEnd and FormatStart carry the position from one page to the next.
 */
#include "engine/model/rich_view.h"

#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "platform/rich_text_layout.h"
#include "platform/rich_text_rtf.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

// A report unit is a pixel of the 96 dpi screen the layout is measured for.
constexpr int kTwipsPerUnit = platform::kTwipsPerInch / 96;
// The largest height the measurement tries, in report units.
constexpr int32_t kLargestProbe = 1000000;

// A function-local static is built on first use, so the hook exists before any installRichEditor
// call, whatever the start-up order of other files.
RichEditorHook& editorHook()
{
    static RichEditorHook hook;
    return hook;
}

// Built on first use, like editorHook.
SelectionHook& selectionHook()
{
    static SelectionHook hook;
    return hook;
}

// The bracketed text starting at `start` (a "["), nested and quote-aware as brackets
// in text objects are; false when it is never closed.
bool bracketAt(const std::u32string& text, size_t start, size_t& end)
{
    // Depth counts "[" and "]" only outside quotes, and the "]" that returns depth to zero closes
    // the bracket. A double quote inside single quotes does not toggle, and the reverse also
    // holds. For example, in "[a['x]']]" the "]" at index 5 is quoted, index 7 brings depth to 1
    // and index 8 to 0, so end is 8.
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    for (size_t i = start; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c == U'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (!inSingle && !inDouble) {
            if (c == U'[') {
                ++depth;
            } else if (c == U']' && --depth == 0) {
                end = i;
                return true;
            }
        }
    }
    // Reached when the text runs out with depth above zero or inside an open quote.
    return false;
}

// A display text's line breaks as paragraph marks.
std::u32string asRichText(const std::string& display)
{
    std::u32string text = platform::richFromGbk(display);
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR directly followed by LF is dropped, so the pair becomes one paragraph mark.
        // "a\r\nb" gives "a", a mark, then "b". A lone CR is kept as it is.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
            continue;
        out += text[i] == U'\n' ? platform::kParagraphMark : text[i];
    }
    return out;
}

} // namespace

platform::RichDocument& sharedRichEditor()
{
    // One document reused by every rich view, so each operation refills it before use.
    static platform::RichDocument editor;
    return editor;
}

RichEditorHook installRichEditor(RichEditorHook hook)
{
    // Swapping returns the previous hook, which lets a caller restore it later. An empty function
    // uninstalls the hook.
    std::swap(editorHook(), hook);
    return hook;
}

SelectionHook installSelectionHook(SelectionHook hook)
{
    std::swap(selectionHook(), hook);
    return hook;
}

void registerRichObject()
{
    // The factory makes a fresh TnqRichView each time the registry creates this class.
    addInRegistry().Register({kRichViewClassName, [] { return std::make_unique<TnqRichView>(); },
                              "NQ_RICHOBJECT", "Rich text", AddInKind::ReportObject});
}

TnqRichObject::TnqRichObject(platform::Component* owner, std::string name)
    : platform::Component(owner, std::move(name))
{
    // Constructing the component calls registration directly.
    registerRichObject();
}

TnqRichView::TnqRichView()
{
    NameStem = "Rich";
    ObjectType = otAddIn;
    ClassName = kRichViewClassName;
}

void TnqRichView::SetProperty(std::string_view name, const Variant& value)
{
    // The base class handles every property first; TEXTONLY is compared upper-cased, so any
    // spelling also sets the flag bit.
    TnqStretcheable::SetProperty(name, value);
    if (upperCase(name) == "TEXTONLY")
        setFlag(flTextOnly, value.toBoolean());
}

Variant TnqRichView::GetProperty(std::string_view name)
{
    // The base value is taken first and replaced only for TextOnly.
    Variant result = TnqStretcheable::GetProperty(name);
    if (upperCase(name) == "TEXTONLY")
        result = flagValue(flTextOnly);
    return result;
}

void TnqRichView::RegisterProperties()
{
    TnqStretcheable::RegisterProperties();
    PropertyList.AddProperty("GapX", pkInteger);
    PropertyList.AddProperty("GapY", pkInteger);
    PropertyList.AddProperty("Lines", pkEditor, PropertyEditor::RichText);
    PropertyList.AddProperty("Stretched", pkBoolean);
    PropertyList.AddProperty("TextOnly", pkBoolean);
    PropertyList.AddProperty("DataField", pkEditor, PropertyEditor::DataField);
}

void TnqRichView::LoadFromBlob(const std::optional<std::string>& fieldContent)
{
    // An absent field loads as an empty string.
    RichEdit = platform::loadRichText(fieldContent.value_or(std::string()));
}

void TnqRichView::CopyRich(platform::RichDocument& destination,
                           const platform::RichDocument& source)
{
    // Every copy into the shared editor or into OpenEditor's working document goes through here.
    destination = source;
    destination.clearProtection();
}

void TnqRichView::ExpandRich(platform::RichDocument& editor)
{
    // The text is read again after each replace because replacing changes its length and
    // positions.
    size_t p = editor.text().find(U'[');
    while (p != std::u32string::npos && p < editor.text().size()) {
        size_t end = p;
        // One unclosed "[" stops expansion, so every bracket after it also stays unexpanded.
        if (!bracketAt(editor.text(), p, end))
            return; // never closed: the rest stays as typed
        // The report's expansion of a line holding just this bracket gives its display
        // text under the object's format.
        std::string line =
            platform::richToGbk(std::u32string_view(editor.text()).substr(p, end - p + 1));
        expandBrackets(*this, line);
        const std::u32string value = asRichText(line);
        // The range covers the brackets themselves, from p through end inclusive.
        editor.replace(int(p), int(end + 1), value);
        // The search resumes after the inserted value, so a "[" inside an expanded value is never
        // expanded. "[A] and [B]" with [A] giving "x[y" resumes at 3 and finds "[B]" at 8.
        p = editor.text().find(U'[', p + value.size());
    }
}

int32_t TnqRichView::textWidthTwips() const
{
    // With 15 twips per unit, Width 200 and GapX 4 give (200 - 8) * 15 = 2880. 64-bit arithmetic
    // avoids overflow, a negative result clamps to 0, and kDeviceLimit caps the value.
    return int32_t(
        std::clamp<int64_t>((int64_t(Width) - 2 * int64_t(GapX)) * kTwipsPerUnit, 0, kDeviceLimit));
}

int32_t TnqRichView::MeasureRich()
{
    const platform::RichDocument& editor = sharedRichEditor();
    const int64_t needed =
        platform::richTextEngine().neededHeight(editor, FormatStart, textWidthTwips());
    // The smallest height at which everything from FormatStart fits.
    int32_t lo = 0;
    int32_t hi = kLargestProbe;
    // The engine is asked once; the bisection keeps hi * 15 >= needed and lo * 15 < needed. For
    // needed 1000 twips, 66 * 15 = 990 is too small and 67 * 15 = 1005 fits, so hi is 67. Content
    // beyond kLargestProbe units leaves hi at kLargestProbe.
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (needed <= int64_t(mid) * kTwipsPerUnit)
            hi = mid;
        else
            lo = mid;
    }
    // Empty content, or content of at most 15 twips, ends with hi = 1 and is raised to 8 units.
    // With GapY 2, MeasureRich then returns 12.
    if (hi < 2)
        hi = 8;
    return hi + 2 * GapY;
}

void TnqRichView::RenderRich(bool render)
{
    platform::RichTextEngine& engine = platform::richTextEngine();
    // Layout only: the shared editor is formatted into the current Height less gaps, and only the
    // end of that layout is kept as SliceEnd.
    if (!render) {
        const int32_t height = int32_t(std::clamp<int64_t>(
            (int64_t(Height) - 2 * int64_t(GapY)) * kTwipsPerUnit, 0, kDeviceLimit));
        SliceEnd = engine.layOut(sharedRichEditor(), FormatStart, textWidthTwips(), height).end;
        return;
    }
    // Canvas is only set by Draw, so drawing before any Draw does nothing.
    if (!Canvas)
        return;
    // Laid out at the design size, stretched onto the device.
    const TnqSavedGeometry& design = SavedGeometry;
    // Drawing uses RichEdit and the saved design geometry, not the shared editor, and clamps to at
    // least one twip.
    const int32_t width = int32_t(std::clamp<int64_t>(
        (int64_t(design.Width) - 2 * int64_t(design.GapX)) * kTwipsPerUnit, 1, kDeviceLimit));
    const int32_t height = int32_t(std::clamp<int64_t>(
        (int64_t(design.Height) - 2 * int64_t(design.GapY)) * kTwipsPerUnit, 1, kDeviceLimit));
    const platform::RichLayout layout = engine.layOut(RichEdit, FormatStart, width, height);
    engine.draw(layout, height, *Canvas,
                {DrawRect.Left, DrawRect.Top, DrawRect.Right, DrawRect.Bottom});
}

void TnqRichView::Draw(platform::Canvas& canvas)
{
    // ApplyBandAlign and ScaleForDrawing run before DrawRect is inset by the gaps, and
    // RestoreGeometry runs last, whether or not text was drawn.
    Canvas = &canvas;
    ApplyBandAlign();
    ScaleForDrawing();
    DrawBackground();
    DrawRect.Left += GapX;
    DrawRect.Right -= GapX;
    DrawRect.Top += GapY;
    DrawRect.Bottom -= GapY;
    // Drawing always starts at RichEdit's first character.
    FormatStart = 0;
    // Text is skipped when the gaps leave no area or drawing is suppressed; the frame is still
    // drawn.
    if (DrawRect.width() > 0 && DrawRect.height() > 0 && !engineState().SuppressDrawing)
        RenderRich(true);
    DrawFrame();
    RestoreGeometry();
}

void TnqRichView::prepareContent()
{
    ExpandedText = Memo;
    TnqReport* report = engineState().ActiveReport;
    // The event receives ExpandedText, while the shared editor is filled from RichEdit below.
    if (report && report->OnBeforePrint)
        report->OnBeforePrint(ExpandedText, *this);
    CopyRich(sharedRichEditor(), RichEdit);
    if (!hasFlag(flTextOnly))
        ExpandRich(sharedRichEditor());
}

int32_t TnqRichView::NeededHeight()
{
    // Resetting both values makes a new record start with nothing placed on earlier pages.
    PrintedChars = 0;
    SliceEnd = 0;
    engineState().ActiveView = this;
    ApplyBandAlign();
    // The script runs before the visibility test so it can hide the object; a hidden object
    // measures 0 and skips expansion.
    runScript(*this, Script);
    if (!isVisible())
        return 0;
    prepareContent();
    FormatStart = 0;
    return MeasureRich();
}

int32_t TnqRichView::FirstPartHeight()
{
    // A fixed 8 units, whatever the content.
    return 8;
}

int32_t TnqRichView::RestHeight()
{
    // The content is expanded again because another object may have overwritten the shared editor.
    // Measuring starts at SliceEnd, which covers what the last layout did not place.
    prepareContent();
    FormatStart = SliceEnd;
    return MeasureRich();
}

void TnqRichView::WriteBuilt(ByteWriter& stream)
{
    EngineState& state = engineState();
    state.ActiveView = this;
    ApplyBandAlign();
    // Unlike NeededHeight, the before-print event runs here before the script.
    ExpandedText = Memo;
    if (state.ActiveReport && state.ActiveReport->OnBeforePrint)
        state.ActiveReport->OnBeforePrint(ExpandedText, *this);
    runScript(*this, Script);
    if (!isVisible()) {
        DrawPart = 0;
        return;
    }
    // Tag is saved before expandTag and restored after writing on both paths.
    const std::string tag = Tag;
    expandTag();

    platform::RichDocument& editor = sharedRichEditor();
    CopyRich(editor, RichEdit);
    if (!hasFlag(flTextOnly))
        ExpandRich(editor);
    const int32_t whole = editor.length();
    if (DrawPart == 2) {
        // Only this page's slice: from where the last page stopped to what fits here.
        FormatStart = std::clamp(SliceEnd, 0, whole);
        // Lays out the current Height from FormatStart and sets SliceEnd to the first character
        // that did not fit.
        RenderRich(false);
        SliceEnd = std::clamp(SliceEnd, FormatStart, whole);
        // The slice starts mid-paragraph when the character just before PrintedChars is not a
        // paragraph mark.
        const bool midParagraph =
            PrintedChars > 0 && editor.text()[size_t(PrintedChars - 1)] != platform::kParagraphMark;
        // The slice's last paragraph needs no mark of its own: the text ends there.
        int32_t cut = SliceEnd;
        // With text "ab¶cd¶", whole 6, FormatStart 0 and SliceEnd 3, cut becomes 2 and the
        // document keeps "ab".
        if (cut > FormatStart && editor.text()[size_t(cut - 1)] == platform::kParagraphMark)
            --cut;
        // The tail is removed first, so PrintedChars still indexes the head correctly.
        editor.remove(cut, whole);
        editor.remove(0, PrintedChars);
        if (midParagraph) {
            // The slice continues a paragraph: its first line is no paragraph's first.
            platform::RichParaFormat para = editor.paraFormat(0);
            para.firstIndent = 0;
            para.spaceBefore = 0;
            para.numbering = platform::RichNumbering::None;
            editor.setParaFormat(0, para);
        }
        // The next page tests and removes its head from here.
        PrintedChars = SliceEnd;
    }

    const uint8_t bandAlign = BandAlign;
    applyBuildBandAlign();
    // SaveShared makes SaveToStream write the cut shared document instead of RichEdit. It, Tag and
    // BandAlign are restored whether writing succeeds or throws.
    SaveShared = true;
    try {
        writeBuiltRecord(stream);
    } catch (...) {
        SaveShared = false;
        Tag = tag;
        BandAlign = bandAlign;
        throw;
    }
    SaveShared = false;
    Tag = tag;
    BandAlign = bandAlign;
    // The last slice written (or the whole content): the next record starts afresh.
    if (DrawPart != 2 || PrintedChars >= whole)
        PrintedChars = SliceEnd = 0;
    DrawPart = 0;
}

void TnqRichView::FillContextMenu(TnqContextMenu& menu)
{
    TnqMenuItem item;
    item.Caption = text(TextId::RichTextOnly);
    item.Checkable = true;
    item.Checked = hasFlag(flTextOnly);
    item.OnClick = [this] {
        // The new state is the inverse of this object's flag and is applied to every object, so a
        // mixed selection ends up uniform.
        const bool on = !hasFlag(flTextOnly);
        std::vector<TnqView*> objects;
        if (selectionHook())
            objects = selectionHook()();
        else
            objects.push_back(this);
        // Through the named property: text and rich text objects keep TextOnly in this
        // flag bit, while a band keeps another setting there.
        for (TnqView* object : objects) {
            // Null entries and objects restricted with nqrfDontModify are skipped.
            if (object && !(object->Restrictions & nqrfDontModify))
                object->SetProperty("TextOnly", Variant(on));
        }
    };
    menu.push_back(std::move(item));
}

void TnqRichView::OpenEditor()
{
    if (!editorHook())
        return;
    platform::RichDocument content;
    CopyRich(content, RichEdit);
    // The hook edits a copy, and RichEdit is replaced only when it answers true, so cancelling
    // leaves the content unchanged.
    if (editorHook()(content))
        RichEdit = std::move(content);
}

} // namespace nq
