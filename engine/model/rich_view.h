#pragma once
// The rich text object: formatted text (fonts, colours, paragraphs, bullets) kept in
// the rich text format. Like a text object it replaces bracketed expressions by values
// while a report builds, takes its content from a binary field, grows with its content
// and continues on the next page; each page's slice is stored with the page as rich
// text of its own, so a prepared page draws without data.
//
// The text is laid out by the platform's rich text engine (platform/rich_text_layout.h)
// in twips, one report unit being 15 twips (a pixel of a 96 dpi screen), and drawn by
// stretching that layout onto the object's rectangle: measuring, cutting and drawing
// agree on every device. Registered as an add-in object by registerRichObject().

#include "engine/model/view.h"
#include "platform/components.h"
#include "platform/rich_text.h"

#include <functional>
#include <vector>

namespace nq {

inline constexpr char kRichViewClassName[] = "TnqRichView";

class TnqRichView : public TnqStretcheable {
public:
    TnqRichView();

    int32_t PrintedChars = 0; // characters of the expanded content placed on earlier pages
    int32_t SliceEnd = 0;     // first character that did not fit in the last formatting
    int32_t FormatStart = 0;  // where the next formatting starts
    bool SaveShared = false;  // saving takes the shared editor's content
    platform::RichDocument RichEdit;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
    void LoadFromBlob(const std::optional<std::string>& fieldContent) override;
    void Draw(platform::Canvas& canvas) override;
    void WriteBuilt(ByteWriter& stream) override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    void FillContextMenu(TnqContextMenu& menu) override;
    void OpenEditor() override;
    int32_t NeededHeight() override;
    int32_t FirstPartHeight() override;
    int32_t RestHeight() override;

    // Copies the whole content, dropping the protection of its characters.
    static void CopyRich(platform::RichDocument& destination, const platform::RichDocument& source);
    // Replaces every bracketed expression by its display text, which takes the format of
    // its "[" character.
    void ExpandRich(platform::RichDocument& editor);
    // The height in report units the content from FormatStart needs at the object's
    // width, gaps included.
    int32_t MeasureRich();
    // Formats the shared editor from FormatStart into the object's height less its gaps
    // and sets SliceEnd (render off), or draws the object's own content from FormatStart
    // into DrawRect (render on).
    void RenderRich(bool render);

    // The width of the text in twips: the object's width less its gaps.
    int32_t textWidthTwips() const;

private:
    // ExpandedText from Memo and the report's before-print event, then the content
    // copied into the shared editor and expanded there unless TextOnly.
    void prepareContent();
};

// The editor in which contents are expanded, measured and cut: scratch space valid
// only during one operation of a rich text object.
platform::RichDocument& sharedRichEditor();

// What opens the rich text editor window for OpenEditor: it edits the document and
// answers true for OK. The application installs it; without one OpenEditor does nothing.
using RichEditorHook = std::function<bool(platform::RichDocument& content)>;
RichEditorHook installRichEditor(RichEditorHook hook);
// The designer's selected objects, which the TextOnly menu entry toggles together; without
// it the entry toggles the object it belongs to.
using SelectionHook = std::function<std::vector<TnqView*>()>;
SelectionHook installSelectionHook(SelectionHook hook);

// Registers TnqRichView with the add-in registry (the module does it at start-up).
void registerRichObject();

// The component a form carries to make rich text objects available: a name and a tag.
class TnqRichObject : public platform::Component {
public:
    explicit TnqRichObject(platform::Component* owner = nullptr, std::string name = {});

    std::string Tag;
};

} // namespace nq
