// The rich text editor window, off screen: its captions, typing, the toolbar, the ruler,
// files and the way it hands the text back.

#include "engine/core/string_table.h"
#include "engine/model/rich_view.h"
#include "engine/output/qt/rich_form.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_rich_text.h"
#include "platform/qt/qt_text.h"
#include "platform/rich_text_rtf.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tests/platform/widget_application.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace nq;

namespace {

class RichForm : public ::testing::Test {
protected:
    // Installs a Qt rich text engine and a scripted UI, keeping the previous ones. It then shows a
    // 600 by 400 form and processes events so the form is laid out before any test runs.
    void SetUp() override
    {
        ensureWidgetApplication();
        previousEngine_ = platform::installRichTextEngine(&engine_);
        previousServices_ = platform::installServices({&ui, nullptr, nullptr});
        form = std::make_unique<TnqRichForm>();
        form->resize(600, 400);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form is destroyed before the services and engine it was created with are restored,
        // in the reverse of the order SetUp installed them.
        form.reset();
        installRichEditor(nullptr);
        platform::installServices(previousServices_);
        platform::installRichTextEngine(previousEngine_);
    }

    // Finds the form action whose caption is the string-table text for id. A missing action fails
    // the expectation, with the caption printed as UTF-8.
    QAction& act(TextId id)
    {
        QAction* a = form->action(text(id));
        EXPECT_NE(a, nullptr) << textUtf8(id);
        return *a;
    }

    // Records messages and prompts, and answers file dialogs from fileAnswers in order.
    platform::ScriptedUi ui;
    std::unique_ptr<TnqRichForm> form;

private:
    platform::QtRichTextEngine engine_;
    platform::RichTextEngine* previousEngine_ = nullptr;
    platform::Services previousServices_;
};

// Puts the process id in the name so that concurrent test runs do not share files, for example
// "nq-rich-1234-a.rtf".
std::string scratchFile(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            ("nq-rich-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

} // namespace

TEST_F(RichForm, HasTheCaptionsOfItsToolbar)
{
    EXPECT_EQ(form->windowTitle(), QString("Rich Edit"));
    // Captions are written in UTF-8 here and converted to GBK before lookup, because form->action
    // is looked up by GBK text.
    for (const char* caption :
         {"打开...", "保存...", "取消", "粗体", "斜体", "下划线", "左对齐", "中间对齐", "右对齐",
          "列表", "字体", "插入表达式", "显示帮助", "保存退出"})
        EXPECT_NE(form->action(platform::utf8ToGbk(caption)), nullptr) << caption;
    EXPECT_EQ(form->fontSizes()->count(), 19);
    EXPECT_EQ(form->fontSizes()->itemText(0), QString("5"));
    EXPECT_EQ(form->fontSizes()->toolTip(), QString::fromUtf8("字体大小"));

    // At the size it opens with, no button hides behind the toolbar's overflow.
    TnqRichForm fresh;
    // A second form at its opening size checks that every non-separator toolbar action has a
    // visible widget, meaning none was moved into the overflow.
    fresh.show();
    QApplication::processEvents();
    auto* bar = fresh.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        QWidget* shown = bar->widgetForAction(a);
        EXPECT_TRUE(shown && shown->isVisible()) << a->text().toStdString();
    }
}

TEST_F(RichForm, TypingAndTheToolbarChangeTheText)
{
    RichEditArea& area = form->area();
    area.setFocus();
    QTest::keyClicks(&area, "Hello");
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, "world");
    // Return puts "\r" into the document text.
    EXPECT_EQ(form->editor().document().text(), U"Hello\rworld");
    QTest::keyClick(&area, Qt::Key_Backspace);
    EXPECT_EQ(form->editor().document().text(), U"Hello\rworl");

    // Select the first word with the keyboard and make it bold from the toolbar.
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    // After Ctrl+Home, five Shift+Right presses select "Hello", characters 0 to 4. Bold applies
    // only there, so character 6, "w", stays plain.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
    act(TextId::RichBold).trigger();
    EXPECT_EQ(form->editor().document().charFormat(0).style, platform::fsBold);
    EXPECT_EQ(form->editor().document().charFormat(6).style, 0);
    EXPECT_TRUE(act(TextId::RichBold).isChecked()); // the toolbar shows the caret's format
    act(TextId::RichAlignCenter).trigger();
    EXPECT_EQ(form->editor().document().paraFormat(0).align, platform::RichAlign::Center);
    EXPECT_TRUE(act(TextId::RichAlignCenter).isChecked());
    EXPECT_FALSE(act(TextId::RichAlignLeft).isChecked());

    // Setting the combo text alone changes nothing; emitting textActivated applies it. The stored
    // size is twice the chosen one, so 20 becomes 40.
    form->fontSizes()->setCurrentText("20");
    emit form->fontSizes()->textActivated("20");
    EXPECT_EQ(form->editor().document().charFormat(0).size, 40);

    // "取消" on the toolbar undoes the last change.
    act(TextId::Cancel).trigger();
    // Undo restores the size the text had before the change, 20.
    EXPECT_EQ(form->editor().document().charFormat(0).size, 20);

    // A click puts the caret where it lands.
    const platform::RichCaret caret = platform::richCaretAt(area.layout(), 8);
    QTest::mouseClick(&area, Qt::LeftButton, {},
                      QPoint(RichEditArea::kMargin + caret.x / RichEditArea::kTwipsPerPixel,
                             RichEditArea::kMargin + caret.top / RichEditArea::kTwipsPerPixel + 2));
    EXPECT_EQ(form->editor().caret(), 8);
}

TEST_F(RichForm, RulerMarkersAreDraggedWithTheMouse)
{
    platform::RichDocument doc;
    doc.append(U"an indented paragraph", platform::RichCharFormat());
    form->editor().setDocument(doc);
    RichRuler& ruler = form->ruler();
    const int left = ruler.markerX(platform::RulerMarker::LeftIndent);
    // The press is taken 3 pixels above the ruler's bottom edge, where the left indent marker is
    // grabbed.
    const int y = ruler.height() - 3;
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(left, y));
    QTest::mouseMove(&ruler, QPoint(left + 48, y));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(left + 48, y));
    // 48 pixels are half an inch.
    EXPECT_EQ(form->editor().document().paraFormat(0).leftIndent, 720);
    EXPECT_EQ(ruler.markerX(platform::RulerMarker::LeftIndent), left + 48);
    EXPECT_EQ(ruler.markerX(platform::RulerMarker::FirstIndent), left); // the first line stays
}

TEST_F(RichForm, OpensAndSavesRichTextAndPlainText)
{
    platform::RichDocument doc;
    platform::RichCharFormat red;
    red.color = platform::rgb(255, 0, 0);
    doc.append(U"红字 and more", red);
    const std::string rtfFile = scratchFile("a.rtf");
    const std::string txtFile = scratchFile("b.txt");
    {
        std::ofstream out(rtfFile, std::ios::binary);
        out << platform::writeRtf(doc);
    }
    // The answers are used in order: the RTF file for the first open, the TXT file for the save,
    // then nullopt to cancel the second open.
    ui.fileAnswers = {rtfFile, txtFile, std::nullopt};
    form->action(text(TextId::RichOpen))->trigger();
    EXPECT_TRUE(form->editor().document() == doc);
    form->action(text(TextId::RichSave))->trigger();
    std::ifstream in(txtFile, std::ios::binary);
    std::ostringstream saved;
    saved << in.rdbuf();
    // Saving under a .txt name writes only the text, GBK-encoded, without the red color.
    EXPECT_EQ(saved.str(), platform::utf8ToGbk("红字 and more"));
    // Two prompts are recorded: the first open and the save.
    ASSERT_EQ(ui.prompts.size(), 2u);
    form->action(text(TextId::RichOpen))->trigger(); // cancelled: nothing changes
    EXPECT_TRUE(form->editor().document() == doc);
    std::filesystem::remove(rtfFile);
    std::filesystem::remove(txtFile);
}

TEST_F(RichForm, InsertsAnExpressionAtTheCaret)
{
    platform::RichDocument doc;
    doc.append(U"Total: ", platform::RichCharFormat());
    form->editor().setDocument(doc);
    // The caret sits at 7, right after "Total: ", so the expression goes at the end.
    form->editor().setCaret(7);
    form->expressionBuilder = [] { return std::optional<std::string>("SUM([Qty])"); };
    form->action(text(TextId::RichInsertExpression))->trigger();
    // The builder's expression is inserted wrapped in square brackets.
    EXPECT_EQ(form->editor().document().text(), U"Total: [SUM([Qty])]");
}

TEST_F(RichForm, ObjectsOpenItAndTakeTheTextOnlyOnSaveAndClose)
{
    installRichTextEditorWindow(nullptr);
    TnqRichView rich;
    rich.RichEdit.append(U"before", platform::RichCharFormat());
    for (TextId closing : {TextId::Cancel, TextId::RichSaveExit}) {
        // The zero-delay timer is queued before OpenEditor, and it acts on whichever rich form is
        // visible by then. It types " edited" at the end of the text and closes the form through
        // the last action carrying the closing caption.
        QTimer::singleShot(0, [closing] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = dynamic_cast<TnqRichForm*>(w);
                if (!window || !window->isVisible())
                    continue;
                window->editor().setCaret(window->editor().document().length());
                window->editor().typeText(U" edited");
                // The last action of that caption: "取消" also names undo, first.
                QAction* last = nullptr;
                // The whole list is scanned and the last match kept, so the closing action wins
                // over an earlier action with the same caption.
                for (QAction* a : window->findChildren<QAction*>())
                    if (a->text() == platform::toQString(text(closing)))
                        last = a;
                last->trigger();
            }
        });
        rich.OpenEditor();
        // Cancel leaves the view's text as it was; only save-and-exit copies the edited text back.
        EXPECT_EQ(rich.RichEdit.text(), closing == TextId::Cancel ? U"before" : U"before edited");
    }
}
