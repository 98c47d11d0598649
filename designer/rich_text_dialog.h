#pragma once
// The rich text object's editor in the designer: the "Rich Edit" window, opened by a
// double click or Enter on the object and by the object viewer's "Lines" row. On
// "保存退出" the edited text goes back into the object as one undo step; "取消" leaves
// the template as it was.

namespace nq {

struct DesignerContext;

// Answers whether the object's text changed (the designer then marks the template
// modified).
bool editRichText(DesignerContext& context);

void registerRichTextEditor();

} // namespace nq
