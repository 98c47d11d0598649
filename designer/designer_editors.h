#pragma once
// Registers the designer's secondary windows (viewer, text and script editor, band
// editors, choosers, field list, dictionary, option dialogs, attribute editors) with
// designerWindows(). The applications that open the designer call it once at start.

namespace nq {

void registerDesignerEditors();

} // namespace nq
