// The rich text object in the designer, offscreen: inserted with its button on the object
// toolbar and drawn on the page; its "Rich Edit" window opened by a double click, Enter and
// the object viewer's "Lines" row, with one undo step for what "保存退出" keeps and none for
// "取消"; the viewer's TextOnly row; the context menu's "只能是文本" on the selection.

#include "designer/designer_editors.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/property_window.h"
#include "designer_window_fixture.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/output/qt/rich_form.h"
#include "platform/qt/qt_rich_text.h"
#include "platform/qt/qt_text.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace nq;

namespace {

class RichTextDesignerTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        previousEngine_ = platform::installRichTextEngine(&engine_);
        registerRichObject();
        designerWindows().Clear();
        registerDesignerEditors();
        report = std::make_unique<TnqReport>();
        report->Pages.Add();
    }
    void TearDown() override
    {
        designerWindows().Clear();
        report.reset();
        addInRegistry().clear();
        platform::installRichTextEngine(previousEngine_);
        DesignerWindowTest::TearDown();
    }

    TnqRichView& addRich(int left, int top, const std::u32string& content)
    {
        auto* rich = dynamic_cast<TnqRichView*>(
            report->CreateObject(report->Pages[0], otAddIn, kRichViewClassName));
        EXPECT_NE(rich, nullptr);
        rich->Left = left;
        rich->Top = top;
        rich->Width = 200;
        rich->Height = 60;
        rich->RichEdit.append(content, platform::RichCharFormat());
        return *rich;
    }

    // Answers the next "Rich Edit" window: types at the end of its text, then closes it
    // with `closing`. Counts the windows it answered.
    void answerNextWindow(TextId closing, std::u32string typed)
    {
        QTimer::singleShot(0, [this, closing, typed] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = dynamic_cast<TnqRichForm*>(w);
                if (!window || !window->isVisible())
                    continue;
                ++windowsAnswered;
                window->editor().setCaret(window->editor().document().length());
                window->editor().typeText(typed);
                // The last action of that caption: "取消" also names undo, which comes first.
                QAction* last = nullptr;
                for (QAction* a : window->findChildren<QAction*>())
                    if (a->text() == platform::toQString(text(closing)))
                        last = a;
                ASSERT_NE(last, nullptr);
                last->trigger();
            }
        });
    }

    // Dark pixels of the page inside the rectangle.
    static int darkPixels(QWidget& page, const QRect& area)
    {
        const QImage image = page.grab(area).toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        return dark;
    }

    std::unique_ptr<TnqReport> report;
    int windowsAnswered = 0;

private:
    platform::QtRichTextEngine engine_;
    platform::RichTextEngine* previousEngine_ = nullptr;
};

} // namespace

TEST_F(RichTextDesignerTest, InsertedFromTheObjectToolbarAndDrawnOnThePage)
{
    TnqDesignerForm form(*report);
    form.show();
    QAction* button = nullptr;
    for (QAction* a : form.ToolBar("Objects")->actions())
        if (a->data().toString() == kRichViewClassName)
            button = a;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    button->trigger();
    QWidget* page = form.Page();
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(48, 48));
    QTest::mouseMove(page, QPoint(248, 108));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(248, 108));
    ASSERT_EQ(report->Pages[0].Objects.size(), 1u);
    auto* rich = dynamic_cast<TnqRichView*>(report->Pages[0].Objects[0].get());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->Name, "Rich1");
    EXPECT_EQ(form.Document().CurrentObject(), rich);
    EXPECT_TRUE(form.Document().CanUndo());

    // Empty, the object shows no text; with content its text is drawn inside it.
    const QRect inside(rich->Left + 4, rich->Top + 4, rich->Width - 8, rich->Height - 8);
    QApplication::processEvents();
    const int empty = darkPixels(*page, inside);
    platform::RichCharFormat large;
    large.size = 40;
    rich->RichEdit.append(U"MMMM", large);
    page->update();
    QApplication::processEvents();
    EXPECT_GT(darkPixels(*page, inside), empty + 100);
}

TEST_F(RichTextDesignerTest, EditorOpensByDoubleClickEnterAndTheViewerWithOneUndoStep)
{
    TnqRichView& rich = addRich(40, 40, U"before");
    TnqDesignerForm form(*report);
    form.show();
    QWidget* page = form.Page();
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(60, 60));
    ASSERT_EQ(form.Document().CurrentObject(), &rich);
    ASSERT_EQ(form.Document().UndoList().Count(), 0u);

    // A double click, "保存退出": the text goes back, one undo step, modified.
    answerNextWindow(TextId::RichSaveExit, U" edited");
    QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(windowsAnswered, 1);
    EXPECT_EQ(rich.RichEdit.text(), U"before edited");
    EXPECT_EQ(form.Document().UndoList().Count(), 1u);
    EXPECT_TRUE(form.Document().Modified());

    // Enter, "取消": nothing changes and no step is added.
    form.Document().SetModified(false);
    answerNextWindow(TextId::Cancel, U" lost");
    EXPECT_TRUE(form.HandleKey(Qt::Key_Return, {}));
    EXPECT_EQ(windowsAnswered, 2);
    EXPECT_EQ(rich.RichEdit.text(), U"before edited");
    EXPECT_EQ(form.Document().UndoList().Count(), 1u);
    EXPECT_FALSE(form.Document().Modified());

    // The object viewer's "Lines" row opens the same window.
    form.HandleKey(Qt::Key_F11, {});
    TnqInspForm* viewer = TnqInspForm::Of(form);
    ASSERT_NE(viewer, nullptr);
    viewer->SelectRow(viewer->Rows().IndexOf("Lines"));
    ASSERT_TRUE(viewer->Button()->isEnabled());
    answerNextWindow(TextId::RichSaveExit, U" again");
    viewer->Button()->click();
    EXPECT_EQ(windowsAnswered, 3);
    EXPECT_EQ(rich.RichEdit.text(), U"before edited again");
    EXPECT_EQ(form.Document().UndoList().Count(), 2u);
    EXPECT_TRUE(form.Document().Modified());

    // Its TextOnly row sets the flag, as one more step.
    viewer->SelectRow(viewer->Rows().IndexOf("TextOnly"));
    viewer->Editor()->selectAll();
    QTest::keyClicks(viewer->Editor(), "True");
    QTest::keyClick(viewer->Editor(), Qt::Key_Return);
    EXPECT_TRUE(rich.hasFlag(flTextOnly));
    EXPECT_EQ(form.Document().UndoList().Count(), 3u);

    // Each step undone in turn; the object is found again by its name after each.
    form.Action(DesignerAction::Undo)->trigger();
    auto current = [&]() -> TnqRichView& {
        return dynamic_cast<TnqRichView&>(*report->Pages[0].Objects[0]);
    };
    EXPECT_FALSE(current().hasFlag(flTextOnly));
    form.Action(DesignerAction::Undo)->trigger();
    EXPECT_EQ(current().RichEdit.text(), U"before edited");
    form.Action(DesignerAction::Undo)->trigger();
    EXPECT_EQ(current().RichEdit.text(), U"before");
}

TEST_F(RichTextDesignerTest, ProtectedContentsOpenNoEditor)
{
    TnqRichView& rich = addRich(40, 40, U"fixed");
    rich.Restrictions = nqrfDontEditContents;
    TnqDesignerForm form(*report);
    form.show();
    form.Document().Select(rich);
    DesignerContext context{form, form.Document(), &rich};
    const DesignerWindowHook* hook = designerWindows().ObjectEditor(kRichViewClassName);
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE((*hook)(context));
    EXPECT_EQ(windowsAnswered, 0);
    EXPECT_FALSE(form.Document().CanUndo());
}

TEST_F(RichTextDesignerTest, TextOnlyMenuEntryTogglesEverySelectedObjectAsOneStep)
{
    // The band first, as the designer keeps them; the last selected object is on top.
    auto* band = dynamic_cast<TnqBandView*>(report->CreateObject(report->Pages[0], otBand));
    ASSERT_NE(band, nullptr);
    band->Top = 300;
    band->Height = 30;
    band->Flags = 0;
    TnqRichView& first = addRich(40, 40, U"one");
    TnqRichView& locked = addRich(40, 200, U"three");
    locked.Restrictions = nqrfDontModify;
    TnqRichView& second = addRich(40, 120, U"two");
    TnqDesignerForm form(*report);
    form.show();
    DesignerDocument& doc = form.Document();
    for (TnqView* v : std::initializer_list<TnqView*>{&first, band, &locked, &second})
        doc.Select(*v, true);

    // The right button over a selected object keeps the selection and opens the menu.
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* menu = dynamic_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text() == QString::fromUtf8("只能是文本")) {
                seen = a->isChecked() ? "checked" : "unchecked";
                a->trigger();
            }
        }
        menu->close();
    });
    QTest::mouseClick(form.Page(), Qt::RightButton, {}, QPoint(60, 130));
    ASSERT_EQ(seen, "unchecked");
    EXPECT_EQ(doc.SelectionCount(), 4);
    EXPECT_TRUE(first.hasFlag(flTextOnly));
    EXPECT_TRUE(second.hasFlag(flTextOnly));
    EXPECT_FALSE(locked.hasFlag(flTextOnly));
    EXPECT_EQ(band->Flags, 0);
    EXPECT_EQ(doc.UndoList().Count(), 1u);
    EXPECT_TRUE(doc.Modified());

    // Chosen again (now checked), the entry clears them; undone, they are set again.
    TnqContextMenu items = doc.ObjectMenuItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].Checked);
    doc.RunObjectMenuItem(items[0]);
    EXPECT_FALSE(first.hasFlag(flTextOnly));
    EXPECT_FALSE(second.hasFlag(flTextOnly));
    ASSERT_TRUE(doc.Undo());
    int set = 0;
    for (const auto& v : report->Pages[0].Objects)
        set += v->ObjectType == otAddIn && v->hasFlag(flTextOnly);
    EXPECT_EQ(set, 2);

    // A locked object on top offers no entry of its own (it was in no undo step).
    doc.ClearSelection();
    doc.Select(locked);
    EXPECT_TRUE(doc.ObjectMenuItems().empty());
}

TEST_F(RichTextDesignerTest, InsertExpressionAsksTheDesignersBuilder)
{
    TnqRichView& rich = addRich(40, 40, U"Total ");
    std::vector<std::string> answers = {"[Qty] * 2", "[Qty]"};
    designerWindows().RegisterExpressionBuilder(
        [&](TnqReport&, const std::string&) -> std::optional<std::string> {
            std::string answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    TnqDesignerForm form(*report);
    form.show();
    QTimer::singleShot(0, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<TnqRichForm*>(w);
            if (!window || !window->isVisible())
                continue;
            ++windowsAnswered;
            window->editor().setCaret(window->editor().document().length());
            window->action(text(TextId::RichInsertExpression))->trigger();
            window->action(text(TextId::RichInsertExpression))->trigger();
            window->action(text(TextId::RichSaveExit))->trigger();
        }
    });
    form.OpenObjectEditor(rich, false);
    EXPECT_EQ(windowsAnswered, 1);
    // One bracketed expression each, as the text editor inserts them.
    EXPECT_EQ(rich.RichEdit.text(), U"Total [[Qty] * 2][Qty]");
}
