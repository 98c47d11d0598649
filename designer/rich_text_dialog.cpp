/*
 * Edits a rich text object's content in a modal rich text window, registered both as the object's
 * editor and as the rich text property editor. The content is copied out first and put back only
 * when the window reports an edit, after the change is recorded; true means the object changed,
 * and false covers other objects, contents restricted from editing and a cancelled window.
 */
#include "designer/rich_text_dialog.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/insert_text.h"
#include "designer/restrictions.h"
#include "engine/model/property_list.h"
#include "engine/model/rich_view.h"
#include "engine/output/qt/rich_form.h"

#include <optional>
#include <string>

namespace nq {

bool editRichText(DesignerContext& context)
{
    auto* rich = dynamic_cast<TnqRichView*>(context.Object);
    if (!rich || !mayEditContents(*rich))
        return false;
    platform::RichDocument content;
    TnqRichView::CopyRich(content, rich->RichEdit);
    TnqRichForm window(&context.Form);
    TnqReport& report = context.Document.Report();
    window.expressionBuilder = [&report]() -> std::optional<std::string> {
        // The builder's text made one bracketed expression; the window adds the brackets.
        const std::string bracketed = insertExpression(report);
        // A result under two characters can hold no bracketed expression and gives none; otherwise
        // the first and last characters are dropped, so five characters give the middle three.
        if (bracketed.size() < 2)
            return std::nullopt;
        return bracketed.substr(1, bracketed.size() - 2);
    };
    if (!window.edit(content))
        return false;
    // The change is recorded while the object still holds its old content.
    context.Document.RecordChange({rich});
    rich->RichEdit = std::move(content);
    return true;
}

void registerRichTextEditor()
{
    designerWindows().RegisterObjectEditor(kRichViewClassName, editRichText);
    designerWindows().RegisterPropertyEditor(PropertyEditor::RichText, editRichText);
}

} // namespace nq
