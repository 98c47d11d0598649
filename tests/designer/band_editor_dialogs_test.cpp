// The band editors' windows offscreen: a group header inserted through "插入新 band" and
// its condition set through "分组"; the data-source chooser and the cross data band's
// editor driven through their controls; the band's double-click editor dispatching on the
// band type, with undo.

#include "designer/band_editor_dialogs.h"
#include "designer/designer_form.h"
#include "designer/designer_options.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer_window_fixture.h"
#include "engine/build/user_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace nq;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::string gbk(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// Runs `step` on the modal dialog of type T as soon as it is open. A window that does
// not appear fails the test, and any other modal window is rejected so that nothing hangs.
template <typename T> void whenModal(std::function<void(T&)> step, int tries = 200)
{
    QTimer::singleShot(10, [step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<T*>(modal)) {
            step(*dialog);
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

// Rejects any modal window that opens while it lives, and counts them: for calls that
// must open none.
class NoWindowGuard {
public:
    NoWindowGuard()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++opened;
                dialog->reject();
            }
        });
        timer_.start();
    }
    int opened = 0;

private:
    QTimer timer_;
};

class BandEditorDialogsTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        settings.writeBool(kDesignerSection, "EditAfterInsert", true);
        report = new TnqReport(&form, "nqReport1");
        report->Pages.Add();
        designerWindows().Clear();
        registerBandEditors();
    }
    void TearDown() override
    {
        designerWindows().Clear();
        DesignerWindowTest::TearDown();
    }
    TnqBandView& band(uint8_t type, const std::string& name, int top)
    {
        auto b = std::make_unique<TnqBandView>(type);
        b->Name = name;
        b->Top = top;
        b->Width = 700;
        b->Height = 40;
        return static_cast<TnqBandView&>(report->Pages[0].AddObject(std::move(b)));
    }
    static QStringList texts(const QListWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

    platform::Component form{nullptr, "Form1"};
    TnqReport* report = nullptr; // owned by the form
};

} // namespace

// The page header added first makes the chooser show that type disabled. The builder stub records
// the text it was opened with and answers "Dept", which the group editor wraps as "[Dept]".
TEST_F(BandEditorDialogsTest, GroupHeaderInsertedThroughTheChooserTakesItsConditionFromTheBuilder)
{
    band(btPageHeader, "PageHeader1", 0);
    // Starts as "unset" so the check after the run proves the builder was called, and called with
    // an empty condition.
    std::string builderStart = "unset";
    designerWindows().RegisterExpressionBuilder(
        [&](TnqReport&, const std::string& text) -> std::optional<std::string> {
            builderStart = text;
            return std::string("Dept");
        });

    TnqDesignerForm designer(*report);
    designer.show();
    QAction* bandTool = nullptr;
    // The band tool is found by its tooltip among the "Objects" toolbar's actions.
    for (QAction* a : designer.ToolBar("Objects")->actions())
        if (a->toolTip() == q("插入 band"))
            bandTool = a;
    ASSERT_NE(bandTool, nullptr);

    bool sawChooser = false, sawGroupEditor = false;
    // The chooser step runs inside the chooser's modal loop. It schedules the group editor's step,
    // which keeps polling until the editor is the modal window; that happens only after
    // chooser.accept() lets the insertion go on.
    whenModal<BandTypeDialog>([&](BandTypeDialog& chooser) {
        sawChooser = true;
        EXPECT_EQ(chooser.windowTitle(), q("插入新 band"));
        EXPECT_FALSE(chooser.Button(btPageHeader)->isEnabled());
        EXPECT_TRUE(chooser.Button(btReportTitle)->isChecked()); // the first enabled type
        EXPECT_TRUE(chooser.Button(btGroupHeader)->isEnabled());
        chooser.Button(btGroupHeader)->click();
        whenModal<GroupDialog>([&](GroupDialog& editor) {
            sawGroupEditor = true;
            EXPECT_EQ(editor.windowTitle(), q("分组"));
            EXPECT_EQ(editor.InsertButton()->toolTip(), q("插入数据字段"));
            QTest::mouseClick(editor.InsertButton(), Qt::LeftButton);
            EXPECT_EQ(editor.Condition()->text(), q("[Dept]"));
            editor.accept();
        });
        chooser.accept();
    });
    // Triggering the tool and clicking the page blocks inside the modal loops until both steps
    // have closed their windows. So the checks below see the finished insertion.
    bandTool->trigger();
    QTest::mouseClick(designer.Page(), Qt::LeftButton, {}, QPoint(40, 200));
    ASSERT_TRUE(sawChooser);
    ASSERT_TRUE(sawGroupEditor);
    // The condition was empty when the insert button was pressed, so the builder received "".
    EXPECT_EQ(builderStart, "");

    // The page header plus the inserted group header.
    ASSERT_EQ(report->Pages[0].Objects.size(), 2u);
    auto* group = dynamic_cast<TnqBandView*>(designer.Document().CurrentObject());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->bandType(), btGroupHeader);
    EXPECT_EQ(group->FormatString, "[Dept]");
    EXPECT_TRUE(designer.Document().Modified());

    // The condition is one undo step; the insertion the one before.
    ASSERT_TRUE(designer.Document().Undo());
    // The band is read again from the page after the undo instead of through the earlier pointer.
    EXPECT_EQ(static_cast<TnqBandView&>(*report->Pages[0].Objects.back()).FormatString, "");
    ASSERT_TRUE(designer.Document().Undo());
    EXPECT_EQ(report->Pages[0].Objects.size(), 1u);
}

TEST_F(BandEditorDialogsTest, DataSourceChooserListsAliasesAndKeepsTheCountForTheVirtualDataSet)
{
    // Both datasets exist, but only nqDBDataSet3 has an alias. With aliases present, the list
    // holds "[无]", "虚拟数据集" and the aliases, so nqDBDataSet1 is not offered.
    new TnqUserDataset(&form, "nqDBDataSet1");
    new TnqUserDataset(&form, "nqDBDataSet3");
    report->Dictionary.BandDatasources = {{"nqDBDataSet3", gbk("公司")}};

    DataSourceDialog opened(*report, "nqDBDataSet3");
    EXPECT_EQ(opened.windowTitle(), q("Band 数据源"));
    EXPECT_EQ(texts(*opened.List()), (QStringList{q("[无]"), q("虚拟数据集"), q("公司")}));
    EXPECT_EQ(opened.List()->currentRow(), 2);
    // The count field is enabled only while the "虚拟数据集" row is current.
    EXPECT_FALSE(opened.Count()->isEnabled());
    // The alias is shown, but the dataset's own name comes back as the stored text.
    EXPECT_EQ(opened.DataSourceText(), "nqDBDataSet3");

    // A numeric text opens on the "虚拟数据集" row with the number in the count field.
    DataSourceDialog counted(*report, "12");
    EXPECT_EQ(counted.List()->currentRow(), 1);
    EXPECT_TRUE(counted.Count()->isEnabled());
    EXPECT_EQ(counted.Count()->text(), q("12"));
    // Moving to row 0 disables the count, and the result is the "[无]" text itself in GBK.
    counted.List()->setCurrentRow(0);
    EXPECT_FALSE(counted.Count()->isEnabled());
    EXPECT_EQ(counted.DataSourceText(), gbk("[无]"));

    // Choosing "虚拟数据集", typing 5 (letters are refused) and a double click accepts.
    DataSourceDialog chooser(*report, "");
    chooser.show();
    EXPECT_EQ(chooser.List()->currentRow(), 0);
    chooser.List()->setCurrentRow(1);
    QTest::keyClicks(chooser.Count(), "x5");
    EXPECT_EQ(chooser.Count()->text(), q("5"));
    // The first click makes the row current, and the double click on it then accepts the dialog,
    // returning the typed count.
    const QPoint at = chooser.List()->visualItemRect(chooser.List()->item(1)).center();
    QTest::mouseClick(chooser.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(chooser.List()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.DataSourceText(), "5");
}

TEST_F(BandEditorDialogsTest, CrossEditorKeepsASourcePerBand)
{
    new TnqUserDataset(&form, "nqDBDataSet1");
    band(btMasterData, "MasterData1", 40);
    band(btDetailData, "DetailData1", 100);
    // The cross band's text holds a pair for DetailData1 only, so MasterData1 shows "[无]" and
    // DetailData1 shows the count 3.
    TnqBandView& cross = band(btCrossData, "CrossData1", 0);
    cross.FormatString = "DetailData1=3;";

    CrossSourceDialog dialog(*report, report->Pages[0], cross.FormatString);
    dialog.show();
    EXPECT_EQ(texts(*dialog.Bands()),
              (QStringList{q("MasterData1: 主项数据"), q("DetailData1: 细项数据")}));
    EXPECT_EQ(dialog.Bands()->currentRow(), 0);
    EXPECT_EQ(dialog.Source()->currentText(), q("[无]")); // "0": no pair for the band
    // The dataset picked for row 0 is kept when another row is selected, as the composed text
    // below shows.
    dialog.Source()->setCurrentIndex(dialog.Source()->findText("nqDBDataSet1"));

    dialog.Bands()->setCurrentRow(1);
    EXPECT_EQ(dialog.Source()->currentText(), q("虚拟数据集"));
    EXPECT_EQ(dialog.Count()->text(), q("3"));
    EXPECT_TRUE(dialog.Count()->isEnabled());
    dialog.Count()->selectAll();
    QTest::keyClicks(dialog.Count(), "7");
    // Pairs are written in the list's band order, each closed by ";".
    EXPECT_EQ(dialog.DataSourceText(), "MasterData1=nqDBDataSet1;DetailData1=7;");

    dialog.Bands()->setCurrentRow(0);
    // Returning to row 0 shows the dataset kept for it. The count is disabled because a dataset,
    // not "虚拟数据集", is chosen.
    EXPECT_EQ(dialog.Source()->currentText(), q("nqDBDataSet1"));
    EXPECT_FALSE(dialog.Count()->isEnabled());
}

TEST_F(BandEditorDialogsTest, DoubleClickOpensTheBandsEditorAndPropertyRowTheChooser)
{
    new TnqUserDataset(&form, "nqDBDataSet1");
    TnqBandView& cross = band(btCrossData, "CrossData1", 0);
    TnqBandView& data = band(btMasterData, "MasterData1", 100);
    band(btPageFooter, "PageFooter1", 300);
    TnqDesignerForm designer(*report);
    designer.show();
    DesignerDocument& doc = designer.Document();

    // A data band: the chooser; choosing a dataset stores it.
    whenModal<DataSourceDialog>([](DataSourceDialog& chooser) {
        chooser.List()->setCurrentRow(chooser.List()->count() - 1);
        chooser.accept();
    });
    // The click at y 110 selects MasterData1, which spans 100 to 140. The double click then opens
    // that band's editor.
    QTest::mouseClick(designer.Page(), Qt::LeftButton, {}, QPoint(300, 110));
    QTest::mouseDClick(designer.Page(), Qt::LeftButton, {}, QPoint(300, 110));
    EXPECT_EQ(data.FormatString, "nqDBDataSet1");

    // The cross data band: its editor through the viewer's row, cancelled.
    whenModal<CrossSourceDialog>([](CrossSourceDialog& editor) {
        editor.Source()->setCurrentIndex(1);
        editor.reject();
    });
    DesignerContext context{designer, doc, &cross};
    const DesignerWindowHook* row =
        designerWindows().PropertyEditorHook(PropertyEditor::DataSource);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE((*row)(context));
    EXPECT_EQ(cross.FormatString, "");

    // A page footer has no editor; a band that may not be modified opens none.
    NoWindowGuard guard;
    // Objects[2] is PageFooter1, in the order the bands were added.
    DesignerContext footer{designer, doc, report->Pages[0].Objects[2].get()};
    EXPECT_FALSE(editBand(footer));
    // nqrfDontModify on the data band keeps its editor from opening.
    data.Restrictions = nqrfDontModify;
    DesignerContext locked{designer, doc, &data};
    EXPECT_FALSE(editBand(locked));
    EXPECT_EQ(guard.opened, 0);

    // The one undo step is the data source stored on MasterData1, which is Objects[1].
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(static_cast<TnqBandView&>(*report->Pages[0].Objects[1]).FormatString, "");
}

TEST_F(BandEditorDialogsTest, CrossEditorShowsNoWindowWithoutBandsToList)
{
    // Only a page header sits beside the cross band. The editor has no bands to list, so it opens
    // nothing, returns false and leaves nothing to undo.
    TnqBandView& cross = band(btCrossData, "CrossData1", 0);
    band(btPageHeader, "PageHeader1", 60);
    TnqDesignerForm designer(*report);
    DesignerContext context{designer, designer.Document(), &cross};
    NoWindowGuard guard;
    EXPECT_FALSE(editBand(context));
    EXPECT_EQ(guard.opened, 0);
    EXPECT_FALSE(designer.Document().CanUndo());
}
