/*
 * Edits one rich document through the platform::RichTextEditor that the form owns. RichEditArea
 * lays the document out across its width in twips, at 15 twips per pixel, and paints the
 * selection, the text and the caret; it turns keys and mouse actions into editor calls. RichRuler
 * draws the editor's indent markers and drags them, measuring against the same area. Each change
 * reaches the form through onChange, and the form then repaints and calls showState to refresh the
 * toolbar. edit() loads a document, runs the modal loop, copies the result back on acceptance and
 * then empties the editor.
 */
#include "engine/output/qt/rich_form.h"

#include "engine/core/string_table.h"
#include "engine/model/rich_view.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

namespace nq {
namespace {

using platform::RichTextEditor;
using platform::RulerMarker;

// Built from toUcs4, so a character that Qt stores as a surrogate pair becomes one char32_t.
std::u32string toU32(const QString& s)
{
    std::u32string out;
    for (char32_t c : s.toUcs4())
        out += c;
    return out;
}

// Ruler markers are found within this many pixels of the mouse.
constexpr int kGrip = 5;
// A fixed pixel height: the indent triangles are 6 pixels tall, one set hanging from the top edge
// and the other standing on the bottom edge.
constexpr int kRulerHeight = 22;

} // namespace

// ---- editing area ----

RichEditArea::RichEditArea(RichTextEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    // Takes focus on a click or on Tab, so keyPressEvent receives the typing; the caret is drawn
    // only while the area has focus.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMinimumSize(200, 120);
    setCursor(Qt::IBeamCursor);
}

int RichEditArea::textWidth() const
{
    // The pixel width less the margin on both sides, in twips. For example, a width of 640 gives
    // (640 - 8) * 15 = 9480. The floor of 1 keeps a very narrow widget from passing a zero or
    // negative width to the layout.
    return std::max(1, (width() - 2 * kMargin) * kTwipsPerPixel);
}

platform::RichLayout RichEditArea::layout() const
{
    // Laid out again on every call, from paint, key and mouse events alike, so the layout always
    // matches the current document and width; nothing is cached.
    return platform::richTextEngine().layOut(editor_.document(), 0, textWidth(), -1);
}

void RichEditArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const platform::RichLayout shown = layout();
    // Layout values are in twips; multiplying by this scale gives pixels.
    const double scale = 1.0 / kTwipsPerPixel;
    // The selection under the text.
    if (editor_.hasSelection()) {
        const int from = editor_.selectionStart();
        const int to = editor_.selectionEnd();
        // The selection [from, to) is clipped to each line's [start, end); lines it does not reach
        // are skipped.
        for (const platform::RichLine& line : shown.lines) {
            const int a = std::max(from, line.start);
            const int b = std::min(to, line.end);
            if (a >= b || line.offsets.empty())
                continue;
            // Reads the x offset of a position within the line, clamped to the last entry. For
            // example, with start 10, five offsets and pos 20, the index is min(10, 4) = 4.
            const auto at = [&](int pos) {
                return line
                    .offsets[size_t(std::min(pos - line.start, int(line.offsets.size()) - 1))];
            };
            // Drawn at least 2 pixels wide, so a selection whose two ends share one offset still
            // shows.
            painter.fillRect(QRectF(kMargin + at(a) * scale, kMargin + line.top * scale,
                                    std::max(2.0, (at(b) - at(a)) * scale), line.height * scale),
                             QColor(180, 210, 255));
        }
    }
    {
        // The canvas lives only in this block; the caret below is drawn with the painter alone.
        platform::QtCanvas canvas(painter);
        // The clip box rounds the height up to whole pixels: 100 twips gives (100 + 14) / 15 = 7
        // pixels.
        const int height = std::max(shown.height, 1);
        platform::richTextEngine().draw(shown, height, canvas,
                                        {kMargin, kMargin, kMargin + textWidth() / kTwipsPerPixel,
                                         kMargin + (height + kTwipsPerPixel - 1) / kTwipsPerPixel});
    }
    if (hasFocus()) {
        const platform::RichCaret caret = platform::richCaretAt(shown, editor_.caret());
        // When the layout gives the caret no height, the caret is one em of the typing format
        // tall.
        const int h = caret.height > 0 ? caret.height : platform::richEm(editor_.typingFormat());
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(kMargin + caret.x * scale, kMargin + caret.top * scale),
                         QPointF(kMargin + caret.x * scale, kMargin + (caret.top + h) * scale));
    }
}

// Turns widget pixels into twips measured from the text origin, which is where the layout measures
// from.
int RichEditArea::charAt(const QPoint& point) const
{
    return platform::richCharAt(layout(), (point.x() - kMargin) * kTwipsPerPixel,
                                (point.y() - kMargin) * kTwipsPerPixel);
}

void RichEditArea::changed()
{
    update();
    if (onChange)
        onChange();
}

void RichEditArea::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // The layout and the caret are taken before the key is applied. Up and Down look one twip
    // above the caret's line or one twip below its bottom, at the caret's x.
    const platform::RichLayout shown = layout();
    const platform::RichCaret caret = platform::richCaretAt(shown, editor_.caret());
    switch (event->key()) {
    case Qt::Key_Left:
        // Shift extends the selection instead of moving the whole caret.
        editor_.setCaret(editor_.caret() - 1, shift);
        break;
    case Qt::Key_Right:
        editor_.setCaret(editor_.caret() + 1, shift);
        break;
    case Qt::Key_Up:
        editor_.setCaret(platform::richCharAt(shown, caret.x, caret.top - 1), shift);
        break;
    case Qt::Key_Down:
        editor_.setCaret(platform::richCharAt(shown, caret.x, caret.top + caret.height + 1), shift);
        break;
    case Qt::Key_Home:
        // The far x values land on the first or last character of the caret's line; with Control
        // the caret goes to the start or the end of the document instead.
        editor_.setCaret(control ? 0 : platform::richCharAt(shown, -1000000, caret.top + 1), shift);
        break;
    case Qt::Key_End:
        editor_.setCaret(control ? editor_.document().length()
                                 : platform::richCharAt(shown, 100000000, caret.top + 1),
                         shift);
        break;
    case Qt::Key_Backspace:
        editor_.backspace();
        break;
    case Qt::Key_Delete:
        editor_.deleteForward();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter breaks the line inside the paragraph; Enter alone starts a new paragraph.
        if (shift)
            editor_.typeText(std::u32string(1, platform::kLineBreak));
        else
            editor_.newParagraph();
        break;
    case Qt::Key_Tab:
        editor_.typeText(U"\t");
        break;
    default:
        // Control shortcuts come first. Printable text without Control is typed. Any other key
        // goes to QWidget and returns early, skipping changed(), so it causes no repaint and no
        // onChange.
        if (control && event->key() == Qt::Key_A) {
            editor_.selectAll();
        } else if (control && event->key() == Qt::Key_Z) {
            editor_.undo();
        } else if (control && event->key() == Qt::Key_B) {
            editor_.toggleStyle(platform::fsBold);
        } else if (control && event->key() == Qt::Key_I) {
            editor_.toggleStyle(platform::fsItalic);
        } else if (control && event->key() == Qt::Key_U) {
            editor_.toggleStyle(platform::fsUnderline);
        } else if (!control && !event->text().isEmpty() && event->text()[0].isPrint()) {
            editor_.typeText(toU32(event->text()));
        } else {
            QWidget::keyPressEvent(event);
            return;
        }
    }
    changed();
}

void RichEditArea::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // A Shift-click extends the selection to the clicked character.
    editor_.setCaret(charAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    changed();
}

void RichEditArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dragging with the left button always extends the selection.
    editor_.setCaret(charAt(event->position().toPoint()), true);
    changed();
}

void RichEditArea::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so the caret appears as soon as focus arrives.
    update();
}

// ---- ruler ----

RichRuler::RichRuler(RichTextEditor& editor, RichEditArea& area, QWidget* parent)
    : QWidget(parent), editor_(editor), area_(area)
{
    setFixedHeight(kRulerHeight);
}

int RichRuler::markerX(RulerMarker marker) const
{
    // area_.x() lines the ruler up with the area's text, since both sit in the form's layout; the
    // marker's twips are then converted to pixels.
    return area_.x() + RichEditArea::kMargin +
           editor_.markerPosition(marker, area_.textWidth()) / RichEditArea::kTwipsPerPixel;
}

void RichRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    const int left = area_.x() + RichEditArea::kMargin;
    const int right = left + area_.textWidth() / RichEditArea::kTwipsPerPixel;
    p.fillRect(QRect(left, 3, right - left, height() - 6), Qt::white);
    p.setPen(Qt::gray);
    // A tick every quarter inch, a longer one every inch.
    for (int twips = 0; twips <= area_.textWidth(); twips += 360) {
        const int x = left + twips / RichEditArea::kTwipsPerPixel;
        p.drawLine(x, height() / 2 - (twips % 1440 == 0 ? 4 : 1), x, height() / 2 + 1);
    }
    p.setPen(Qt::black);
    p.setBrush(QColor(200, 200, 200));
    // With down set, the triangle hangs from the top and its tip points 6 pixels lower; otherwise
    // it stands on the bottom and its tip points up.
    auto triangle = [&](int x, bool down) {
        const int y = down ? 2 : height() - 2;
        const int tip = down ? y + 6 : y - 6;
        const QPoint points[] = {{x - 4, y}, {x + 4, y}, {x, tip}};
        p.drawPolygon(points, 3);
    };
    triangle(markerX(RulerMarker::FirstIndent), true);
    triangle(markerX(RulerMarker::LeftIndent), false);
    triangle(markerX(RulerMarker::RightIndent), false);
}

void RichRuler::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The first-line marker hangs from the top, the others stand on the bottom.
    const bool upper = at.y() < height() / 2;
    // The first-line and left indents often stand at the same x, so the half that was clicked
    // decides which is tried first. For example, with height 22 a click at y 5 takes FirstIndent.
    const RulerMarker order[] = {upper ? RulerMarker::FirstIndent : RulerMarker::LeftIndent,
                                 RulerMarker::RightIndent,
                                 upper ? RulerMarker::LeftIndent : RulerMarker::FirstIndent};
    // Cleared first, so a click away from every marker drags nothing.
    dragging_.reset();
    for (RulerMarker m : order) {
        if (std::abs(markerX(m) - at.x()) <= kGrip) {
            dragging_ = m;
            break;
        }
    }
}

void RichRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // The pointer position is sent in twips from the text start, together with the text width; the
    // editor decides the new indent. The area repaints as well because the indents change its
    // layout.
    const int x = event->position().toPoint().x() - area_.x() - RichEditArea::kMargin;
    editor_.dragMarker(*dragging_, x * RichEditArea::kTwipsPerPixel, area_.textWidth());
    update();
    area_.update();
    if (onChange)
        onChange();
}

void RichRuler::mouseReleaseEvent(QMouseEvent* event)
{
    // Applies the release position before the drag ends.
    mouseMoveEvent(event);
    dragging_.reset();
}

// ---- the window ----

TnqRichForm::TnqRichForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(platform::toQString(text(TextId::RichEditCaption)));
    resize(640, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    ruler_ = nullptr;
    // The area is created before the ruler because the ruler holds a reference to it; the ruler is
    // still placed above it in the layout.
    area_ = new RichEditArea(editor_, this);
    ruler_ = new RichRuler(editor_, *area_, this);
    layout->addWidget(ruler_);
    layout->addWidget(area_, 1);

    using platform::fsBold;
    addAction(bar, text(TextId::RichOpen), [this] { openFile(); });
    addAction(bar, text(TextId::RichSave), [this] { saveFile(); });
    addAction(bar, text(TextId::Cancel), [this] { editor_.undo(); });
    bar->addSeparator();
    // Checkable actions have their checked state set from the caret's formatting by showState.
    addAction(
        bar, text(TextId::RichBold), [this] { editor_.toggleStyle(platform::fsBold); }, true);
    addAction(
        bar, text(TextId::RichItalic), [this] { editor_.toggleStyle(platform::fsItalic); }, true);
    addAction(
        bar, text(TextId::RichUnderline), [this] { editor_.toggleStyle(platform::fsUnderline); },
        true);
    bar->addSeparator();
    addAction(
        bar, text(TextId::RichAlignLeft),
        [this] { editor_.setAlignment(platform::RichAlign::Left); }, true);
    addAction(
        bar, text(TextId::RichAlignCenter),
        [this] { editor_.setAlignment(platform::RichAlign::Center); }, true);
    addAction(
        bar, text(TextId::RichAlignRight),
        [this] { editor_.setAlignment(platform::RichAlign::Right); }, true);
    addAction(
        bar, text(TextId::RichBullets), [this] { editor_.toggleBullets(); }, true);
    bar->addSeparator();
    // The dialog opens at half of f.size in points, at least 1. A chosen family keeps the typing
    // format's character set.
    addAction(bar, text(TextId::RichFont), [this] {
        const platform::RichCharFormat f = editor_.typingFormat();
        QFont initial(platform::toQString(f.fontName));
        initial.setPointSize(std::max(1, f.size / 2));
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, this);
        if (!ok)
            return;
        editor_.setFontName(platform::fromQString(chosen.family()), f.charset);
        editor_.setFontSize(chosen.pointSize());
    });
    fontNames_ = new QComboBox(bar);
    // Editable, so a family not in the list can be typed.
    fontNames_->setEditable(true);
    fontNames_->setToolTip(platform::toQString(text(TextId::RichFont)));
    fontNames_->addItems(QFontDatabase::families());
    // As wide as a usual family name, not the longest one installed.
    fontNames_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontNames_->setMinimumContentsLength(14);
    bar->addWidget(fontNames_);
    fontSizes_ = new QComboBox(bar);
    fontSizes_->setToolTip(platform::toQString(text(TextId::RichFontSize)));
    for (int size : RichTextEditor::fontSizes())
        fontSizes_->addItem(QString::number(size));
    bar->addWidget(fontSizes_);
    connect(fontNames_, &QComboBox::textActivated, this, [this](const QString& name) {
        // Ignored while showState is writing the combo boxes, so displaying the state never
        // changes the format.
        if (showing_)
            return;
        // Chinese family names are GBK's; the others need no character set.
        const std::string gbk = platform::fromQString(name);
        // Any byte at 0x80 or above marks a non-ASCII name, which gets character set 134; a name
        // such as "Arial" gets 0. Focus then goes back to the area so typing continues.
        const bool wide = std::any_of(gbk.begin(), gbk.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        editor_.setFontName(gbk, wide ? 134 : 0);
        area_->update();
        showState();
        area_->setFocus();
    });
    connect(fontSizes_, &QComboBox::textActivated, this, [this](const QString& size) {
        if (showing_)
            return;
        editor_.setFontSize(size.toInt());
        area_->update();
        showState();
        area_->setFocus();
    });
    bar->addSeparator();
    addAction(bar, text(TextId::RichInsertExpression), [this] { insertExpression(); });
    addAction(bar, text(TextId::HintHelp), [this] {
        platform::ui().messageBox(text(TextId::RichEditCaption), text(TextId::RichEditCaption),
                                  platform::MessageIcon::Information, platform::MessageButtons::Ok);
    });
    bar->addSeparator();
    addAction(bar, text(TextId::Cancel), [this] { reject(); });
    addAction(bar, text(TextId::RichSaveExit), [this] { accept(); });

    // Caret moves and edits can change the paragraph whose indents the ruler shows, so the ruler
    // is repainted together with the toolbar state.
    area_->onChange = [this] {
        ruler_->update();
        showState();
    };
    ruler_->onChange = [this] { showState(); };
    showState();
    // Wide enough for the whole toolbar: "保存退出" must not hide behind its overflow.
    resize(std::max(width(), bar->sizeHint().width()), height());
}

QAction* TnqRichForm::addAction(QToolBar* bar, const std::string& caption,
                                std::function<void()> run, bool checkable)
{
    // After its own work, each action repaints the area and the ruler and refreshes the toolbar,
    // so the lambdas passed in need not do this themselves.
    QAction* action = bar->addAction(platform::toQString(caption));
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        area_->update();
        ruler_->update();
        showState();
    });
    return action;
}

QAction* TnqRichForm::action(const std::string& caption) const
{
    // Searched by displayed caption on every call, after converting the GBK caption to a QString.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->text() == platform::toQString(caption))
            return a;
    }
    return nullptr;
}

void TnqRichForm::showState()
{
    // The toolbar shows the formatting at the caret.
    showing_ = true;
    const platform::RichToolbarState s = editor_.toolbarState();
    auto check = [&](TextId id, bool on) {
        // A caption that has no action is passed over.
        if (QAction* a = action(text(id)))
            a->setChecked(on);
    };
    check(TextId::RichBold, s.bold);
    check(TextId::RichItalic, s.italic);
    check(TextId::RichUnderline, s.underline);
    check(TextId::RichAlignLeft, s.align == platform::RichAlign::Left);
    check(TextId::RichAlignCenter, s.align == platform::RichAlign::Center);
    check(TextId::RichAlignRight, s.align == platform::RichAlign::Right);
    check(TextId::RichBullets, s.bullets);
    fontNames_->setCurrentText(platform::toQString(s.fontName));
    fontSizes_->setCurrentText(QString::number(s.fontSize));
    showing_ = false;
}

void TnqRichForm::openFile()
{
    platform::FileDialogRequest request;
    request.title = text(TextId::RichOpen);
    request.filter = text(TextId::RichFileFilter) + " (*.rtf)|*.rtf";
    request.defaultExt = "rtf";
    // The dialogs open in the application's directory.
    request.fileName = platform::fromQString(QCoreApplication::applicationDirPath());
    const std::optional<std::string> name = platform::ui().openFileName(request);
    if (!name)
        return;
    // The GBK name is converted to UTF-8 to open the stream. The whole file is read in binary, and
    // the name goes to readFile with the bytes.
    std::ifstream in(platform::gbkToUtf8(*name), std::ios::binary);
    if (!in) {
        platform::ui().messageBox(text(TextId::ErrorCaption) + ": " + *name,
                                  text(TextId::ErrorCaption), platform::MessageIcon::Error,
                                  platform::MessageButtons::Ok);
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    editor_.setDocument(RichTextEditor::readFile(bytes.str(), *name));
}

// Truncates the chosen file and writes fileContent for that name. The stream state is checked
// after the flush, so both a file that could not be opened and a write that failed show the same
// message.
void TnqRichForm::saveFile()
{
    platform::FileDialogRequest request;
    request.title = text(TextId::RichSave);
    request.filter = text(TextId::RichFileFilter) + " (*.rtf)|*.rtf|" +
                     text(TextId::RichAsciiFileFilter) + " (*.txt)|*.txt";
    request.defaultExt = "rtf";
    request.fileName = platform::fromQString(QCoreApplication::applicationDirPath());
    const std::optional<std::string> name = platform::ui().saveFileName(request);
    if (!name)
        return;
    std::ofstream out(platform::gbkToUtf8(*name), std::ios::binary | std::ios::trunc);
    out << RichTextEditor::fileContent(editor_.document(), *name);
    out.flush();
    if (!out)
        platform::ui().messageBox(text(TextId::CannotWriteFile) + " \"" + *name + "\"",
                                  text(TextId::ErrorCaption), platform::MessageIcon::Error,
                                  platform::MessageButtons::Ok);
}

void TnqRichForm::insertExpression()
{
    std::optional<std::string> expression;
    if (expressionBuilder)
        expression = expressionBuilder();
    else
        expression = platform::ui().inputText(text(TextId::RichInsertExpression),
                                              text(TextId::RichInsertExpression), "");
    // A cancelled or empty answer inserts nothing; otherwise "Sum" is typed at the caret as
    // "[Sum]".
    if (!expression || expression->empty())
        return;
    editor_.typeText(platform::richFromGbk("[" + *expression + "]"));
}

bool TnqRichForm::edit(platform::RichDocument& content)
{
    // The editor works on its own document; content changes only after acceptance. The reset
    // afterwards leaves nothing for the next edit.
    editor_.setDocument(content);
    showState();
    area_->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        content = editor_.document();
    // The window keeps nothing between two edits.
    editor_.setDocument(platform::RichDocument());
    return ok;
}

void installRichTextEditorWindow(QWidget* owner)
{
    // The QPointer yields nullptr once the owner is destroyed, and the form then opens without a
    // parent. Each edit builds a new form on the stack.
    QPointer<QWidget> parent(owner);
    installRichEditor([parent](platform::RichDocument& content) {
        TnqRichForm form(parent.data());
        return form.edit(content);
    });
}

} // namespace nq
