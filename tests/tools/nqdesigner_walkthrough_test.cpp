// A template made from nothing in nqdesigner, as a template author would make it: page
// and report options, a band data-source alias in the dictionary, the bands through
// "插入新 band" with the data band's source from "Band 数据源", texts typed into the text
// editor, fields dragged from the field list, the look from the toolbars, sizes, a date
// format and names from the object viewer; then saved as JSON and built as
// `nqreport build` builds it. The README's "Making a template from nothing" walks through
// the same steps.

#include "designer/attribute_editor_dialogs.h"
#include "designer/band_editor_dialogs.h"
#include "designer/designer_editors.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/dictionary_dialog.h"
#include "designer/expression_builder_dialog.h"
#include "designer/expression_choosers.h"
#include "designer/field_list_dialog.h"
#include "designer/option_dialogs.h"
#include "designer/property_window.h"
#include "designer/text_editor_dialog.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "tests/platform/widget_application.h"
#include "tests/tools/scratch_folder.h"
#include "tools/nqdesigner/json_format.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/json.h"
#include "tools/nqreport/prepared_commands.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace nq;
namespace fs = std::filesystem;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `step` on the modal window of type T as soon as it is open. A window that does
// not appear fails the test, and any other modal window is rejected so that nothing hangs.
template <typename T> void whenModal(std::function<void(T&)> step, int tries = 200)
{
    QTimer::singleShot(10, [step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = dynamic_cast<T*>(modal)) {
            step(*window);
            if (window->isVisible())
                window->reject(); // a step that failed before closing it
            return;
        }
        if (tries > 0) {
            whenModal<T>(step, tries - 1);
            return;
        }
        ADD_FAILURE() << "the expected window did not open";
        if (auto* other = dynamic_cast<QDialog*>(modal))
            other->reject();
    });
}

// The transfer rows the walk-through prints: the columns of examples/data/transfers.csv,
// enough rows for two A4 pages.
constexpr int kRows = 60;

std::string transferRows(int& quantitySum)
{
    std::string csv = "DOC_NO,DATE,WAREHOUSE,WAREHOUSE_NAME,GOODS,QTY\n";
    quantitySum = 0;
    for (int i = 1; i <= kRows; ++i) {
        const int qty = (i * 7) % 50 + 1;
        quantitySum += qty;
        csv += std::to_string(20240100 + i) + ",2024-01-" + (i % 28 < 9 ? "0" : "") +
               std::to_string(i % 28 + 1) + ",W0" + std::to_string(i % 3 + 1) + "," +
               (i % 2 ? "一号仓库" : "二号仓库") + ",商品" + std::to_string(i) + "," +
               std::to_string(qty) + "\n";
    }
    return csv;
}

class Walkthrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        resetEngineState();
        chooserMemory() = {};
        previous = platform::installServices({&ui, &settings, nullptr});
        stopPrinterModel();
        startPrinterModel(nullptr); // no printer installed: the papers the engine knows
        StartExpressionEngine();
        registerDialogControls();
        designerWindows().Clear();
        registerDesignerEditors();
        measuring = platform::QtCanvas::createMeasuring();
        previousMeasuring = platform::installMeasuringCanvas(measuring.get());
    }
    void TearDown() override
    {
        designerWindows().Clear();
        platform::installMeasuringCanvas(previousMeasuring);
        stopPrinterModel();
        platform::installServices(previous);
        chooserMemory() = {};
        resetEngineState();
    }

    platform::ScriptedUi ui;
    platform::MemorySettings settings; // a designer never opened before: its defaults
    platform::Services previous;
    std::unique_ptr<platform::QtCanvas> measuring;
    platform::Canvas* previousMeasuring = nullptr;
    ScratchFolder folder{"nq-walkthrough"};
};

// The designer driven through its tools and windows.
class Author {
public:
    explicit Author(TnqDesignerForm& designer) : designer_(designer) {}

    QAction* Tool(const char* bar, const char* hint)
    {
        for (QAction* a : designer_.ToolBar(bar)->actions()) {
            if (a->toolTip() == q(hint))
                return a;
        }
        ADD_FAILURE() << "no tool " << hint;
        return nullptr;
    }

    // The band tool, a frame drawn for the band, and its type chosen in "插入新 band";
    // a data band then asks for its source in "Band 数据源".
    void Band(int type, QPoint from, QPoint to, const char* source = nullptr)
    {
        bool chosen = false, sourced = false;
        whenModal<BandTypeDialog>([&, type, source](BandTypeDialog& chooser) {
            EXPECT_EQ(chooser.windowTitle(), q("插入新 band"));
            ASSERT_TRUE(chooser.Button(type)->isEnabled());
            chooser.Button(type)->click();
            chosen = true;
            if (source) {
                whenModal<DataSourceDialog>([&, source](DataSourceDialog& sources) {
                    EXPECT_EQ(sources.windowTitle(), q("Band 数据源"));
                    const auto found = sources.List()->findItems(q(source), Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1) << source;
                    sources.List()->setCurrentItem(found.front());
                    sources.accept();
                    sourced = true;
                });
            }
            chooser.accept();
        });
        Tool("Objects", "插入 band")->trigger();
        Draw(from, to);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(sourced, source != nullptr);
    }

    // The text tool, a frame drawn for the text, and its text typed into "文本编辑器".
    // "{field}" in the text is where "插入数据字段" puts the field chosen in its window.
    void Text(QPoint from, QPoint to, const char* typed, const char* field = nullptr)
    {
        bool edited = false;
        whenModal<TnqEditorForm>([&, typed, field](TnqEditorForm& editor) {
            EXPECT_EQ(editor.windowTitle(), q("文本编辑器"));
            const QString text = q(typed);
            const qsizetype at = text.indexOf("{field}");
            editor.TextArea()->setFocus();
            editor.TextArea()->insertPlainText(at < 0 ? text : text.left(at));
            if (at >= 0) {
                whenModal<TnqFieldsForm>([field](TnqFieldsForm& chooser) {
                    EXPECT_EQ(chooser.windowTitle(), q("插入数据字段"));
                    const auto found = chooser.FieldList()->findItems(q(field), Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1) << field;
                    chooser.FieldList()->setCurrentItem(found.front());
                    chooser.accept();
                });
                editor.Action("插入数据字段")->trigger();
                editor.TextArea()->insertPlainText(text.mid(at + 7));
            }
            editor.Action("确认")->trigger();
            edited = !editor.isVisible();
        });
        Tool("Objects", "插入矩形对象")->trigger();
        Draw(from, to);
        EXPECT_TRUE(edited) << typed;
    }

    // A field of the field list's dataset dragged onto the page.
    void DropField(const char* dataset, const char* field, QPoint at)
    {
        TnqInsFieldsForm* list = TnqInsFieldsForm::Of(designer_);
        ASSERT_NE(list, nullptr) << "the field list is not open";
        const auto sets = list->DatasetList()->findItems(q(dataset), Qt::MatchExactly);
        ASSERT_EQ(sets.size(), 1) << dataset;
        list->DatasetList()->setCurrentItem(sets.front());
        const auto found = list->FieldList()->findItems(q(field), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << field;
        QListWidget* fields = list->FieldList();
        std::unique_ptr<QMimeData> data(
            fields->model()->mimeData({fields->model()->index(fields->row(found.front()), 0)}));
        ASSERT_TRUE(data);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(designer_.Page(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(designer_.Page(), &drop);
    }

    // A click on the page below the bands, which selects nothing, then Shift and a
    // click on each object at those points.
    void Select(std::initializer_list<QPoint> points)
    {
        QTest::mouseClick(designer_.Page(), Qt::LeftButton, {}, QPoint(400, 800));
        for (QPoint p : points)
            QTest::mouseClick(designer_.Page(), Qt::LeftButton, Qt::ShiftModifier, p);
    }

    // The viewer's row of that name made current and the value typed into it, or,
    // with no value, its editor opened; Enter either way.
    void SetRow(TnqInspForm& viewer, const char* row, const char* value)
    {
        const int index = viewer.Rows().IndexOf(row);
        ASSERT_GE(index, 0) << row;
        viewer.SelectRow(index);
        if (value) {
            viewer.Editor()->selectAll();
            QTest::keyClicks(viewer.Editor(), q(value));
        }
        QTest::keyClick(viewer.Editor(), Qt::Key_Return);
        if (value) {
            EXPECT_EQ(viewer.Editor()->text(), q(value)) << row;
        }
    }

    // A frame drawn with the chosen tool, from corner to corner.
    void Draw(QPoint from, QPoint to)
    {
        QWidget* page = designer_.Page();
        QTest::mousePress(page, Qt::LeftButton, {}, from);
        QTest::mouseMove(page, to);
        QTest::mouseRelease(page, Qt::LeftButton, {}, to);
    }

    // The text toolbar's font size box.
    void FontSize(int size)
    {
        for (QComboBox* box : designer_.ToolBar("Text")->findChildren<QComboBox*>()) {
            if (box->toolTip() == q("字体大小")) {
                box->setCurrentText(QString::number(size));
                return;
            }
        }
        ADD_FAILURE() << "no font size box";
    }

private:
    TnqDesignerForm& designer_;
};

// "page Name:text" of every object of the built pages.
std::vector<std::string> printedObjects(const std::string& preparedFile)
{
    TnqReport report;
    LoadPrepared(report, preparedFile);
    const nqreport::Json dump = nqreport::dumpPreparedPages(preparedPages(report), {});
    std::vector<std::string> printed;
    const nqreport::Json::Array& pages = dump.find("Pages")->asArray("Pages");
    for (size_t page = 0; page < pages.size(); ++page) {
        for (const nqreport::Json& object : pages[page].find("Objects")->asArray("Objects")) {
            std::string text;
            for (const nqreport::Json& line : object.find("ExpandedText")->asArray("ExpandedText"))
                text += line.asString("line");
            std::erase(text, '\x01');
            printed.push_back(std::to_string(page + 1) + " " +
                              object.find("Name")->asString("Name") + ":" + text);
        }
    }
    return printed;
}

// Where the saved template goes when it differs from the expected one, for reading and,
// after a deliberate change, for copying over tests/tools/nqdesigner_walkthrough.json.
std::string keepActual(const std::string& json)
{
    const std::string path =
        (fs::temp_directory_path() / "nqdesigner_walkthrough.actual.json").string();
    std::ofstream(path, std::ios::binary) << json;
    return path;
}

// The first line where two texts differ, numbered from 1, or 0 when they are equal.
size_t firstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return 0;
    std::istringstream left(a), right(b);
    std::string l, r;
    for (size_t line = 1;; ++line) {
        const bool moreLeft = bool(std::getline(left, l));
        const bool moreRight = bool(std::getline(right, r));
        if (!moreLeft && !moreRight)
            return line; // only the last line's end differs
        if (moreLeft != moreRight || l != r)
            return line;
    }
}

} // namespace

TEST_F(Walkthrough, ATransferListMadeFromAnEmptyPagePrintsItsRowsTotalAndPages)
{
    int quantitySum = 0;
    nqreport::BuildOptions data;
    data.data = {{"Transfers", folder.write("transfers.csv", transferRows(quantitySum))}};
    const std::string saved = (folder.path() / "transfer_list.json").string();
    {
        // nqdesigner --data Transfers=transfers.csv, with no template: one empty page.
        platform::Component form(nullptr, "nqdesignerForm");
        std::vector<std::string> warnings;
        nqreport::addData(form, data, warnings);
        ASSERT_TRUE(warnings.empty());
        auto* report = new TnqReport(&form, "nqReport1");
        TnqDesignerForm designer(*report);
        designer.AddTemplateFormat(nqdesigner::jsonTemplateFormat());
        designer.show();
        Author author(designer);
        ASSERT_EQ(report->Pages.Count(), 1);
        ASSERT_TRUE(report->Pages[0].Objects.empty());

        // 文件 > 页面设置: A4 upright with margins of 10 mm; 文件 > 报表设置: two passes,
        // so that the page footer knows the page count.
        bool paged = false, twoPass = false;
        whenModal<TnqPgoptForm>([&](TnqPgoptForm& options) {
            auto* paper = options.findChild<QComboBox*>("Paper");
            ASSERT_NE(paper, nullptr);
            paper->setCurrentIndex(paper->findText("A4 210 x 297 mm"));
            ASSERT_EQ(paper->currentText(), "A4 210 x 297 mm");
            options.findChild<QRadioButton*>("Portrait")->setChecked(true);
            for (const char* margin : {"Left", "Top", "Right", "Bottom"}) {
                auto* field = options.findChild<QLineEdit*>(margin);
                ASSERT_NE(field, nullptr) << margin;
                field->selectAll();
                QTest::keyClicks(field, "10");
            }
            options.accept();
            paged = true;
        });
        designer.Action(DesignerAction::PageOptions)->trigger();
        whenModal<TnqDocOptForm>([&](TnqDocOptForm& options) {
            auto* passes = options.findChild<QCheckBox*>("TwoPass");
            ASSERT_NE(passes, nullptr);
            EXPECT_EQ(passes->text(), q("两遍报表(&T)"));
            passes->setChecked(true);
            options.accept();
            twoPass = true;
        });
        designer.Action(DesignerAction::ReportOptions)->trigger();
        ASSERT_TRUE(paged && twoPass);

        // 文件 > 数据字典, "Band 数据源": the rows' data source listed as 调拨明细.
        bool named = false;
        whenModal<TnqDictForm>([&](TnqDictForm& dictionary) {
            EXPECT_EQ(dictionary.windowTitle(), q("数据字典"));
            dictionary.Tabs()->setCurrentIndex(2);
            ASSERT_EQ(dictionary.Tabs()->tabText(2), q("Band 数据源"));
            const auto found = dictionary.BandList()->findItems("nqTransfers", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            dictionary.BandList()->setCurrentItem(found.front(),
                                                  QItemSelectionModel::ClearAndSelect);
            dictionary.AddBandSources(); // ">"
            QTreeWidgetItem* sources = dictionary.BandTree()->topLevelItem(0);
            ASSERT_EQ(sources->childCount(), 1);
            dictionary.BandTree()->setCurrentItem(sources->child(0));
            EXPECT_EQ(dictionary.BandAliasBox()->text(), "nqTransfers"); // its own name first
            dictionary.BandAliasBox()->selectAll();
            dictionary.BandAliasBox()->insert(q("调拨明细")); // as an input method types it
            QTest::keyClick(dictionary.BandAliasBox(), Qt::Key_Return);
            dictionary.accept();
            named = true;
        });
        designer.Action(DesignerAction::Dictionary)->trigger();
        ASSERT_TRUE(named);

        // The bands: the title, the column captions of every page, the rows, the total,
        // the page number, between the margins (36 to 720 across).
        author.Band(btReportTitle, {36, 36}, {720, 76});
        author.Band(btPageHeader, {36, 92}, {720, 116});
        author.Band(btMasterData, {36, 132}, {720, 156}, "调拨明细");
        author.Band(btReportSummary, {36, 172}, {720, 196});
        author.Band(btPageFooter, {36, 212}, {720, 236});

        // The texts, each typed into the text editor that opens when it is drawn.
        author.Text({36, 40}, {720, 72}, "卷烟调拨明细");
        const int left[] = {36, 132, 228, 324, 516, 612};
        const char* captions[] = {"单号", "日期", "调出仓库", "商品", "数量"};
        for (int i = 0; i < 5; ++i)
            author.Text({left[i], 92}, {left[i + 1], 116}, captions[i]);
        author.Text({324, 172}, {516, 196}, "合计");
        // The total's field chosen in the text editor's field window.
        author.Text({516, 172}, {612, 196}, "[SUM({field})]", "QTY");
        author.Text({36, 212}, {720, 236}, "第 [PAGE#] 页 / 共 [TOTALPAGES] 页");

        // The fields, dragged from the field list into the rows' band.
        designer.Action(DesignerAction::FieldList)->trigger();
        const char* fields[] = {"DOC_NO", "DATE", "WAREHOUSE_NAME", "GOODS", "QTY"};
        for (int i = 0; i < 5; ++i)
            author.DropField("Transfers", fields[i], {left[i] + 4, 136});

        // The look, through the text and frame toolbars on what is selected: the title
        // large, bold and centred; captions framed, bold and centred; the rows and the
        // total framed and in the middle of their height, the figures right-aligned; the
        // page number centred.
        author.Select({{378, 56}});
        author.FontSize(16);
        author.Tool("Text", "粗体")->trigger();
        author.Tool("Text", "中间对齐")->trigger();
        author.Select({{44, 104}, {140, 104}, {236, 104}, {332, 104}, {524, 104}});
        author.Tool("Frame", "有框线")->trigger();
        author.Tool("Text", "粗体")->trigger();
        author.Tool("Text", "中间对齐")->trigger();
        author.Tool("Text", "垂向中间对齐")->trigger();
        author.Select(
            {{44, 140}, {140, 140}, {236, 140}, {332, 140}, {524, 140}, {332, 184}, {524, 184}});
        author.Tool("Frame", "有框线")->trigger();
        author.Tool("Text", "垂向中间对齐")->trigger();
        author.Select({{524, 140}, {524, 184}});
        author.Tool("Text", "右对齐")->trigger();
        author.Select({{378, 224}});
        author.Tool("Text", "中间对齐")->trigger();

        // The object viewer, shown beside the designer: the fields as high as their band,
        // the goods as wide as their caption, the date written yyyy-mm-dd through
        // "变量格式", and names for the quantity, the total and the page number.
        if (!TnqInspForm::Of(designer) || !TnqInspForm::Of(designer)->isVisible())
            designer.Action(DesignerAction::ObjectViewer)->trigger();
        TnqInspForm* viewer = TnqInspForm::Of(designer);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), q("对象查看器"));
        author.Select({{44, 140}, {140, 140}, {236, 140}, {332, 140}, {524, 140}});
        author.SetRow(*viewer, "Height", "24");
        author.Select({{332, 140}});
        author.SetRow(*viewer, "Width", "192");
        author.Select({{140, 140}});
        bool formatted = false;
        whenModal<TnqFmtForm>([&](TnqFmtForm& format) {
            EXPECT_EQ(format.windowTitle(), q("变量格式"));
            format.Categories()->setCurrentRow(2);
            ASSERT_EQ(format.Categories()->currentItem()->text(), q("日期"));
            format.Kinds()->setCurrentRow(format.Kinds()->count() - 1);
            ASSERT_EQ(format.Kinds()->currentItem()->text(), q("自定义"));
            format.Pattern()->setText("yyyy-mm-dd");
            format.accept();
            formatted = true;
        });
        author.SetRow(*viewer, "DisplayFormat", nullptr);
        EXPECT_TRUE(formatted);
        const std::pair<QPoint, const char*> names[] = {
            {{524, 140}, "Qty"}, {{524, 184}, "Total"}, {{378, 224}, "PageNo"}};
        for (const auto& [at, name] : names) {
            author.Select({at});
            author.SetRow(*viewer, "Name", name);
        }

        // 保存(&a)... with a .json name keeps the JSON form.
        ui.fileAnswers.push_back(saved);
        designer.Action(DesignerAction::SaveAs)->trigger();
        EXPECT_EQ(designer.FileName(), saved);
        EXPECT_FALSE(designer.Document().Modified());
        EXPECT_TRUE(ui.messages.empty());
        designer.close();
    }

    // The saved template, in the form `nqreport template convert` writes, against the
    // expected one beside this test. After a deliberate change to the walk-through, copy
    // the file named in the failure over tests/tools/nqdesigner_walkthrough.json and read
    // it through before committing it.
    const std::string json = readFile(saved);
    const std::string expected =
        readFile(std::string(NQ_SOURCE_DIR) + "/tests/tools/nqdesigner_walkthrough.json");
    if (const size_t line = firstDifference(json, expected))
        ADD_FAILURE() << "the saved template differs from the expected one at line " << line
                      << "; it is kept as " << keepActual(json);

    // Built as `nqreport build transfer_list.json --data Transfers=transfers.csv` builds it.
    data.templatePath = saved;
    data.preparedFile = (folder.path() / "out.nqp").string();
    const nqreport::BuildResult result = nqreport::buildReport(data, nullptr);
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(result.pages, 2);

    std::map<std::string, std::vector<std::string>> byName; // "page Name" -> texts
    for (const std::string& line : printedObjects(data.preparedFile)) {
        const size_t colon = line.find(':');
        byName[line.substr(0, colon)].push_back(line.substr(colon + 1));
    }
    EXPECT_EQ(byName["1 Memo1"], std::vector<std::string>{"卷烟调拨明细"});
    EXPECT_EQ(byName["2 Memo1"], std::vector<std::string>{});
    int rows = 0, sum = 0;
    for (const char* page : {"1", "2"}) {
        EXPECT_EQ(byName[std::string(page) + " Memo2"], std::vector<std::string>{"单号"});
        for (const std::string& qty : byName[std::string(page) + " Qty"]) {
            ++rows;
            sum += std::stoi(qty);
        }
    }
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(sum, quantitySum);
    EXPECT_FALSE(byName["1 Qty"].empty());
    // The rows in the data's order, the first on the first page and the last on the last.
    ASSERT_FALSE(byName["1 Memo10"].empty());
    ASSERT_FALSE(byName["2 Memo10"].empty());
    EXPECT_EQ(byName["1 Memo10"].front(), "20240101");
    EXPECT_EQ(byName["2 Memo10"].back(), std::to_string(20240100 + kRows));
    ASSERT_FALSE(byName["1 Memo11"].empty());
    EXPECT_EQ(byName["1 Memo11"].front(), "2024-01-02"); // the display format chosen
    EXPECT_EQ(byName["1 Total"], std::vector<std::string>{});
    EXPECT_EQ(byName["2 Total"], std::vector<std::string>{std::to_string(quantitySum)});
    EXPECT_EQ(byName["1 PageNo"], std::vector<std::string>{"第 1 页 / 共 2 页"});
    EXPECT_EQ(byName["2 PageNo"], std::vector<std::string>{"第 2 页 / 共 2 页"});
}
