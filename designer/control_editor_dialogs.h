#pragma once
// The designer's windows for dialog controls over Qt Widgets: the text-list editor that a
// memo's "Lines" and a list or combo box's "Items" open from the object viewer, and the
// pictures of the controls on the object toolbar of a dialog page.

#include "engine/core/gbk_text.h"

#include <QDialog>
#include <QIcon>
#include <string>

class QPlainTextEdit;

namespace nq {

struct DesignerContext;

// One line a line; "确认" keeps the lines, "取消" and Esc drop them.
class TnqLinesEditorForm : public QDialog {
public:
    TnqLinesEditorForm(const std::string& caption, const StringList& lines,
                       QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return text_; }
    StringList Lines() const;

private:
    QPlainTextEdit* text_ = nullptr;
};

// The "..." of a "Lines" or "Items" row: true when the control's lines changed.
bool editControlLines(DesignerContext& context);

// The toolbar picture of a dialog control by its bitmap's resource name
// ("NQ_EDITCONTROL"...); a null icon for a name it does not know.
QIcon dialogControlIcon(const std::string& bitmapName);

// After registerTextEditor: the rows' "..." share its editor kind.
void registerControlEditors();

} // namespace nq
