/*
 * Hooks the designer's secondary windows into designerWindows() through one call, which runs each
 * window's own registering function.
 */
#include "designer/designer_editors.h"

#include "designer/attribute_editor_dialogs.h"
#include "designer/band_editor_dialogs.h"
#include "designer/control_editor_dialogs.h"
#include "designer/designer_windows.h"
#include "designer/dictionary_dialog.h"
#include "designer/expression_builder_dialog.h"
#include "designer/field_list_dialog.h"
#include "designer/option_dialogs.h"
#include "designer/property_window.h"
#include "designer/rich_text_dialog.h"
#include "designer/text_editor_dialog.h"

namespace nq {

// Only the dictionary editor is registered here by window id and open function; each other call
// does its own registration, so a new window takes one more line.
void registerDesignerEditors()
{
    // Each window registers itself here, one line each.
    registerExpressionChoosers();
    registerAttributeEditors();
    registerFieldList();
    registerTextEditor();
    registerBandEditors();
    registerControlEditors();
    registerOptionDialogs();
    designerWindows().RegisterWindow(DesignerWindow::Dictionary, openDictionaryEditor);
    registerRichTextEditor();
    registerPropertyWindow();
}

} // namespace nq
