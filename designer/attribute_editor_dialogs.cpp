/*
 * Builds the Qt dialogs behind the designer's attribute editors and the functions that open them.
 * Each dialog is filled from a value read out of the template and keeps the user's changes in its
 * widgets or members until the caller reads them back through an accessor. The edit* functions
 * open a dialog modally with exec(). Only when it is accepted do they pass the result to the
 * matching apply function, which changes the document. Colours, expressions, fonts and files come
 * from platform or designer helpers, and registerAttributeEditors ties the edit* functions to the
 * designer's windows, property editors and the picture object's own editor.
 */
#include "designer/attribute_editor_dialogs.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/insert_text.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/memo_view.h"
#include "engine/model/property_list.h"
#include "platform/color.h"
#include "platform/gbk_codec.h"
#include "platform/image_size.h"
#include "platform/picture_check.h"
#include "platform/qt/qt_metafile.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nq {
namespace {

// The captions in this file are written as UTF-8 literals, so every one goes through this
// conversion before it reaches a widget.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString okText()
{
    return platform::toQString(text(TextId::Ok));
}

QString cancelText()
{
    return platform::toQString(text(TextId::Cancel));
}

// "确认" and "取消" under the dialog's controls.
QDialogButtonBox* confirmButtons(QDialog& dialog)
{
    // The box is parented to the dialog, so Qt deletes it with the dialog.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(okText());
    box->button(QDialogButtonBox::Cancel)->setText(cancelText());
    // accepted and rejected end exec() with Accepted or Rejected, which is the value the edit*
    // functions test.
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

QToolButton* expressionButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(u("..."));
    button->setToolTip(u("插入表达式"));
    return button;
}

QColor qtColor(int32_t color)
{
    // The colour is resolved first and only then split into red, green and blue for Qt.
    const platform::Color c = platform::resolveColor(platform::Color(color));
    return QColor(platform::redOf(c), platform::greenOf(c), platform::blueOf(c));
}

// A swatch of the colour on the button; a transparent colour shows none.
void showColor(QPushButton* button, int32_t color)
{
    if (color == clNone) {
        button->setIcon(QIcon());
        return;
    }
    // The swatch is 28 by 12 pixels. The frame is drawn at width-1 and height-1 so that its right
    // and bottom edges fall inside the pixmap.
    QPixmap swatch(28, 12);
    swatch.fill(qtColor(color));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

std::optional<int32_t> askColor(int32_t initial)
{
    // A transparent colour has no value a colour dialog could show, so the dialog opens on white
    // instead.
    const int32_t start = initial == clNone ? clWhite : initial;
    const std::optional<uint32_t> chosen = platform::ui().chooseColor(uint32_t(start));
    // On cancel the caller gets nullopt and keeps the colour it had.
    if (!chosen)
        return std::nullopt;
    return int32_t(*chosen);
}

void reportError(const std::string& message)
{
    platform::ui().messageBox(message, text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
}

} // namespace

// ---- 条件高亮度 ----

TnqHilightForm::TnqHilightForm(TnqReport& report, const HighlightChoice& choice, QWidget* parent)
    : QDialog(parent), report_(report), fontColorValue_(choice.FontColor),
      fillColorValue_(choice.FillColor)
{
    setWindowTitle(u("条件高亮度"));

    auto* conditionGroup = new QGroupBox(u("条件(&C)"), this);
    condition_ = new QLineEdit(platform::toQString(choice.Condition), conditionGroup);
    condition_->setMinimumWidth(260);
    expression_ = expressionButton(conditionGroup);
    auto* conditionRow = new QHBoxLayout(conditionGroup);
    conditionRow->addWidget(condition_, 1);
    conditionRow->addWidget(expression_);

    auto* fontGroup = new QGroupBox(u("字体"), this);
    fontColor_ = new QPushButton(u("颜色(&o)..."), fontGroup);
    bold_ = new QCheckBox(u("粗体(&B)"), fontGroup);
    italic_ = new QCheckBox(u("斜体(&I)"), fontGroup);
    underline_ = new QCheckBox(u("下划线(&U)"), fontGroup);
    bold_->setChecked(choice.Bold);
    italic_->setChecked(choice.Italic);
    underline_->setChecked(choice.Underline);
    auto* fontColumn = new QVBoxLayout(fontGroup);
    fontColumn->addWidget(fontColor_);
    fontColumn->addWidget(bold_);
    fontColumn->addWidget(italic_);
    fontColumn->addWidget(underline_);
    fontColumn->addStretch();

    auto* backgroundGroup = new QGroupBox(u("背景"), this);
    transparent_ = new QRadioButton(u("透明(&T)"), backgroundGroup);
    other_ = new QRadioButton(u("其它(&h)"), backgroundGroup);
    fillColor_ = new QPushButton(u("颜色(&l)..."), backgroundGroup);
    (choice.Transparent() ? transparent_ : other_)->setChecked(true);
    auto* backgroundColumn = new QVBoxLayout(backgroundGroup);
    backgroundColumn->addWidget(transparent_);
    backgroundColumn->addWidget(other_);
    backgroundColumn->addWidget(fillColor_);
    backgroundColumn->addStretch();

    auto* groups = new QHBoxLayout;
    groups->addWidget(fontGroup);
    groups->addWidget(backgroundGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditionGroup);
    layout->addLayout(groups);
    layout->addWidget(confirmButtons(*this));

    connect(expression_, &QToolButton::clicked, this, [this] { editCondition(); });
    connect(fontColor_, &QPushButton::clicked, this, [this] { chooseFontColor(); });
    connect(fillColor_, &QPushButton::clicked, this, [this] { chooseFillColor(); });
    // One connection covers both radio buttons: because they are exclusive, choosing either one
    // toggles transparent_.
    connect(transparent_, &QRadioButton::toggled, this, [this] { backgroundChosen(); });
    // Sets the fill button's enabled state and both swatches to match the initial choice.
    showColors();
}

// Reads the widgets as they stand and pairs them with the two stored colours.
HighlightChoice TnqHilightForm::Choice() const
{
    HighlightChoice choice;
    choice.Condition = platform::fromQString(condition_->text());
    choice.FontColor = fontColorValue_;
    // While "透明" is checked the fill colour is written as clNone, whatever fillColorValue_ still
    // holds.
    choice.FillColor = transparent_->isChecked() ? clNone : fillColorValue_;
    choice.Bold = bold_->isChecked();
    choice.Italic = italic_->isChecked();
    choice.Underline = underline_->isChecked();
    return choice;
}

void TnqHilightForm::editCondition()
{
    // editExpression answers nullopt when nothing is chosen; in that case the condition text stays
    // as typed.
    if (const std::optional<std::string> edited =
            editExpression(report_, platform::fromQString(condition_->text())))
        condition_->setText(platform::toQString(*edited));
}

void TnqHilightForm::chooseFontColor()
{
    // A cancelled colour dialog leaves the value unchanged. The swatches are repainted in either
    // case.
    if (const std::optional<int32_t> chosen = askColor(fontColorValue_))
        fontColorValue_ = *chosen;
    showColors();
}

void TnqHilightForm::chooseFillColor()
{
    if (const std::optional<int32_t> chosen = askColor(fillColorValue_))
        fillColorValue_ = *chosen;
    showColors();
}

void TnqHilightForm::backgroundChosen()
{
    // Switching to transparent drops the stored fill colour. If "其它" is chosen again afterwards,
    // the button shows no swatch until a colour is picked, and that pick starts from white.
    if (transparent_->isChecked())
        fillColorValue_ = clNone;
    showColors();
}

void TnqHilightForm::showColors()
{
    // The fill swatch is shown only while "其它" is checked; otherwise clNone is passed, which
    // clears the icon.
    fillColor_->setEnabled(other_->isChecked());
    showColor(fontColor_, fontColorValue_);
    showColor(fillColor_, other_->isChecked() ? fillColorValue_ : clNone);
}

// ---- 对象tag ----

TnqAttrEditorForm::TnqAttrEditorForm(TnqReport& report, const std::string& tag, QWidget* parent)
    : QDialog(parent), report_(report)
{
    setWindowTitle(u("对象tag"));
    field_ = new QLineEdit(platform::toQString(tag), this);
    field_->setMinimumWidth(300);
    expression_ = expressionButton(this);
    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1);
    row->addWidget(expression_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(confirmButtons(*this));
    connect(expression_, &QToolButton::clicked, this, [this] { insertExpressionAtCaret(); });
}

std::string TnqAttrEditorForm::Tag() const
{
    return platform::fromQString(field_->text());
}

void TnqAttrEditorForm::insertExpressionAtCaret()
{
    // An empty answer means no expression was chosen. Otherwise QLineEdit::insert puts the text at
    // the caret, replacing any selection.
    const std::string expression = insertExpression(report_);
    if (!expression.empty())
        field_->insert(platform::toQString(expression));
    // Focus returns to the field so that typing continues where the expression was inserted.
    field_->setFocus();
}

// ---- 对象限定 ----

TnqRestrictionsForm::TnqRestrictionsForm(uint16_t restrictions, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u("对象限定"));
    auto* layout = new QVBoxLayout(this);
    // One check box per kRestrictionBoxes entry, in table order, so that Box(i) and the table
    // share the same index.
    for (size_t i = 0; i < kRestrictionBoxes.size(); ++i) {
        boxes_[i] = new QCheckBox(u(kRestrictionBoxes[i].Caption), this);
        boxes_[i]->setChecked((restrictions & kRestrictionBoxes[i].Bit) != 0);
        layout->addWidget(boxes_[i]);
    }
    layout->addSpacing(6);
    layout->addWidget(confirmButtons(*this));
}

uint16_t TnqRestrictionsForm::Restrictions() const
{
    // The result is built from the check boxes alone. A bit of the incoming restrictions that has
    // no entry in the table is therefore not carried over.
    uint16_t bits = 0;
    for (size_t i = 0; i < kRestrictionBoxes.size(); ++i) {
        if (boxes_[i]->isChecked())
            bits |= kRestrictionBoxes[i].Bit;
    }
    return bits;
}

// ---- 图片 ----

PicturePreviewArea::PicturePreviewArea(QWidget* parent) : QWidget(parent)
{
    // The size is fixed, so picturePreviewTarget always works against a 320 by 240 area.
    setFixedSize(320, 240);
}

void PicturePreviewArea::SetPicture(const TnqPicture* picture)
{
    // The picture is held by pointer and not owned; it must outlive this widget or be replaced
    // before it goes.
    picture_ = picture;
    update();
}

void PicturePreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const TnqPicture empty;
    // With no picture set, an empty one is used instead, and it gets the "[无]" text.
    const TnqPicture& picture = picture_ ? *picture_ : empty;
    const std::optional<platform::Rect> target = picturePreviewTarget({width(), height()}, picture);
    if (!target) {
        painter.setPen(palette().color(QPalette::Text));
        const QString none = u("[无]");
        const QFontMetrics metrics = painter.fontMetrics();
        // The text is centred horizontally. Its baseline is placed at kEmptyPictureTextTop plus
        // the font's ascent, so the top of the text sits at that offset.
        painter.drawText((width() - metrics.horizontalAdvance(none)) / 2,
                         kEmptyPictureTextTop + metrics.ascent(), none);
        return;
    }
    // Only bytes that pass the checks reach a decoder, whatever the template held.
    if (platform::pictureRefusal(picture.Data))
        return;
    const QRect area(target->left, target->top, target->width(), target->height());
    const std::string_view bytes = picture.Data;
    // Metafiles are played into the target rectangle. Other data goes to QImage::fromData, which
    // works out the format from the bytes.
    if (platform::isEnhancedMetafile(bytes) || platform::isWindowsMetafile(bytes)) {
        platform::playMetafile(painter, area, bytes);
        return;
    }
    const QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    // Data that QImage cannot decode is skipped, leaving the background.
    if (!image.isNull())
        painter.drawImage(area, image);
}

std::string pictureFileFilter()
{
    // The filter is pipe-separated pairs of caption and pattern list. The captions are converted
    // to GBK, the encoding loadEditorPicture expects of the chosen path.
    return platform::utf8ToGbk("图片文件") +
           " (*.bmp *.ico *.wmf *.emf *.jpg *.jpeg *.png)|"
           "*.bmp;*.ico;*.wmf;*.emf;*.jpg;*.jpeg;*.png|" +
           platform::utf8ToGbk("所有文件") + "|*.*";
}

TnqGEditorForm::TnqGEditorForm(TnqPicture picture, QWidget* parent)
    : QDialog(parent), picture_(std::move(picture))
{
    setWindowTitle(u("图片"));
    preview_ = new PicturePreviewArea(this);
    // The preview points at the member picture_. show() later assigns a new value to that same
    // member, so the pointer stays valid for the dialog's life.
    preview_->SetPicture(&picture_);
    load_ = new QPushButton(u("装入(&L)..."), this);
    clear_ = new QPushButton(u("清除(&C)"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(load_);
    buttons->addWidget(clear_);
    buttons->addStretch();
    QDialogButtonBox* confirm = confirmButtons(*this);
    // The confirm buttons are stacked vertically below Load and Clear, to the right of the
    // preview.
    confirm->setOrientation(Qt::Vertical);
    buttons->addWidget(confirm);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(preview_);
    layout->addLayout(buttons);

    connect(load_, &QPushButton::clicked, this, [this] { Load(); });
    connect(clear_, &QPushButton::clicked, this, [this] { Clear(); });
}

void TnqGEditorForm::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must match exactly. For example, Ctrl+Shift+V is not treated as paste and goes
    // on to QDialog.
    const bool paste =
        (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier);
    if (!paste) {
        // All other keys, such as Enter and Escape, keep QDialog's handling.
        QDialog::keyPressEvent(event);
        return;
    }
    Paste();
    event->accept();
}

void TnqGEditorForm::show(TnqPicture picture)
{
    // Replaces the picture that Picture() will return and repaints the preview; nothing reaches
    // the template before the dialog is confirmed.
    picture_ = std::move(picture);
    preview_->update();
}

void TnqGEditorForm::Load()
{
    platform::FileDialogRequest request;
    request.filter = pictureFileFilter();
    const std::optional<std::string> path = platform::ui().openFileName(request);
    // A cancelled file dialog changes nothing.
    if (!path)
        return;
    try {
        // If loadEditorPicture throws, show() is never reached, so the earlier picture stays in
        // place after the error message.
        show(loadEditorPicture(*path));
    } catch (const Error& e) {
        reportError(e.what());
    }
}

void TnqGEditorForm::Clear()
{
    // An empty picture makes the preview show "[无]". If the dialog is confirmed, that empty
    // picture is what applyPicture receives.
    show({});
}

void TnqGEditorForm::Paste()
{
    const QImage image = QApplication::clipboard()->image();
    // The clipboard holds no image, so nothing happens.
    if (image.isNull())
        return;
    // The clipboard image is re-encoded as PNG, because the picture keeps encoded bytes and the
    // preview decodes them again.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    try {
        // pastedPicture tags the bytes as a bitmap and runs the same checks a loaded file goes
        // through; a refusal is reported and the old picture stays.
        show(pastedPicture(std::string(encoded.constData(), size_t(encoded.size()))));
    } catch (const Error& e) {
        reportError(e.what());
    }
}

// ---- 变量格式 ----

TnqFmtForm::TnqFmtForm(int32_t formatCode, const std::string& formatString, QWidget* parent)
    : QDialog(parent), choice_(formatCode, formatString)
{
    setWindowTitle(u("变量格式"));
    categories_ = new QListWidget(this);
    for (const char* name : DisplayFormatChoice::CategoryNames())
        categories_->addItem(u(name));
    kinds_ = new QListWidget(this);
    categories_->setFixedWidth(110);
    categories_->setFixedHeight(120);
    kinds_->setFixedHeight(120);
    kinds_->setMinimumWidth(170);

    decimals_ = new QLineEdit(u("0"), this);
    // The validator limits typing to 0–255, the range one byte of the format word can hold.
    decimals_->setValidator(new QIntValidator(0, 255, decimals_));
    decimalsLabel_ = new QLabel(u("小数位(&D)"), this);
    decimalsLabel_->setBuddy(decimals_);
    separator_ = new QLineEdit(this);
    // One character at most, but the character may still convert to more than one byte; FormatCode
    // then uses a comma.
    separator_->setMaxLength(1);
    decimals_->setMaximumWidth(60);
    separator_->setMaximumWidth(60);
    separatorLabel_ = new QLabel(u("小数位分隔符(&s)"), this);
    separatorLabel_->setBuddy(separator_);
    pattern_ = new QLineEdit(this);
    patternLabel_ = new QLabel(u("自定义格式(&f)"), this);
    patternLabel_->setBuddy(pattern_);

    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(kinds_, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(decimalsLabel_, 0, 0);
    fields->addWidget(decimals_, 0, 1);
    fields->addWidget(separatorLabel_, 1, 0);
    fields->addWidget(separator_, 1, 1);
    fields->addWidget(patternLabel_, 2, 0);
    fields->addWidget(pattern_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(fields);
    layout->addWidget(confirmButtons(*this));

    connect(categories_, &QListWidget::currentRowChanged, this, [this](int row) {
        // showChoice itself changes the current rows and clears the kinds list, which emits these
        // signals. Without this guard, a category signal would call ChooseCategory again, reset
        // the kind to 0 and recurse into showChoice.
        if (showing_)
            return;
        choice_.ChooseCategory(row);
        showChoice();
    });
    connect(kinds_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_)
            return;
        choice_.ChooseKind(row);
        showChoice();
    });
    showChoice();
}

void TnqFmtForm::showChoice()
{
    // Rebuilds every widget from choice_. The kinds list is refilled each time because its entries
    // depend on the category.
    showing_ = true;
    categories_->setCurrentRow(choice_.Category());
    kinds_->clear();
    for (const char* sample : DisplayFormatChoice::KindSamples(choice_.Category()))
        kinds_->addItem(u(sample));
    kinds_->setCurrentRow(choice_.Kind());
    const bool number = choice_.NumberFieldsEnabled();
    // The decimals and separator widgets are enabled together, along with their labels, because
    // current() reads a field only while it is enabled.
    for (QWidget* w : {static_cast<QWidget*>(decimalsLabel_), static_cast<QWidget*>(decimals_),
                       static_cast<QWidget*>(separatorLabel_), static_cast<QWidget*>(separator_)})
        w->setEnabled(number);
    decimals_->setText(platform::toQString(choice_.Decimals));
    separator_->setText(platform::toQString(choice_.Separator));
    patternLabel_->setEnabled(choice_.PatternEnabled());
    pattern_->setEnabled(choice_.PatternEnabled());
    pattern_->setText(platform::toQString(choice_.Pattern));
    showing_ = false;
}

DisplayFormatChoice TnqFmtForm::current() const
{
    DisplayFormatChoice choice = choice_;
    // A disabled field counts as empty. An empty Decimals packs as 0, and an empty Separator packs
    // as a comma.
    choice.Decimals = decimals_->isEnabled() ? platform::fromQString(decimals_->text()) : "";
    choice.Separator = separator_->isEnabled() ? platform::fromQString(separator_->text()) : "";
    choice.Pattern = pattern_->isEnabled() ? platform::fromQString(pattern_->text()) : "";
    return choice;
}

int32_t TnqFmtForm::FormatCode() const
{
    // Both accessors rebuild the choice from the fields, so they reflect what is typed at the
    // moment they are called.
    return current().FormatCode();
}

std::string TnqFmtForm::FormatString() const
{
    return current().FormatString();
}

// ---- Font ----

namespace {

std::optional<TnqFont> askPlatformFont(const TnqFont& initial)
{
    QFont font(platform::toQString(initial.Name));
    // A size of zero or less opens the dialog at 10 points.
    font.setPointSize(initial.Size > 0 ? initial.Size : 10);
    font.setBold((initial.Style & fsBold) != 0);
    font.setItalic((initial.Style & fsItalic) != 0);
    font.setUnderline((initial.Style & fsUnderline) != 0);
    font.setStrikeOut((initial.Style & fsStrikeOut) != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow());
    if (!ok)
        return std::nullopt;
    TnqFont result = initial; // colour and character set are not the dialog's
    result.Name = platform::fromQString(chosen.family());
    // pointSize() is -1 for a font sized in pixels. In that case the template's own size is kept.
    result.Size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.Size;
    // Only the four flags the dialog offers are rebuilt; any other bits of the old style are not
    // carried over.
    result.Style =
        int16_t((chosen.italic() ? fsItalic : 0) | (chosen.bold() ? fsBold : 0) |
                (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
    return result;
}

} // namespace

FontChooser& fontChooser()
{
    // A function-local static that holds askPlatformFont until something assigns another chooser
    // through the returned reference.
    static FontChooser chooser = askPlatformFont;
    return chooser;
}

// ---- Opening them from the designer ----

bool editHighlight(DesignerContext& context)
{
    // The dialog is filled from the last text object in the selection, but applyHighlight writes
    // to every modifiable text object selected.
    const TnqMemoView* source = highlightSource(context.Document);
    if (!source)
        return false;
    TnqHilightForm form(context.Document.Report(), highlightChoice(*source), &context.Form);
    // Cancelling the dialog leaves the template untouched and answers false.
    if (form.exec() != QDialog::Accepted)
        return false;
    return applyHighlight(context.Document, form.Choice());
}

bool editTag(DesignerContext& context)
{
    TnqView* object = editedObject(context.Document, context.Object);
    // The contents check runs before the dialog opens, so no window appears for an object whose
    // contents are locked.
    if (!object || !mayEditAttribute(*object))
        return false;
    TnqAttrEditorForm form(context.Document.Report(), object->Tag, &context.Form);
    if (form.exec() != QDialog::Accepted)
        return false;
    return applyTag(context.Document, *object, form.Tag());
}

bool editRestrictions(DesignerContext& context)
{
    TnqView* object = editedObject(context.Document, context.Object);
    // Unlike the tag and picture editors, this one does not check mayEditAttribute, so the dialog
    // opens even when the object's contents are locked.
    if (!object)
        return false;
    TnqRestrictionsForm form(object->Restrictions, &context.Form);
    if (form.exec() != QDialog::Accepted)
        return false;
    return applyRestrictions(context.Document, object, form.Restrictions());
}

bool editPicture(DesignerContext& context)
{
    // A missing object or one that is not a picture object makes dynamic_cast yield null, and the
    // editor answers false.
    auto* object = dynamic_cast<TnqPictureView*>(editedObject(context.Document, context.Object));
    if (!object || !mayEditAttribute(*object))
        return false;
    TnqGEditorForm form(object->Picture, &context.Form);
    if (form.exec() != QDialog::Accepted)
        return false;
    return applyPicture(context.Document, *object, form.Picture());
}

bool editDisplayFormat(DesignerContext& context)
{
    // The dialog starts from the edited object's format, while applyDisplayFormat writes the
    // result to the modifiable text objects of the selection.
    const TnqView* source = editedObject(context.Document, context.Object);
    if (!source)
        return false;
    TnqFmtForm form(source->FormatCode, source->FormatString, &context.Form);
    if (form.exec() != QDialog::Accepted)
        return false;
    return applyDisplayFormat(context.Document, form.FormatCode(), form.FormatString());
}

bool editFont(DesignerContext& context)
{
    const std::optional<TnqFont> initial = fontSource(context.Document, context.Object);
    // The chooser is checked because a replaced std::function may be empty.
    if (!initial || !fontChooser())
        return false;
    const std::optional<TnqFont> chosen = fontChooser()(*initial);
    // A cancelled chooser gives nullopt, which answers false without touching the document.
    return chosen && applyFont(context.Document, *chosen);
}

void registerAttributeEditors()
{
    DesignerWindows& windows = designerWindows();
    windows.RegisterWindow(DesignerWindow::Highlight, editHighlight);
    // editHighlight is registered twice: once as the highlight window, and once as the viewer's
    // Highlight property editor.
    windows.RegisterPropertyEditor(PropertyEditor::Highlight, editHighlight);
    windows.RegisterPropertyEditor(PropertyEditor::Tag, editTag);
    windows.RegisterPropertyEditor(PropertyEditor::Restrictions, editRestrictions);
    windows.RegisterPropertyEditor(PropertyEditor::Picture, editPicture);
    windows.RegisterPropertyEditor(PropertyEditor::DisplayFormat, editDisplayFormat);
    windows.RegisterPropertyEditor(PropertyEditor::Font, editFont);
    // Picture objects are matched here by their class name, so that opening one as an object
    // starts the picture editor.
    windows.RegisterObjectEditor("TnqPictureView", editPicture);
}

} // namespace nq
