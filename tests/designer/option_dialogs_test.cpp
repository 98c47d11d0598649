// The page, report and designer option windows offscreen: filled from the page, the
// report and the designer, applied on "确认" through the designer's menu, with the
// fallbacks of unreadable entries, the printer switch, and the designer's grid, button
// colours and band titles taking effect at once.

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/option_dialogs.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/memory_printer.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace nq;

namespace {

// Finds a named child control, and records a test failure when it is missing.
template <class T> T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// Sets a line edit's text in one step, as typing it would leave it.
void typeInto(QWidget& parent, const char* name, const char* utf8)
{
    child<QLineEdit>(parent, name)->setText(u(utf8));
}

// Runs `fill` on the modal window the designer opens, then presses its "确认".
template <class Dialog> void whenOpened(std::function<void(Dialog&)> fill, bool confirm = true)
{
    QTimer::singleShot(0, [fill, confirm] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the window did not open";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        fill(*dialog);
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
    });
}

// A pixmap counts as grey when every visible pixel has equal red, green and blue. Fully
// transparent pixels are skipped.
bool grayOnly(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
                return false;
        }
    }
    return true;
}

// Looks up a tool on the named toolbar by its tooltip, and fails the test when none matches.
QAction* toolAction(TnqDesignerForm& form, const char* bar, const char* hint)
{
    for (QAction* a : form.ToolBar(bar)->actions()) {
        if (a->toolTip() == u(hint))
            return a;
    }
    ADD_FAILURE() << "no tool " << hint;
    return nullptr;
}

class OptionDialogsTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // Restarting the printer model with no printer system keeps these tests off any real
        // printer. The grid size of 8 is what the designer options test expects to find checked.
        stopPrinterModel();
        startPrinterModel(nullptr);
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        settings.writeInt(kDesignerSection, "GridSize", 8);
        designerWindows().Clear();
        registerOptionDialogs();
        report = std::make_unique<TnqReport>();
        report->Pages.Add();
    }
    void TearDown() override
    {
        designerWindows().Clear();
        report.reset();
        DesignerWindowTest::TearDown();
    }

    // Returns the single page added in SetUp.
    TnqPage& page() { return report->Pages[0]; }

    std::unique_ptr<TnqReport> report;
};

} // namespace

TEST_F(OptionDialogsTest, PageOptionsSetACustomSheetMarginsAndColumnsFromTheMenu)
{
    // Margins count 3.6 units per millimetre here, so 36 shows as "10". The same ratio turns 12,5
    // into 45 and 5 into 18 below.
    page().Margins.Left = 36;
    TnqDesignerForm form(*report);
    form.show();
    ASSERT_TRUE(form.Action(DesignerAction::PageOptions)->isEnabled());
    whenOpened<TnqPgoptForm>([](TnqPgoptForm& d) {
        EXPECT_EQ(d.windowTitle(), u("页面设置"));
        auto* tabs = child<QTabWidget>(d, "Tabs");
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(
            (std::array{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)}),
            (std::array{u("纸张"), u("边界"), u("选项"), u("源")}));
        // Width stays empty and disabled until the last paper entry, the custom size, is chosen.
        EXPECT_EQ(child<QLineEdit>(d, "Left")->text(), "10");
        EXPECT_EQ(child<QLineEdit>(d, "Width")->text(), "");
        EXPECT_FALSE(child<QLineEdit>(d, "Width")->isEnabled());
        EXPECT_EQ(child<QListWidget>(d, "Bins")->currentItem()->text(), u("缺省"));

        // The picture stands for portrait and lies for landscape.
        const QImage standing = child<QLabel>(d, "OrientationPicture")->pixmap().toImage();
        child<QRadioButton>(d, "Landscape")->setChecked(true);
        const QImage lying = child<QLabel>(d, "OrientationPicture")->pixmap().toImage();
        EXPECT_NE(standing, lying);

        auto* paper = child<QComboBox>(d, "Paper");
        paper->setCurrentIndex(paper->count() - 1);
        EXPECT_EQ(paper->currentText(), u("自定义"));
        EXPECT_TRUE(child<QLineEdit>(d, "Width")->isEnabled());
        typeInto(d, "Width", "210");
        typeInto(d, "Height", " 297 ");
        // A comma is accepted as the decimal separator, and the spaces around 297 are ignored.
        typeInto(d, "Left", "12,5");
        typeInto(d, "ColumnGap", "5");
        auto* down = child<QToolButton>(d, "ColumnsDown");
        // Three presses down leave 0 in the field. Two presses up then give the 2 columns checked
        // after confirming.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(d, "Columns")->text(), "0");
        auto* up = child<QToolButton>(d, "ColumnsUp");
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        child<QCheckBox>(d, "PrintToPrevPage")->setChecked(true);
        child<QCheckBox>(d, "UnlimitedHeight")->setChecked(true);
    });
    form.Action(DesignerAction::PageOptions)->trigger();

    // The custom paper is stored as code 256, with sizes in tenths of a millimetre: 210 becomes
    // 2100.
    EXPECT_EQ((std::array{page().PaperCode, page().PaperWidth, page().PaperHeight}),
              (std::array{256, 2100, 2970}));
    EXPECT_EQ(page().Orientation, poLandscape);
    EXPECT_EQ((std::array{page().Margins.Left, page().ColumnGap, page().Columns}),
              (std::array{45, 18, 2}));
    EXPECT_EQ(page().PrintToPrevPage, kWordTrue);
    EXPECT_TRUE(form.Document().Options.UnlimitedHeight);
    EXPECT_TRUE(form.Document().Modified());
    EXPECT_EQ(form.Page()->width(), page().PrnInfo.SheetWidth);
    // With unlimited height, the page widget is three sheets tall.
    EXPECT_EQ(form.Page()->height(), page().PrnInfo.SheetHeight * 3); // unlimited height
    EXPECT_TRUE(ui.messages.empty());

    // "取消" changes nothing.
    whenOpened<TnqPgoptForm>([](TnqPgoptForm& d) { typeInto(d, "Left", "50"); }, false);
    form.Action(DesignerAction::PageOptions)->trigger();
    // Cancelling left the margin at 45 rather than 50.
    EXPECT_EQ(page().Margins.Left, 45);
}

TEST_F(OptionDialogsTest, PageOptionsFallBackOnUnreadableEntries)
{
    // Each case fills in a custom 150 by 100 landscape sheet, then spoils one entry. A bad width
    // keeps paper 9, while the margins, gap and columns still apply. A bad right margin leaves the
    // left margin and gap at 0 and the columns at 1. A bad column count keeps one column and is
    // the only case that shows an error message.
    const struct {
        const char* field;
        const char* typed;
        int32_t paperCode, left, gap, columns;
        const char* message; // UTF-8, or nothing
    } cases[] = {
        {"Width", "21O", 9, 36, 18, 1, nullptr},
        {"Right", "abc", 256, 0, 0, 1, nullptr},
        {"Columns", "2x", 256, 36, 18, 1, "'2x' is not a valid integer value"},
        {"Columns", "4", 256, 36, 18, 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + '"');
        // Before each case the page is reset to paper 9, portrait, with one column.
        page().ChangePaper(9, 0, 0, -1, poPortrait);
        page().Columns = 1;
        ui.messages.clear();
        DesignerOptions options;
        TnqPgoptForm d(page(), options);
        auto* paper = child<QComboBox>(d, "Paper");
        paper->setCurrentIndex(paper->count() - 1);
        typeInto(d, "Width", "150");
        typeInto(d, "Height", "100");
        child<QRadioButton>(d, "Landscape")->setChecked(true);
        typeInto(d, "Left", "10");
        typeInto(d, "ColumnGap", "5");
        typeInto(d, c.field, c.typed);
        d.accept();
        EXPECT_TRUE(d.Changed());
        EXPECT_EQ(page().PaperCode, c.paperCode);
        EXPECT_EQ(page().Orientation, poLandscape);
        EXPECT_EQ((std::array{page().Margins.Left, page().ColumnGap, page().Columns}),
                  (std::array{c.left, c.gap, c.columns}));
        // Whatever stopped the applying, the sheet follows the page's paper.
        EXPECT_GT(page().PrnInfo.SheetWidth, page().PrnInfo.SheetHeight);
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].caption, platform::utf8ToGbk("错误"));
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }

    // The column buttons fail the same way on a count that is no integer.
    DesignerOptions options;
    TnqPgoptForm d(page(), options);
    typeInto(d, "Columns", "x");
    ui.messages.clear();
    QTest::mouseClick(child<QToolButton>(d, "ColumnsUp"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'x' is not a valid integer value");
    EXPECT_EQ(child<QLineEdit>(d, "Columns")->text(), "x");
    d.reject();
    // Rejecting reports no change.
    EXPECT_FALSE(d.Changed());
}

TEST_F(OptionDialogsTest, ReportOptionsSwitchThePrinterForEveryPage)
{
    // Two memory printers with the same papers; the plotter's 300 dpi gives its device sheet sizes
    // a different scale.
    platform::MemoryPrinterSystem system;
    platform::MemoryPrinterDevice& office = system.add("Office");
    office.paperList = {{9, "A4"}, {11, "A5"}};
    platform::MemoryPrinterDevice& plotter = system.add("Plotter");
    plotter.paperList = {{9, "A4"}, {11, "A5"}};
    plotter.dpi = 300;
    system.currentPrinter = 0;
    stopPrinterModel();
    startPrinterModel(&system);
    report->Clear();
    report->Pages.Add().ChangePaper(9, 0, 0, -1, poPortrait);
    report->Pages.Add().ChangePaper(11, 0, 0, -1, poLandscape);
    // Device widths are taken before the switch so they can be compared after it.
    const std::array before{report->Pages[0].PrnInfo.SheetWidthDev,
                            report->Pages[1].PrnInfo.SheetWidthDev};

    TnqDesignerForm form(*report);
    form.show();
    whenOpened<TnqDocOptForm>([](TnqDocOptForm& d) {
        EXPECT_EQ(d.windowTitle(), u("报表设置"));
        auto* printers = child<QListWidget>(d, "Printers");
        // The list holds the two printers with a virtual printer last, and starts on the current
        // printer.
        ASSERT_EQ(printers->count(), 3);
        EXPECT_EQ(printers->currentRow(), 0);
        EXPECT_EQ(printers->item(2)->text(), u("虚拟打印机"));
        EXPECT_FALSE(printers->item(0)->icon().isNull());
        EXPECT_TRUE(child<QCheckBox>(d, "ChooseOnLoad")->isChecked());
        printers->setCurrentRow(1);
        child<QCheckBox>(d, "ChooseOnLoad")->setChecked(false);
        child<QCheckBox>(d, "TwoPass")->setChecked(true);
    });
    form.Action(DesignerAction::ReportOptions)->trigger();
    EXPECT_EQ(report->PrinterName, "Plotter");
    EXPECT_EQ((std::array{report->UseDefaultPrinter, report->TwoPass}),
              (std::array<int16_t, 2>{-1, -1}));
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(report->Pages[i].PrnInfo.SheetWidthDev, before[size_t(i)] / 2.0, 1) << i;
    EXPECT_TRUE(form.Document().Modified());

    // A printer that cannot be selected: the user is told and the printer stays.
    office.failing = true;
    whenOpened<TnqDocOptForm>(
        [](TnqDocOptForm& d) { child<QListWidget>(d, "Printers")->setCurrentRow(0); });
    form.Action(DesignerAction::ReportOptions)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, platform::utf8ToGbk("所选打印机错误"));
    EXPECT_EQ(report->PrinterName, "Plotter");
    // Stopped before the local printer system goes out of scope, since the model was started with
    // its address.
    stopPrinterModel();
}

TEST_F(OptionDialogsTest, DesignerOptionsTakeEffectAtOnce)
{
    TnqDesignerForm form(*report);
    form.show();
    QAction* fontColour = toolAction(form, "Text", "字体颜色");
    // Before the options change, the tool picture is in colour.
    EXPECT_FALSE(grayOnly(fontColour->icon().pixmap(20, QIcon::Normal)));

    whenOpened<TnqDesOptionsForm>([](TnqDesOptionsForm& d) {
        EXPECT_EQ(d.windowTitle(), u("选项"));
        // Grid8 is checked because SetUp stored a grid size of 8.
        EXPECT_TRUE(child<QRadioButton>(d, "Grid8")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(d, "ColourButtons")->isChecked());
        child<QRadioButton>(d, "Grid18")->setChecked(true);
        child<QRadioButton>(d, "UnitMillimetres")->setChecked(true);
        child<QRadioButton>(d, "PositionLeft")->setChecked(true);
        child<QCheckBox>(d, "ColourButtons")->setChecked(false);
        child<QCheckBox>(d, "BandTitles")->setChecked(false);
        child<QCheckBox>(d, "LocalizedPropNames")->setChecked(true);
        child<QCheckBox>(d, "GridShow")->setChecked(false);
        // The label beside the box toggles it, clicked or double clicked.
        auto* label = child<QLabel>(d, "ShowContentsLabel");
        // The box starts checked, so this click clears it. The double click toggles it twice,
        // leaving it clear, and the last click sets it again. That is why ShowContentsWhileMoving
        // ends true.
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_FALSE(child<QCheckBox>(d, "ShowContents")->isChecked());
        QTest::mouseDClick(label, Qt::LeftButton); // a press each time: two toggles
        EXPECT_FALSE(child<QCheckBox>(d, "ShowContents")->isChecked());
        QTest::mouseClick(label, Qt::LeftButton);
    });
    form.Action(DesignerAction::Options)->trigger();

    const DesignerOptions& o = form.Document().Options;
    EXPECT_EQ(o.GridSize, 18);
    EXPECT_EQ(o.Units, DesignUnits::Millimetres);
    EXPECT_EQ(o.Position, PagePosition::Left);
    // Unchecking ColourButtons turns GrayButtons on.
    EXPECT_TRUE(o.GrayButtons);
    EXPECT_FALSE(o.BandTitles);
    EXPECT_TRUE(o.LocalizedPropNames);
    EXPECT_FALSE(o.GridShow);
    EXPECT_TRUE(o.ShowContentsWhileMoving);
    // Switching GridShow off also unchecks the designer's grid action.
    EXPECT_FALSE(form.Action(DesignerAction::Grid)->isChecked());
    // Designer options change the designer, not the report, so the document stays unmodified.
    EXPECT_FALSE(form.Document().Modified());
    // Grey pictures, in colour under the mouse.
    EXPECT_TRUE(grayOnly(fontColour->icon().pixmap(20, QIcon::Normal)));
    EXPECT_FALSE(grayOnly(fontColour->icon().pixmap(20, QIcon::Active)));

    // A text object inserted on the 18-unit grid is 108 wide, shown in millimetres.
    toolAction(form, "Objects", "插入矩形对象")->trigger();
    QTest::mouseClick(form.Page(), Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(page().Objects.size(), 1u);
    EXPECT_EQ(page().Objects[0]->Width, 108);
    EXPECT_TRUE(form.StatusText().contains("30.0"));
}

TEST_F(OptionDialogsTest, BandTitlesShowOnlyWhenChosen)
{
    // A master data band from y 100 to 140, 600 units wide. The grid is switched off so that only
    // the band paints over the white paper.
    auto* band = static_cast<TnqBandView*>(report->CreateObject(page(), otBand));
    band->setBandType(btMasterData);
    band->Left = 0;
    band->Top = 100;
    band->Width = 600;
    band->Height = 40;
    settings.writeBool(kDesignerSection, "GridShow", false);
    TnqDesignerForm form(*report);
    form.show();
    // Pixels inside the band's strip that are not paper, right of the print bounds.
    const auto marked = [&] {
        const QImage image = form.Page()->grab().toImage();
        int count = 0;
        // The scanned rows 102 to 137 stay inside the band's span of 100 to 140.
        for (int y = 102; y < 138; ++y)
            for (int x = 24; x < 300; ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    EXPECT_GT(marked(), 20);
    form.Document().Options.BandTitles = false;
    // ApplyOptions redraws with the changed options without reopening the designer.
    form.ApplyOptions();
    EXPECT_EQ(marked(), 0);
    // The strip itself still shows.
    EXPECT_NE(form.Page()->grab().toImage().pixel(300, 100), qRgb(255, 255, 255));
}

TEST_F(OptionDialogsTest, EditorFontsFollowWhatIsTypedAndAreKeptOnConfirm)
{
    DesignerOptions state;
    // Here the dialog is built directly on local options, with no designer.
    TnqDesOptionsForm d(state);
    auto* tabs = child<QTabWidget>(d, "Tabs");
    EXPECT_EQ((std::array{tabs->tabText(0), tabs->tabText(1)}),
              (std::array{u("设计器"), u("编辑器")}));
    auto* textSize = child<QComboBox>(d, "TextFontSize");
    auto* scriptSize = child<QComboBox>(d, "ScriptFontSize");
    EXPECT_EQ(child<QComboBox>(d, "TextFontName")->currentText(), "Arial");
    EXPECT_EQ(child<QComboBox>(d, "ScriptFontName")->currentText(), "Courier New");
    EXPECT_EQ(textSize->currentText(), "10");
    // While the object font is used, the size box is disabled; choosing a fixed font enables it.
    EXPECT_TRUE(child<QRadioButton>(d, "UseObjectFont")->isChecked());
    EXPECT_FALSE(textSize->isEnabled());
    child<QRadioButton>(d, "UseFixedFont")->setChecked(true);
    EXPECT_TRUE(textSize->isEnabled());

    textSize->setCurrentText("14");
    // The sample follows a readable size as soon as it is set.
    EXPECT_EQ(child<QLabel>(d, "TextSample")->font().pointSize(), 14);
    scriptSize->setCurrentText("1x");
    // An unreadable size leaves the sample at 10 points, and no message appears until editing is
    // finished.
    EXPECT_EQ(child<QLabel>(d, "ScriptSample")->font().pointSize(), 10);
    EXPECT_TRUE(ui.messages.empty()); // not while typing
    emit scriptSize->lineEdit()->editingFinished();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'1x' is not a valid integer value");

    // Accepting stores the sizes as typed text, the unreadable "1x" included. It also stores
    // UseDefaultFont as false, since a fixed font was chosen.
    d.accept();
    EXPECT_EQ(settings.readString(kDesignerSection, "TextFontSize"), "14");
    EXPECT_EQ(settings.readString(kDesignerSection, "ScriptFontSize"), "1x");
    EXPECT_FALSE(settings.readBool(kDesignerSection, "UseDefaultFont", true));

    // "取消" writes nothing.
    TnqDesOptionsForm again(state);
    child<QComboBox>(again, "TextFontSize")->setCurrentText("20");
    again.reject();
    EXPECT_EQ(settings.readString(kDesignerSection, "TextFontSize"), "14");
}
