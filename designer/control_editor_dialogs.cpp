/*
 * Builds the Qt windows for dialog controls' text lists and paints their toolbar icons.
 * TnqLinesEditorForm shows the given lines one per row in an unwrapped plain-text edit, and
 * Lines() splits the edited text back into lines. editControlLines takes the context's object, or
 * else the document's current one. It opens the form with a caption made of the object name and
 * row name, then hands the accepted lines to applyControlLines. dialogControlIcon maps a resource
 * name to a kind and paints a 24×24 picture with small painting helpers. registerControlEditors
 * wraps whatever Text editor hook was registered before, so that only "Lines" and "Items" rows
 * reach the list editor.
 */
#include "designer/control_editor_dialogs.h"

#include "designer/control_editors.h"
#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/property_rows.h"
#include "designer/property_window.h"
#include "engine/core/string_table.h"
#include "engine/model/property_list.h"
#include "engine/model/view.h"
#include "platform/qt/qt_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nq {

TnqLinesEditorForm::TnqLinesEditorForm(const std::string& caption, const StringList& lines,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(platform::toQString(caption));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each line is followed by '\n', so the lines "a" and "b" show as "a\nb\n".
    QString shown;
    for (const std::string& line : lines)
        shown += platform::toQString(line) + '\n';
    text_->setPlainText(shown);
    layout->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(platform::toQString(text(TextId::Ok)), this);
    auto* cancel = new QPushButton(platform::toQString(text(TextId::Cancel)), this);
    // Enter makes a new line in the text, not OK.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setObjectName(QStringLiteral("OK"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 260);
}

StringList TnqLinesEditorForm::Lines() const
{
    // Reads the whole edited text, converts it back from QString and splits it into lines with
    // splitLines.
    return splitLines(platform::fromQString(text_->toPlainText()));
}

bool editControlLines(DesignerContext& context)
{
    // An object named by the context wins over the document's current object; with neither there
    // is nothing to edit.
    TnqView* object = context.Object ? context.Object : context.Document.CurrentObject();
    if (!object)
        return false;
    // Objects other than memo, list or combo controls have no lines, so the call ends here without
    // opening a window.
    const std::optional<StringList> lines = controlLines(*object);
    if (!lines)
        return false;
    // The caption joins object name and row name, e.g. "Memo1.Lines".
    TnqLinesEditorForm form(object->Name + "." + controlLinesName(*object), *lines, &context.Form);
    // Cancel or Esc leaves the control untouched and reports no change.
    if (form.exec() != QDialog::Accepted)
        return false;
    // The result is applyControlLines's, which is also false when the text comes back identical or
    // the object may not be modified.
    return applyControlLines(context.Document, *object, form.Lines());
}

namespace {

// A white field with a sunken edge, as edits and lists show.
void field(QPainter& p, const QRect& r)
{
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// Draws count horizontal strokes step pixels apart from top. Every second stroke ends 3 pixels
// short, so they read as ragged text. With top 16, count 2 and step 3, the strokes fall at y 16
// and 19, and the second ends at right − 3.
void lines(QPainter& p, int left, int right, int top, int count, int step)
{
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(left, top + i * step, right - (i % 2) * 3, top + i * step);
}

// A grey drop-down button filling the given rectangle, with a small black triangle centred on it.
void downArrow(QPainter& p, const QRect& button)
{
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(button);
    const QPoint c = button.center();
    QPainterPath arrow;
    arrow.moveTo(c.x() - 3, c.y() - 1);
    arrow.lineTo(c.x() + 3, c.y() - 1);
    arrow.lineTo(c.x(), c.y() + 2);
    arrow.closeSubpath();
    p.fillPath(arrow, Qt::black);
}

} // namespace

QIcon dialogControlIcon(const std::string& bitmapName)
{
    enum class Kind { Label, Edit, Memo, Button, CheckBox, Radio, ListBox, ComboBox, DateEdit };
    // Exact, case-sensitive match against the nine known resource names.
    static const std::pair<const char*, Kind> names[] = {
        {"NQ_LABELCONTROL", Kind::Label},       {"NQ_EDITCONTROL", Kind::Edit},
        {"NQ_MEMOCONTROL", Kind::Memo},         {"NQ_BUTTONCONTROL", Kind::Button},
        {"NQ_CHECKBOXCONTROL", Kind::CheckBox}, {"NQ_RADIOBUTTONCONTROL", Kind::Radio},
        {"NQ_LISTBOXCONTROL", Kind::ListBox},   {"NQ_COMBOBOXCONTROL", Kind::ComboBox},
        {"NQ_DATEEDITCONTROL", Kind::DateEdit},
    };
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto& n) { return bitmapName == n.first; });
    // An unknown name gives a default-constructed, hence null, QIcon.
    if (found == std::end(names))
        return {};
    QPixmap pixmap(24, 24);
    // Transparent fill, so only the drawn shapes show on the toolbar.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing stays off to keep one-pixel lines sharp at this size; only the radio case turns
    // it on, for its circles.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (found->second) {
    case Kind::Label: {
        QFont font = p.font();
        font.setPixelSize(17);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x20, 0x20, 0x80));
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Kind::Edit:
        field(p, {1, 6, 21, 11});
        p.setPen(Qt::black);
        p.drawLine(5, 9, 5, 14); // the caret
        p.drawLine(4, 9, 6, 9);
        p.drawLine(4, 14, 6, 14);
        break;
    case Kind::Memo:
        field(p, {1, 2, 21, 19});
        lines(p, 4, 18, 6, 4, 4);
        break;
    case Kind::Button:
        // A raised button: a light top and left edge, a dark bottom and right edge, and a short
        // black bar for its caption.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD4, 0xD0, 0xC8));
        p.drawRect(1, 6, 21, 12);
        p.setPen(Qt::white);
        p.drawLine(1, 6, 21, 6);
        p.drawLine(1, 6, 1, 17);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawLine(1, 18, 22, 18);
        p.drawLine(22, 6, 22, 18);
        p.setPen(Qt::black);
        p.drawLine(8, 12, 15, 12);
        break;
    case Kind::CheckBox:
        field(p, {4, 4, 15, 15});
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(7, 11, 10, 15);
        p.drawLine(10, 15, 17, 7);
        break;
    case Kind::Radio:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case Kind::ListBox:
        field(p, {1, 2, 21, 19});
        // The dark band marks a selected item, with one text line above it and two below.
        p.fillRect(2, 8, 20, 5, QColor(0x00, 0x00, 0x80));
        lines(p, 4, 18, 5, 1, 0);
        lines(p, 4, 18, 16, 2, 3);
        break;
    case Kind::ComboBox:
        field(p, {1, 6, 21, 11});
        lines(p, 4, 11, 11, 1, 0);
        // A short text line on the left and the drop-down button at the right end of the field.
        downArrow(p, {14, 7, 7, 9});
        break;
    case Kind::DateEdit:
        field(p, {2, 3, 19, 18});
        // A red heading strip over a grid of day dots: x 5, 9, 13 and 17 by y 11, 15 and 19, so 4
        // by 3 dots.
        p.fillRect(3, 4, 18, 4, QColor(0xC0, 0x20, 0x20));
        p.setPen(Qt::black);
        for (int y = 11; y <= 19; y += 4) {
            for (int x = 5; x <= 18; x += 4)
                p.drawPoint(x, y);
        }
        break;
    }
    // The painter is ended before the pixmap is copied into the icon, so all painting has landed
    // on it.
    p.end();
    return QIcon(pixmap);
}

namespace {

// Whether the viewer's "..." was pressed on the control's "Lines" or "Items" row.
bool onLinesRow(DesignerContext& context)
{
    const TnqView* object = context.Object ? context.Object : context.Document.CurrentObject();
    // Of can give null when the form has no object viewer; then no row can be matched.
    TnqInspForm* viewer = TnqInspForm::Of(context.Form);
    const PropertyRow* row = viewer ? viewer->Rows().CurrentRow() : nullptr;
    // Every part must hold: an object, a current row, lines on the object, and a row name equal to
    // the object's lines row name. Anything missing sends the press to the earlier editor.
    return object && row && controlLines(*object) && row->Name == controlLinesName(*object);
}

} // namespace

void registerControlEditors()
{
    // A control's "Lines" and "Items" rows name the text editor, as its "OnClick" does:
    // the row pressed tells the text-list editor from the script editor registered
    // before (registerTextEditor).
    const DesignerWindowHook* registered =
        designerWindows().PropertyEditorHook(PropertyEditor::Text);
    // The hook registered before is copied into the lambda; when there is none, a
    // default-constructed hook stands in.
    DesignerWindowHook script = registered ? *registered : DesignerWindowHook{};
    // Only a hook registered before this call is captured and wrapped; one registered later is
    // not.
    designerWindows().RegisterPropertyEditor(PropertyEditor::Text,
                                             [script](DesignerContext& context) {
                                                 if (onLinesRow(context))
                                                     return editControlLines(context);
                                                 // Every other row goes to the captured editor;
                                                 // without one, the press reports no change.
                                                 return script && script(context);
                                             });
}

} // namespace nq
