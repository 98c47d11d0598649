/*
 * Reads and replaces the string list behind a dialog control's "Lines" or "Items" row. linesOf
 * picks a memo's Lines or a list control's Items by dynamic type, and the non-const overload
 * reuses the const one. applyControlLines records undo before writing, then re-applies the list's
 * chosen item and notifies the document.
 */
#include "designer/control_editors.h"

#include "designer/designer_document.h"
#include "designer/restrictions.h"
#include "engine/model/controls/dialog_controls.h"

#include <utility>

namespace nq {
namespace {

const StringList* linesOf(const TnqView& object)
{
    if (const auto* memo = dynamic_cast<const TnqMemoControl*>(&object))
        return &memo->Lines;
    if (const auto* list = dynamic_cast<const TnqListControl*>(&object))
        return &list->Items;
    return nullptr;
}

StringList* linesOf(TnqView& object)
{
    return const_cast<StringList*>(linesOf(std::as_const(object)));
}

} // namespace

std::optional<StringList> controlLines(const TnqView& object)
{
    if (const StringList* lines = linesOf(object))
        return *lines;
    return std::nullopt;
}

std::string controlLinesName(const TnqView& object)
{
    // Any object that is not a memo is named "Items", even one without lines.
    return dynamic_cast<const TnqMemoControl*>(&object) ? "Lines" : "Items";
}

bool applyControlLines(DesignerDocument& doc, TnqView& object, const StringList& lines)
{
    StringList* target = linesOf(object);
    if (!target || !mayModify(object) || *target == lines)
        return false;
    doc.RecordChange({&object});
    *target = lines;
    if (auto* list = dynamic_cast<TnqListControl*>(&object))
        list->SetItemIndex(list->ItemIndex);
    doc.NotifyObjectsChanged();
    return true;
}

} // namespace nq
