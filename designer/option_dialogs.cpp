/*
 * Builds the three modal Qt option dialogs of the designer: page setup, report settings and
 * designer preferences. Each constructor fills its widgets from an entries struct or the
 * DesignerOptions state. Entries, Chosen or Fonts read the widgets back into the same form, and
 * the overridden accept applies them before closing. registerOptionDialogs hands designerWindows
 * one launcher per dialog, and each launcher returns whether the report template was changed.
 */
#include "designer/option_dialogs.h"

#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/page_range.h"
#include "engine/output/qt/print_dialog.h"
#include "engine/printer/printer_model.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nq {
namespace {

// Used for every caption, since the Chinese literals in this file are taken as UTF-8.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Converts back to the std::string form that the engine entries and ParseInteger take, via
// platform::fromQString. It is the counterpart of platform::toQString, which fills the fields.
std::string gbkOf(const QString& text)
{
    return platform::fromQString(text);
}

void showError(const std::string& message)
{
    platform::ui().messageBox(message, text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
}

// "确认" and "取消" under the tabs.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    // The button box is parented to the dialog, which owns it. The OK button is made the default
    // so that Enter accepts. The accepted signal reaches the form's overridden accept, so the
    // apply step runs.
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(u("确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(u("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit* numberField(const char* name, const std::string& value)
{
    // Plain text fields rather than spin boxes: values reach the entries exactly as typed, and bad
    // numbers come back as Error from the apply functions.
    auto* field = new QLineEdit(platform::toQString(value));
    field->setObjectName(name);
    field->setMaximumWidth(80);
    return field;
}

QLabel* labelFor(const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(u(caption));
    // The buddy lets the "&" mnemonic in the caption move focus to the field.
    label->setBuddy(buddy);
    return label;
}

QRadioButton* radio(const char* caption, const char* name)
{
    auto* button = new QRadioButton(u(caption));
    button->setObjectName(name);
    return button;
}

QCheckBox* check(const char* caption, const char* name)
{
    auto* box = new QCheckBox(u(caption));
    box->setObjectName(name);
    return box;
}

// A sheet standing or lying, with a folded corner and a few lines of text.
QPixmap sheetPicture(bool landscape)
{
    // The 56×56 size matches picture_'s fixed size. A portrait sheet spans x 11–44, and a
    // landscape one spans y 12–45, so both are centred.
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect sheet = landscape ? QRect(4, 12, 48, 34) : QRect(11, 4, 34, 48);
    const int fold = 9;
    // Five corners: the top-right corner is cut diagonally from (right−fold, top) to (right,
    // top+fold), which gives the folded look.
    const QPoint outline[] = {sheet.topLeft(),
                              {sheet.right() - fold, sheet.top()},
                              {sheet.right(), sheet.top() + fold},
                              sheet.bottomRight(),
                              sheet.bottomLeft()};
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(outline, 5);
    // Draws the fold's two inner edges over the white fill.
    p.drawPolyline(QPolygon{{sheet.right() - fold, sheet.top()},
                            {sheet.right() - fold, sheet.top() + fold},
                            {sheet.right(), sheet.top() + fold}});
    p.setPen(QPen(QColor(40, 90, 160), 2));
    // Text lines start 5 px below the fold and come every 6 px while above bottom−4. Portrait (top
    // 4, bottom 51) gives y 18, 24, 30, 36, 42. Landscape (top 12, bottom 45) gives y 26, 32, 38.
    for (int y = sheet.top() + fold + 5; y < sheet.bottom() - 4; y += 6)
        p.drawLine(sheet.left() + 5, y, sheet.right() - 6, y);
    return pixmap;
}

// A label that toggles its check box when clicked or double clicked: each press of a
// double click toggles, as two clicks would.
class ToggleLabel : public QLabel {
public:
    // The check box is not owned here; it lives in the same layout as the label.
    ToggleLabel(const QString& text, QCheckBox* box) : QLabel(text), box_(box)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button toggles, so a right click on the caption leaves the option alone.
        if (event->button() == Qt::LeftButton)
            box_->toggle();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept(); // its press came before it and has toggled already
    }

private:
    QCheckBox* box_;
};

QComboBox* fontSizeBox(const char* name, const std::string& size)
{
    // Editable, so any size can be typed; the listed sizes are only suggestions. setCurrentText
    // shows a stored size even when it is not in the list.
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20})
        box->addItem(QString::number(s));
    box->setCurrentText(platform::toQString(size));
    box->setMaximumWidth(70);
    return box;
}

QComboBox* fontNameBox(const char* name, const std::string& font)
{
    // QFontComboBox lists the installed families. Being editable keeps a stored name shown as
    // typed even if no such family is installed.
    auto* box = new QFontComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setCurrentText(platform::toQString(font));
    box->setMinimumWidth(180);
    return box;
}

} // namespace

// ---- Page options --------------------------------------------------------------------

TnqPgoptForm::TnqPgoptForm(TnqPage& page, DesignerOptions& options, QWidget* parent)
    : QDialog(parent), page_(page), options_(options)
{
    setObjectName("TnqPgoptForm");
    setWindowTitle(u("页面设置"));
    // Removes the title-bar help button that Qt adds to dialogs by default.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const TnqPrinter& printer = printerModel();
    // The entries are read once here. Every widget starts from them, and Entries() returns the
    // same struct for applyPageOptions.
    const PageOptionEntries e = pageOptionEntries(page, options, printer);

    auto* tabs = new QTabWidget;
    tabs->setObjectName("Tabs");

    // "纸张": orientation, size, unlimited height.
    auto* paperTab = new QWidget;
    auto* paperLayout = new QVBoxLayout(paperTab);
    auto* orientationGroup = new QGroupBox(u("打印方向"));
    auto* orientationRow = new QHBoxLayout(orientationGroup);
    auto* orientationButtons = new QVBoxLayout;
    portrait_ = radio("纵向(&P)", "Portrait");
    landscape_ = radio("横向(&L)", "Landscape");
    (e.Orientation == 0 ? portrait_ : landscape_)->setChecked(true);
    orientationButtons->addWidget(portrait_);
    orientationButtons->addWidget(landscape_);
    picture_ = new QLabel;
    picture_->setObjectName("OrientationPicture");
    picture_->setFixedSize(56, 56);
    orientationRow->addLayout(orientationButtons, 1);
    orientationRow->addWidget(picture_);
    // Only portrait_ is connected: the two radios are exclusive within orientationGroup, so
    // choosing either one toggles portrait_ and redraws the picture.
    connect(portrait_, &QRadioButton::toggled, this, [this] { showOrientation(); });
    // Draws the picture once for the initial orientation, since setChecked above ran before the
    // connection existed.
    showOrientation();

    auto* sizeGroup = new QGroupBox(u("大小"));
    auto* sizeGrid = new QGridLayout(sizeGroup);
    paper_ = new QComboBox;
    paper_->setObjectName("Paper");
    // The list must be filled before setCurrentIndex, because PaperIndex is a position in
    // printer.PaperNames.
    for (const std::string& name : printer.PaperNames)
        paper_->addItem(platform::toQString(name));
    paper_->view()->setMinimumWidth(200);
    paper_->setCurrentIndex(e.PaperIndex);
    width_ = numberField("Width", e.PaperWidth);
    height_ = numberField("Height", e.PaperHeight);
    widthLabel_ = labelFor("宽度(&W), mm", width_);
    heightLabel_ = labelFor("高度(&H), mm", height_);
    sizeGrid->addWidget(paper_, 0, 0, 1, 2);
    sizeGrid->addWidget(widthLabel_, 1, 0);
    sizeGrid->addWidget(width_, 1, 1);
    sizeGrid->addWidget(heightLabel_, 2, 0);
    sizeGrid->addWidget(height_, 2, 1);
    sizeGrid->setColumnStretch(0, 1);
    connect(paper_, &QComboBox::currentIndexChanged, this, [this] { showPaperFields(); });
    // Applies the enabled state for the initial paper, since setCurrentIndex ran before the
    // connection existed.
    showPaperFields();

    unlimited_ = check("&Unlimited height", "UnlimitedHeight");
    unlimited_->setChecked(e.UnlimitedHeight);
    paperLayout->addWidget(orientationGroup);
    paperLayout->addWidget(sizeGroup);
    paperLayout->addWidget(unlimited_);
    paperLayout->addStretch(1);
    tabs->addTab(paperTab, u("纸张"));

    // "边界": the four margins.
    auto* marginTab = new QWidget;
    auto* marginLayout = new QVBoxLayout(marginTab);
    auto* marginGroup = new QGroupBox(u("页边界"));
    auto* marginGrid = new QGridLayout(marginGroup);
    left_ = numberField("Left", e.Left);
    top_ = numberField("Top", e.Top);
    right_ = numberField("Right", e.Right);
    bottom_ = numberField("Bottom", e.Bottom);
    marginGrid->addWidget(labelFor("左(&L), mm", left_), 0, 0);
    marginGrid->addWidget(left_, 0, 1);
    marginGrid->addWidget(labelFor("顶(&T), mm", top_), 1, 0);
    marginGrid->addWidget(top_, 1, 1);
    marginGrid->addWidget(labelFor("右(&R), mm", right_), 0, 2);
    marginGrid->addWidget(right_, 0, 3);
    marginGrid->addWidget(labelFor("底(&B), mm", bottom_), 1, 2);
    marginGrid->addWidget(bottom_, 1, 3);
    marginGrid->setHorizontalSpacing(12);
    stretch_ = check("伸展至打印区(&S)", "StretchToPrintArea");
    stretch_->setChecked(e.StretchToPrintArea);
    marginLayout->addWidget(marginGroup);
    marginLayout->addWidget(stretch_);
    marginLayout->addStretch(1);
    tabs->addTab(marginTab, u("边界"));

    // "选项": print on the previous page, page columns.
    auto* optionTab = new QWidget;
    auto* optionLayout = new QVBoxLayout(optionTab);
    auto* optionGroup = new QGroupBox(u("选项"));
    auto* optionBox = new QVBoxLayout(optionGroup);
    printToPrev_ = check("打印到前一页(&P)", "PrintToPrevPage");
    printToPrev_->setChecked(e.PrintToPrevPage);
    optionBox->addWidget(printToPrev_);
    auto* columnGroup = new QGroupBox(u("分栏"));
    auto* columnGrid = new QGridLayout(columnGroup);
    columns_ = numberField("Columns", e.Columns);
    columns_->setMaximumWidth(60);
    auto* up = new QToolButton;
    up->setObjectName("ColumnsUp");
    up->setArrowType(Qt::UpArrow);
    up->setFixedHeight(12);
    auto* down = new QToolButton;
    down->setObjectName("ColumnsDown");
    down->setArrowType(Qt::DownArrow);
    down->setFixedHeight(12);
    // The arrow buttons change the typed column count by one through stepColumns, which also
    // checks the text.
    connect(up, &QToolButton::clicked, this, [this] { stepColumns(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepColumns(-1); });
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(up);
    stepper->addWidget(down);
    auto* columnRow = new QHBoxLayout;
    columnRow->setSpacing(1);
    columnRow->addWidget(columns_);
    columnRow->addLayout(stepper);
    columnRow->addStretch(1);
    gap_ = numberField("ColumnGap", e.ColumnGap);
    columnGrid->addWidget(labelFor("栏数(&N)", columns_), 0, 0);
    columnGrid->addLayout(columnRow, 0, 1);
    columnGrid->addWidget(labelFor("栏间隔(&C), mm", gap_), 1, 0);
    columnGrid->addWidget(gap_, 1, 1);
    optionLayout->addWidget(optionGroup);
    optionLayout->addWidget(columnGroup);
    optionLayout->addStretch(1);
    tabs->addTab(optionTab, u("选项"));

    // "源": the paper sources of the printer.
    auto* sourceTab = new QWidget;
    auto* sourceLayout = new QVBoxLayout(sourceTab);
    auto* sourceGroup = new QGroupBox(u("进纸源"));
    auto* sourceBox = new QVBoxLayout(sourceGroup);
    bins_ = new QListWidget;
    bins_->setObjectName("Bins");
    // BinIndex is a position in printer.BinNames, so the rows must exist before setCurrentRow.
    for (const std::string& name : printer.BinNames)
        bins_->addItem(platform::toQString(name));
    bins_->setCurrentRow(e.BinIndex);
    sourceBox->addWidget(bins_);
    sourceLayout->addWidget(sourceGroup);
    tabs->addTab(sourceTab, u("源"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(okCancel(this));
    resize(360, 330);
}

// All sizes, margins and the column count are passed back as typed text; parsing and range checks
// happen in applyPageOptions.
PageOptionEntries TnqPgoptForm::Entries() const
{
    PageOptionEntries e;
    e.PrintToPrevPage = printToPrev_->isChecked();
    e.StretchToPrintArea = stretch_->isChecked();
    e.UnlimitedHeight = unlimited_->isChecked();
    e.Orientation = portrait_->isChecked() ? 0 : 1;
    e.PaperIndex = paper_->currentIndex();
    e.PaperWidth = gbkOf(width_->text());
    e.PaperHeight = gbkOf(height_->text());
    e.Left = gbkOf(left_->text());
    e.Top = gbkOf(top_->text());
    e.Right = gbkOf(right_->text());
    e.Bottom = gbkOf(bottom_->text());
    e.ColumnGap = gbkOf(gap_->text());
    e.Columns = gbkOf(columns_->text());
    e.BinIndex = bins_->currentRow();
    return e;
}

void TnqPgoptForm::accept()
{
    // changed_ is set before applying, so Changed() is true even when applyPageOptions throws. The
    // error is shown, and the dialog still closes as accepted.
    changed_ = true;
    try {
        applyPageOptions(Entries(), page_, options_, printerModel());
    } catch (const Error& e) {
        showError(e.what());
    }
    QDialog::accept();
}

void TnqPgoptForm::showPaperFields()
{
    // Width and height can be edited only when the chosen paper index is the printer model's
    // custom size.
    const bool custom = isCustomPaperIndex(printerModel(), paper_->currentIndex());
    for (QWidget* w : std::initializer_list<QWidget*>{widthLabel_, heightLabel_, width_, height_})
        w->setEnabled(custom);
}

void TnqPgoptForm::showOrientation()
{
    picture_->setPixmap(sheetPicture(!portrait_->isChecked()));
}

void TnqPgoptForm::stepColumns(int delta)
{
    try {
        // Qualified with nq:: so that the free function is called rather than this member. On
        // Error the text stays unchanged, and focus returns to it with all of it selected so it
        // can be retyped.
        columns_->setText(QString::fromStdString(nq::stepColumns(gbkOf(columns_->text()), delta)));
    } catch (const Error& e) {
        showError(e.what());
        columns_->setFocus();
        columns_->selectAll();
    }
}

// ---- Report options ------------------------------------------------------------------

TnqDocOptForm::TnqDocOptForm(TnqReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setObjectName("TnqDocOptForm");
    setWindowTitle(u("报表设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const TnqPrinter& printer = printerModel();
    // Taken once. Entries() gives back PrinterIndex, ChooseOnLoad and TwoPass for
    // applyReportOptions.
    const ReportOptionEntries e = reportOptionEntries(report, printer);

    auto* printerGroup = new QGroupBox(u("打印机"));
    auto* printerBox = new QVBoxLayout(printerGroup);
    printers_ = new QListWidget;
    printers_->setObjectName("Printers");
    for (const std::string& name : printer.PrinterNames)
        printers_->addItem(new QListWidgetItem(printerIcon(), platform::toQString(name)));
    printers_->setCurrentRow(e.PrinterIndex);
    chooseOnLoad_ = check("装入报表时选择(&S)", "ChooseOnLoad");
    chooseOnLoad_->setChecked(e.ChooseOnLoad);
    printerBox->addWidget(printers_);
    printerBox->addWidget(chooseOnLoad_);

    auto* otherGroup = new QGroupBox(u("其它"));
    auto* otherBox = new QVBoxLayout(otherGroup);
    twoPass_ = check("两遍报表(&T)", "TwoPass");
    twoPass_->setChecked(e.TwoPass);
    otherBox->addWidget(twoPass_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup, 1);
    layout->addWidget(otherGroup);
    layout->addWidget(okCancel(this));
    resize(340, 320);
}

ReportOptionEntries TnqDocOptForm::Entries() const
{
    ReportOptionEntries e;
    // currentRow() is −1 when no row is selected; max turns that into 0, the first printer.
    e.PrinterIndex = std::max(0, printers_->currentRow());
    e.ChooseOnLoad = chooseOnLoad_->isChecked();
    e.TwoPass = twoPass_->isChecked();
    return e;
}

void TnqDocOptForm::accept()
{
    // changed_ is only set here, so a cancelled dialog reports no change.
    changed_ = true;
    applyReportOptions(Entries(), report_);
    QDialog::accept();
}

// ---- Designer options ----------------------------------------------------------------

TnqDesOptionsForm::TnqDesOptionsForm(DesignerOptions& state, QWidget* parent)
    : QDialog(parent), state_(state)
{
    setObjectName("TnqDesOptionsForm");
    setWindowTitle(u("选项"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* tabs = new QTabWidget;
    tabs->setObjectName("Tabs");

    // "设计器".
    auto* designerTab = new QWidget;
    auto* designerGrid = new QGridLayout(designerTab);

    auto* gridGroup = new QGroupBox(u("栅格"));
    auto* gridBox = new QVBoxLayout(gridGroup);
    gridShow_ = check("显示栅格(&S)", "GridShow");
    gridAlign_ = check("栅格对齐(&g)", "GridAlign");
    gridShow_->setChecked(state.GridShow);
    gridAlign_->setChecked(state.GridAlign);
    gridBox->addWidget(gridShow_);
    gridBox->addWidget(gridAlign_);

    auto* sizeGroup = new QGroupBox(u("栅格大小"));
    auto* sizeBox = new QVBoxLayout(sizeGroup);
    grid4_ = radio("&4 象素", "Grid4");
    grid8_ = radio("&8 象素", "Grid8");
    grid18_ = radio("&18 象素 (5mm)", "Grid18");
    (state.GridSize == 18 ? grid18_ : state.GridSize == 8 ? grid8_ : grid4_)->setChecked(true);
    sizeBox->addWidget(grid4_);
    sizeBox->addWidget(grid8_);
    sizeBox->addWidget(grid18_);

    auto* drawGroup = new QGroupBox(u("画对象"));
    auto* drawRow = new QHBoxLayout(drawGroup);
    // The check box has no caption of its own. The long text goes in a word-wrapping ToggleLabel
    // beside it, and clicking that label still toggles the option.
    showContents_ = new QCheckBox;
    showContents_->setObjectName("ShowContents");
    showContents_->setChecked(state.ShowContentsWhileMoving);
    auto* contentsLabel = new ToggleLabel(u("移动或改变对象大小时,显示内容"), showContents_);
    contentsLabel->setObjectName("ShowContentsLabel");
    contentsLabel->setWordWrap(true);
    drawRow->addWidget(showContents_, 0, Qt::AlignTop);
    drawRow->addWidget(contentsLabel, 1);

    auto* unitGroup = new QGroupBox(u("报表单位"));
    auto* unitBox = new QVBoxLayout(unitGroup);
    unitPixels_ = radio("象素(&P)", "UnitPixels");
    unitMillimetres_ = radio("毫米(&MM)", "UnitMillimetres");
    unitInches_ = radio("英寸(&Inches)", "UnitInches");
    (state.Units == DesignUnits::Millimetres ? unitMillimetres_
     : state.Units == DesignUnits::Inches    ? unitInches_
                                             : unitPixels_)
        ->setChecked(true);
    unitBox->addWidget(unitPixels_);
    unitBox->addWidget(unitMillimetres_);
    unitBox->addWidget(unitInches_);

    auto* otherGroup = new QGroupBox(u("其它"));
    auto* otherBox = new QVBoxLayout(otherGroup);
    colourButtons_ = check("彩色按钮（&b）", "ColourButtons");
    editAfterInsert_ = check("插入后编辑(&E)", "EditAfterInsert");
    bandTitles_ = check("显示band标题(&t)", "BandTitles");
    localizedNames_ = check("Localized property names", "LocalizedPropNames");
    // The check box shows colour, so it holds the inverse of GrayButtons, and Chosen() inverts it
    // back.
    colourButtons_->setChecked(!state.GrayButtons);
    editAfterInsert_->setChecked(state.EditAfterInsert);
    bandTitles_->setChecked(state.BandTitles);
    localizedNames_->setChecked(state.LocalizedPropNames);
    for (QCheckBox* box : {colourButtons_, editAfterInsert_, bandTitles_, localizedNames_})
        otherBox->addWidget(box);

    auto* positionGroup = new QGroupBox(u("页位置"));
    auto* positionBox = new QVBoxLayout(positionGroup);
    centre_ = radio("中心(&r)", "PositionCentre");
    leftPosition_ = radio("左(&f)", "PositionLeft");
    rightPosition_ = radio("右(&h)", "PositionRight");
    (state.Position == PagePosition::Left    ? leftPosition_
     : state.Position == PagePosition::Right ? rightPosition_
                                             : centre_)
        ->setChecked(true);
    positionBox->addWidget(centre_);
    positionBox->addWidget(leftPosition_);
    positionBox->addWidget(rightPosition_);

    designerGrid->addWidget(gridGroup, 0, 0);
    designerGrid->addWidget(sizeGroup, 1, 0);
    designerGrid->addWidget(drawGroup, 2, 0);
    designerGrid->addWidget(unitGroup, 0, 1);
    // The "其它" group spans rows 1 and 2 of the middle column, beside the grid-size and drawing
    // groups.
    designerGrid->addWidget(otherGroup, 1, 1, 2, 1);
    designerGrid->addWidget(positionGroup, 0, 2);
    // The empty fourth row takes all spare height, keeping the groups at the top.
    designerGrid->setRowStretch(3, 1);
    tabs->addTab(designerTab, u("设计器"));

    // "编辑器".
    EditorFonts fonts;
    // Editor fonts live in platform settings, not in DesignerOptions. They are loaded here and
    // saved only by accept.
    fonts.Load(platform::settings());
    auto* editorTab = new QWidget;
    auto* editorLayout = new QVBoxLayout(editorTab);
    auto sample = [](const char* name) {
        auto* label = new QLabel(u("AaBbYyZz 中文字体"));
        label->setObjectName(name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(56);
        label->setMinimumWidth(200);
        return label;
    };

    auto* textGroup = new QGroupBox(u("文本编辑器"));
    auto* textGrid = new QGridLayout(textGroup);
    objectFont_ = radio("使用对象的字体设置(&U)", "UseObjectFont");
    fixedFont_ = radio("使用固定设置(&f):", "UseFixedFont");
    (fonts.UseDefaultFont ? objectFont_ : fixedFont_)->setChecked(true);
    textName_ = fontNameBox("TextFontName", fonts.TextFontName);
    textSize_ = fontSizeBox("TextFontSize", fonts.TextFontSize);
    textNameLabel_ = labelFor("字体名称:", textName_);
    textSizeLabel_ = labelFor("字体大小:", textSize_);
    textSample_ = sample("TextSample");
    textGrid->addWidget(objectFont_, 0, 0, 1, 3);
    textGrid->addWidget(fixedFont_, 1, 0, 1, 3);
    textGrid->addWidget(textNameLabel_, 2, 0);
    textGrid->addWidget(textName_, 2, 1);
    textGrid->addWidget(textSizeLabel_, 3, 0);
    textGrid->addWidget(textSize_, 3, 1);
    textGrid->addWidget(textSample_, 2, 2, 2, 1);
    textGrid->setColumnStretch(2, 1);
    // The font fields are enabled only while the fixed setting is chosen. Connecting to fixedFont_
    // alone is enough, since it toggles whichever radio the user picks.
    const auto enableTextFont = [this] {
        const bool fixed = fixedFont_->isChecked();
        for (QWidget* w :
             std::initializer_list<QWidget*>{textNameLabel_, textSizeLabel_, textName_, textSize_})
            w->setEnabled(fixed);
    };
    connect(fixedFont_, &QRadioButton::toggled, this, enableTextFont);
    // Sets the initial enabled state, since setChecked ran before the connection existed.
    enableTextFont();

    auto* scriptGroup = new QGroupBox(u("Script 编辑器"));
    auto* scriptGrid = new QGridLayout(scriptGroup);
    scriptName_ = fontNameBox("ScriptFontName", fonts.ScriptFontName);
    scriptSize_ = fontSizeBox("ScriptFontSize", fonts.ScriptFontSize);
    scriptSample_ = sample("ScriptSample");
    scriptGrid->addWidget(labelFor("字体名称:", scriptName_), 0, 0);
    scriptGrid->addWidget(scriptName_, 0, 1);
    scriptGrid->addWidget(labelFor("字体大小:", scriptSize_), 1, 0);
    scriptGrid->addWidget(scriptSize_, 1, 1);
    scriptGrid->addWidget(scriptSample_, 0, 2, 2, 1);
    scriptGrid->setColumnStretch(2, 1);

    // The samples follow what is typed; a size that is no integer is reported when its
    // field is left, not at every key, so that a size can be typed anew.
    const auto follow = [this](QComboBox* name, QComboBox* size, QLabel* shown) {
        // Follows each change of name or size without reporting a bad size.
        const auto quiet = [=, this] { showSample(name, size, shown, false); };
        connect(name, &QComboBox::currentTextChanged, this, quiet);
        connect(size, &QComboBox::currentTextChanged, this, quiet);
        // Reports a bad size only when editing in the size field's line edit finishes.
        connect(size->lineEdit(), &QLineEdit::editingFinished, this,
                [=, this] { showSample(name, size, shown, true); });
        // Shows the initial sample in the loaded font.
        quiet();
    };
    follow(textName_, textSize_, textSample_);
    follow(scriptName_, scriptSize_, scriptSample_);

    editorLayout->addWidget(textGroup);
    editorLayout->addWidget(scriptGroup);
    editorLayout->addStretch(1);
    tabs->addTab(editorTab, u("编辑器"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(okCancel(this));
}

void TnqDesOptionsForm::showSample(QComboBox* name, QComboBox* size, QLabel* sample,
                                   bool reportErrors)
{
    // When the size does not parse, the function returns and the sample keeps the font it last
    // had.
    int points = 0;
    try {
        points = ParseInteger(gbkOf(size->currentText()));
    } catch (const Error& e) {
        if (reportErrors)
            showError(e.what());
        return;
    }
    QFont font(name->currentText());
    // The size is clamped to 1–400 points, so "0" shows at 1 and "1000" at 400.
    font.setPointSize(std::clamp(points, 1, 400));
    sample->setFont(font);
}

DesignerOptions TnqDesOptionsForm::Chosen() const
{
    // Starts from a copy of state_, so options this dialog does not show keep their values.
    DesignerOptions o = state_;
    o.GridShow = gridShow_->isChecked();
    o.GridAlign = gridAlign_->isChecked();
    // Exactly one of the three grid radios is checked, so the result is always 18, 8 or 4.
    o.GridSize = grid18_->isChecked() ? 18 : grid8_->isChecked() ? 8 : 4;
    o.ShowContentsWhileMoving = showContents_->isChecked();
    o.Units = unitMillimetres_->isChecked() ? DesignUnits::Millimetres
              : unitInches_->isChecked()    ? DesignUnits::Inches
                                            : DesignUnits::Pixels;
    o.GrayButtons = !colourButtons_->isChecked();
    o.EditAfterInsert = editAfterInsert_->isChecked();
    o.BandTitles = bandTitles_->isChecked();
    o.LocalizedPropNames = localizedNames_->isChecked();
    // Centre is the fallback when neither left nor right is checked.
    o.Position = leftPosition_->isChecked()    ? PagePosition::Left
                 : rightPosition_->isChecked() ? PagePosition::Right
                                               : PagePosition::Centre;
    return o;
}

EditorFonts TnqDesOptionsForm::Fonts() const
{
    // Names and sizes are saved as typed text, without checks. A size that failed to parse in
    // showSample is still saved.
    EditorFonts f;
    f.UseDefaultFont = objectFont_->isChecked();
    f.TextFontName = gbkOf(textName_->currentText());
    f.TextFontSize = gbkOf(textSize_->currentText());
    f.ScriptFontName = gbkOf(scriptName_->currentText());
    f.ScriptFontSize = gbkOf(scriptSize_->currentText());
    return f;
}

void TnqDesOptionsForm::accept()
{
    // The grid and display choices go to the shared state before the fonts are written to
    // settings. No change flag is kept, because the template is not touched.
    applyDesignerTab(Chosen(), state_);
    Fonts().Save(platform::settings());
    QDialog::accept();
}

// ---- Registration --------------------------------------------------------------------

void registerOptionDialogs()
{
    // Each launcher gets the designer context, runs its dialog modally with the designer form as
    // parent, and returns whether the template changed.
    DesignerWindows& windows = designerWindows();
    windows.RegisterWindow(DesignerWindow::PageOptions, [](DesignerContext& c) {
        // Page options always apply to the document's current page.
        TnqPage& page = c.Document.CurrentPage();
        if (page.isDialog())
            return false; // a dialog page has no paper
        TnqPgoptForm form(page, c.Document.Options, &c.Form);
        form.exec();
        // Changed() is true only when OK was pressed, even if applying reported an error.
        return form.Changed();
    });
    windows.RegisterWindow(DesignerWindow::ReportOptions, [](DesignerContext& c) {
        TnqDocOptForm form(c.Document.Report(), &c.Form);
        form.exec();
        if (!form.Changed())
            c.Form.Refresh(); // the page is drawn again in every case
        return form.Changed();
    });
    windows.RegisterWindow(DesignerWindow::DesignerOptions, [](DesignerContext& c) {
        TnqDesOptionsForm form(c.Document.Options, &c.Form);
        // The designer redraws with the new options only when OK was pressed; cancelling leaves
        // state and settings as they were.
        if (form.exec() == QDialog::Accepted)
            c.Form.ApplyOptions();
        return false; // the designer's own state: the template stays as it was
    });
}

} // namespace nq
