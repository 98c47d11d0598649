// The field list window beside the designer, offscreen: a field dragged from it onto the
// page becomes a text object holding the field; one window at most; the caption's double
// click folds and unfolds it; its splitter position and visibility are kept; it lists the
// dictionary again after the dictionary editor's OK.

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/field_list_dialog.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "engine/printer/printer_model.h"
#include "platform/client_dataset.h"
#include "platform/components.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace nq;

namespace {

// Returns the row of the item whose text matches exactly, or -1 when none does.
int rowOf(const QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.front());
}

// Collects every item's text in list order, so whole lists can be compared.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The negative y puts the point above the client area, in the caption. sendEvent delivers the
// non-client double click straight to the widget, with no window manager involved.
void doubleClickCaption(QWidget* window)
{
    QMouseEvent click(QEvent::NonClientAreaMouseButtonDblClick, QPointF(20, -10),
                      window->mapToGlobal(QPointF(20, -10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &click);
}

// A designer on a report whose form holds two datasets, shown as Table1 and Stores.
class FieldListTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // The remembered choices are cleared so the field list starts on its first dataset. The
        // aliases give the two datasets the shown names the tests compare against.
        chooserMemory() = {};
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        owner = std::make_unique<platform::Form>("MainForm");
        auto* goods = new platform::ClientDataSet(owner.get(), "cds_Goods");
        goods->addField("QTY", platform::FieldType::Integer);
        goods->addField("NAME", platform::FieldType::String, 20);
        auto* stores = new platform::ClientDataSet(owner.get(), "cds_Stores");
        stores->addField("CODE", platform::FieldType::String, 4);
        report = new TnqReport(owner.get(), "Report1"); // freed with the form
        report->Pages.Add();
        report->Dictionary.FieldAliases = {{"cds_Goods", "Table1"}, {"cds_Stores", "Stores"}};
        registerFieldList();
    }
    void TearDown() override
    {
        // The window registry is cleared, and the form that owns the report is freed, before the
        // base fixture tears down.
        designerWindows().Clear();
        owner.reset();
        chooserMemory() = {};
        DesignerWindowTest::TearDown();
    }

    std::unique_ptr<platform::Form> owner;
    TnqReport* report = nullptr;
};

} // namespace

TEST_F(FieldListTest, AFieldDraggedOntoThePageBecomesATextObject)
{
    TnqDesignerForm designer(*report);
    designer.show();
    EXPECT_FALSE(designer.OpenWindow(DesignerWindow::FieldList)) << "showing changes nothing";
    TnqInsFieldsForm* list = TnqInsFieldsForm::Of(designer);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8("插入数据字段"));
    // Datasets are listed by shown name, sorted, and the first one is current.
    EXPECT_EQ(texts(list->DatasetList()), (QStringList{"Stores", "Table1"}));
    EXPECT_EQ(list->DatasetList()->currentRow(), 0);
    EXPECT_EQ(texts(list->FieldList()), (QStringList{"CODE"}));
    // Changing the dataset refills the fields and records the shown name in the field list's own
    // memory slot.
    list->DatasetList()->setCurrentRow(1);
    EXPECT_EQ(texts(list->FieldList()), (QStringList{"NAME", "QTY"}));
    EXPECT_EQ(chooserMemory().FieldListDataset, "Table1");
    EXPECT_EQ(chooserMemory().FieldChooserDataset, "") << "the field chooser keeps its own";

    // The drag starts from the list's own mime data, as a mouse drag would.
    QListWidget* fields = list->FieldList();
    // The model's mimeData is what a mouse drag would carry. The field MIME type holds the same
    // alias-based reference that the field chooser answers.
    const QModelIndex qty = fields->model()->index(rowOf(fields, "QTY"), 0);
    std::unique_ptr<QMimeData> data(fields->model()->mimeData({qty}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(TnqDesignerPage::FieldMimeType()).toStdString(), "Table1.\"QTY\"");

    QWidget* page = designer.Page();
    const QPoint at(120, 80);
    // Both the enter and the move must be accepted for the drop to be delivered as in a real drag.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_TRUE(designer.Surface().HoverFrame()) << "the coming text's frame follows the mouse";
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);

    // The dropped object is found by its text: the reference bracketed the way bracketName
    // brackets it.
    const TnqView* dropped = nullptr;
    for (const auto& object : report->Pages[0].Objects)
        if (object->Memo == StringList{"[Table1.\"QTY\"]"})
            dropped = object.get();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->ObjectType, otMemo);
    // Left is only checked to lie within 8 units of the drop point.
    EXPECT_NEAR(dropped->Left, at.x(), 8);
    // The drop is recorded in the document's undo history.
    EXPECT_TRUE(designer.Document().CanUndo());
}

TEST_F(FieldListTest, OneWindowFoldingSettingsAndRefilling)
{
    // The splitter position and full height are written before the designer opens the window,
    // which reads them.
    settings.writeInt(kFieldListSection, "SplitterPos", 70);
    settings.writeInt(kFieldListSection, "Height", 260);
    auto designer = std::make_unique<TnqDesignerForm>(*report);
    designer->show();
    designer->OpenWindow(DesignerWindow::FieldList);
    TnqInsFieldsForm* list = TnqInsFieldsForm::Of(*designer);
    ASSERT_NE(list, nullptr);
    designer->OpenWindow(DesignerWindow::FieldList);
    // A second OpenWindow reuses the existing window instead of making another.
    EXPECT_EQ(designer->findChildren<QWidget*>("TnqInsFieldsForm").size(), 1) << "one at most";
    EXPECT_EQ(list->DatasetList()->height(), 70);
    EXPECT_EQ(list->FullHeight(), 260);

    // The caption's double click folds the window to its caption and back.
    doubleClickCaption(list);
    EXPECT_TRUE(list->Folded());
    // When folded, the window is at most caption high and its lists are hidden.
    EXPECT_LE(list->height(), 30);
    EXPECT_FALSE(list->DatasetList()->isVisible());
    doubleClickCaption(list);
    EXPECT_FALSE(list->Folded());
    // Unfolding restores the stored full height and the splitter position.
    EXPECT_EQ(list->height(), 260);
    EXPECT_TRUE(list->DatasetList()->isVisible());
    EXPECT_EQ(list->DatasetList()->height(), 70);

    // Showing a folded window unfolds it.
    doubleClickCaption(list);
    designer->OpenWindow(DesignerWindow::FieldList);
    EXPECT_EQ(TnqInsFieldsForm::Of(*designer), list);
    EXPECT_FALSE(list->Folded());
    EXPECT_EQ(list->height(), 260);

    // The dictionary editor's OK lists the dictionary again, keeping the dataset.
    list->DatasetList()->setCurrentRow(rowOf(list->DatasetList(), "Stores"));
    bool confirmed = false;
    designerWindows().RegisterWindow(DesignerWindow::Dictionary, [&](DesignerContext&) {
        report->Dictionary.FieldAliases = {{"cds_Goods", "Goods"}, {"cds_Stores", "Stores"}};
        return confirmed;
    });
    designer->OpenWindow(DesignerWindow::Dictionary);
    EXPECT_EQ(texts(list->DatasetList()), (QStringList{"Stores", "Table1"})) << "cancelled";
    confirmed = true;
    designer->OpenWindow(DesignerWindow::Dictionary);
    EXPECT_EQ(texts(list->DatasetList()), (QStringList{"Goods", "Stores"}));
    // The current dataset is kept by its shown name, Stores, which survives the alias change.
    EXPECT_EQ(list->DatasetList()->currentItem()->text(), "Stores");
    EXPECT_EQ(texts(list->FieldList()), (QStringList{"CODE"}));

    // Hiding stores the splitter and forgets the window; the designer keeps it shown.
    list->Splitter()->setSizes({90, 170});
    designer->Document().SetModified(false);
    designer->close();
    // The designer's close records the window as visible, because it is still shown.
    EXPECT_TRUE(settings.readBool(kFieldListSection, "isVisible", false));
    // Hiding the window writes the splitter size and detaches the window from the designer.
    list->hide();
    EXPECT_EQ(settings.readInt(kFieldListSection, "SplitterPos", 0), 90);
    EXPECT_EQ(TnqInsFieldsForm::Of(*designer), nullptr);
    designer.reset();

    // A new designer brings it back where it was.
    auto again = std::make_unique<TnqDesignerForm>(*report);
    again->show();
    // The window is only back once pending events have run.
    QApplication::processEvents();
    TnqInsFieldsForm* back = TnqInsFieldsForm::Of(*again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DatasetList()->height(), 90);
    EXPECT_EQ(back->DatasetList()->currentItem()->text(), "Stores");
    back->close();
    // Closing the window before the designer records it as not visible.
    again->close();
    EXPECT_FALSE(settings.readBool(kFieldListSection, "isVisible", true));
}
