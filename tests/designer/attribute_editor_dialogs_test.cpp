// The attribute editors offscreen, opened as the designer opens them: the highlight from
// the text toolbar, tag, restrictions, display format and font from the viewer's
// rows, the picture as the picture object's own editor; each confirmed and refused.

#include "designer/attribute_editor_dialogs.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/picture_view.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/image_size.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace nq;
namespace fs = std::filesystem;

namespace {

// Runs `answer` on the modal window of type T once it is open; any other window fails
// the test and is closed so that nothing hangs.
template <class T> void whenModal(std::function<void(T&)> answer)
{
    // A zero timer fires only once control returns to an event loop, which is the modal window's
    // own loop, so this runs after the window is shown. Callers must therefore set it up before
    // opening. The answer is captured by value because the lambda runs after whenModal has
    // returned.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = dynamic_cast<T*>(modal);
        if (!window) {
            ADD_FAILURE() << "expected another modal window than "
                          << (modal ? modal->windowTitle().toStdString() : std::string("none"));
            // Rejecting ends the unexpected dialog's exec so the opening call returns and the test
            // can go on.
            if (auto* dialog = dynamic_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        answer(*window);
    });
}

// Answers whether `open` showed a modal window (which is then closed).
bool opensWindow(const std::function<void()>& open)
{
    // The timer lambda holds its own reference to the flag, so it can set it whether it fires
    // inside a modal loop or later.
    auto opened = std::make_shared<bool>(false);
    QTimer::singleShot(0, [opened] {
        if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
            *opened = true;
            dialog->reject();
        }
    });
    // A modal window opened here runs the queued check inside its own loop, which records it and
    // rejects it.
    open();
    QCoreApplication::processEvents(); // the check above runs now if nothing was opened
    return *opened;
}

// An encoded image of that size in one colour.
std::string imageFile(int width, int height, QColor color, const char* format)
{
    // The image is filled with one colour and encoded in memory, so tests can write the bytes to a
    // file or compare them with what an editor stored.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Each test gets a report with one empty page, a designer form over it, a private temporary
// folder, and the attribute editors registered with the designer windows.
class AttributeEditorTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // The process id keeps the folder apart from runs of the same tests in other processes.
        folder = fs::temp_directory_path() / ("attribute_editors_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Editors are registered before the form exists, so the form's windows and property hooks
        // can find them.
        registerAttributeEditors();
        report = std::make_unique<TnqReport>();
        // page() reads page 0, so a page must exist before any object is added.
        report->Pages.Add();
        form = std::make_unique<TnqDesignerForm>(*report);
    }
    void TearDown() override
    {
        // The form is built over *report, so it is destroyed first.
        form.reset();
        report.reset();
        // Registrations made by a test, such as an expression builder or a font chooser, would
        // otherwise carry over into the next test.
        designerWindows().Clear();
        fontChooser() = nullptr;
        fs::remove_all(folder);
        DesignerWindowTest::TearDown();
    }

    DesignerDocument& doc() { return form->Document(); }
    TnqPage& page() { return report->Pages[0]; }
    TnqView& object(size_t i) { return *page().Objects[i]; }
    // The caller must know that object i is a text object; the cast does not check.
    TnqMemoView& text(size_t i) { return static_cast<TnqMemoView&>(object(i)); }

    // Objects are placed 100 apart by the tests so they do not overlap. The tests then address
    // them through object(i) in the order they were added.
    TnqView& add(uint8_t type, int left)
    {
        TnqView* v = report->CreateObject(page(), type);
        v->Left = left;
        v->Top = 10;
        v->Width = 60;
        v->Height = 40;
        return *v;
    }
    // Runs the viewer's editor of that kind on the shown object.
    bool editProperty(PropertyEditor editor, TnqView* shown)
    {
        // Each property kind has at most one hook. A missing one is reported as a failure rather
        // than crashing on the null pointer.
        const DesignerWindowHook* hook = designerWindows().PropertyEditorHook(editor);
        if (!hook) {
            ADD_FAILURE() << "no editor registered";
            return false;
        }
        // A null shown object leaves the editor to pick its object from the selection.
        DesignerContext context{*form, doc(), shown};
        // The hook's answer is true only when the edit changed the document.
        return (*hook)(context);
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        // Binary mode writes the bytes unchanged, so image files keep their exact content.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }

    fs::path folder;
    std::unique_ptr<TnqReport> report;
    std::unique_ptr<TnqDesignerForm> form;
};

} // namespace

TEST_F(AttributeEditorTest, HighlightFromTheToolbarGoesToEverySelectedTextAndUndoes)
{
    // Three texts and then a picture are added. The middle text may not be modified, and the last
    // text, the topmost one, carries the highlight the window is filled from.
    add(otMemo, 0);
    add(otMemo, 100).Restrictions = nqrfDontModify;
    add(otMemo, 200);
    text(2).HighlightCondition = "Value > 0";
    text(2).Highlight = {12, 0x0000FF, clNone};  // underline and strike-out
    // The 16 bit stays on text(0) through the edit because the dialog rewrites only bold, italic
    // and underline.
    text(0).Highlight.FontStyle = fsItalic | 16; // a bit no box stands for
    doc().SelectAll();
    // The registered builder wraps whatever condition it is given, so the result shows that the
    // window passed its current text.
    designerWindows().RegisterExpressionBuilder(
        [](TnqReport&, const std::string& text) -> std::optional<std::string> {
            return "(" + text + ") and ([Qty] > 10)";
        });

    whenModal<TnqHilightForm>([this](TnqHilightForm& w) {
        EXPECT_EQ(w.windowTitle(), u("条件高亮度"));
        EXPECT_EQ(w.Condition()->text(), u("Value > 0"));
        // clNone as fill colour shows as Transparent, which keeps the fill colour button disabled
        // until Other is chosen.
        EXPECT_TRUE(w.Transparent()->isChecked());
        EXPECT_FALSE(w.FillColorButton()->isEnabled());
        EXPECT_FALSE(w.Bold()->isChecked());
        EXPECT_TRUE(w.Underline()->isChecked());
        EXPECT_EQ(w.ExpressionButton()->toolTip(), u("插入表达式"));
        w.ExpressionButton()->click();
        w.Other()->setChecked(true);
        EXPECT_TRUE(w.FillColorButton()->isEnabled());
        // The colour dialogs are answered in the order of the clicks: first the font colour, then
        // the fill colour.
        ui.colorAnswers = {0x00FFFF, 0x00FF00};
        w.FontColorButton()->click();
        w.FillColorButton()->click();
        w.Bold()->setChecked(true);
        w.Underline()->setChecked(false);
        w.accept();
    });
    // Selection order does not matter here; the window is filled from the topmost text in the page
    // list.
    ASSERT_TRUE(form->OpenWindow(DesignerWindow::Highlight, doc().CurrentObject()));

    // Text 1 is skipped because of its restriction; the other two both receive the same condition
    // and colours.
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(text(i).HighlightCondition, "(Value > 0) and ([Qty] > 10)");
        EXPECT_EQ(text(i).Highlight.FontColor, 0x00FFFF);
        EXPECT_EQ(text(i).Highlight.FillColor, 0x00FF00);
    }
    // Style 12 is strike-out 8 plus underline 4. Unchecking underline and checking bold gives 8 +
    // 2 = 10.
    EXPECT_EQ(text(2).Highlight.FontStyle, 10);
    // Italic is cleared because the window was filled from text(2), which has no italic.
    EXPECT_EQ(text(0).Highlight.FontStyle, fsBold | 16);
    EXPECT_EQ(text(1).HighlightCondition, ""); // may not be modified
    EXPECT_TRUE(doc().Modified());
    // A single undo restores both edited texts, and then nothing is left to undo, so the edit made
    // one undo entry.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(text(2).Highlight, (TnqHighlight{12, 0x0000FF, clNone}));
    EXPECT_FALSE(doc().CanUndo());

    // Cancelled after changing everything: nothing changes, nothing is recorded.
    doc().SelectAll();
    whenModal<TnqHilightForm>([](TnqHilightForm& w) {
        w.Condition()->setText("1 = 1");
        w.Bold()->setChecked(true);
        w.reject();
    });
    // OpenWindow answers false on cancel, and the edits made inside the window never reach the
    // model.
    EXPECT_FALSE(form->OpenWindow(DesignerWindow::Highlight, doc().CurrentObject()));
    EXPECT_EQ(text(2).HighlightCondition, "Value > 0");
    EXPECT_FALSE(doc().CanUndo());

    // No text among the selection: nothing to fill from, no window.
    doc().Select(add(otPicture, 300));
    // The picture alone is now selected, so there is no text to fill the window from and it does
    // not open.
    EXPECT_FALSE(opensWindow([&] { form->OpenWindow(DesignerWindow::Highlight, &object(3)); }));
}

TEST_F(AttributeEditorTest, RestrictionsOfTheTopmostGoToAllThreeWithoutUndo)
{
    // Objects are selected in the order 2, 0, 1, but the boxes are filled from object 2 because it
    // is topmost in the page list.
    add(otMemo, 0).Restrictions = nqrfDontMove;
    add(otPicture, 100);
    add(otMemo, 200).Restrictions = nqrfDontEditMemo | nqrfDontDelete;
    doc().Select(object(2));
    doc().Select(object(0), true);
    doc().Select(object(1), true);

    whenModal<TnqRestrictionsForm>([](TnqRestrictionsForm& w) {
        EXPECT_EQ(w.windowTitle(), u("对象限定"));
        std::vector<bool> checked;
        for (size_t i = 0; i < 7; ++i)
            checked.push_back(w.Box(i)->isChecked());
        // Object 2's two bits show as boxes 0 and 6, since the boxes run in ascending bit order.
        EXPECT_EQ(checked, (std::vector<bool>{true, false, false, false, false, false, true}));
        EXPECT_EQ(w.Box(3)->text(), u("不能修改(&d)"));
        // The result below shows that box 0 is the memo bit and box 5 the move bit, while box 6
        // (delete) stays.
        w.Box(0)->setChecked(false);
        w.Box(5)->setChecked(true);
        w.accept();
    });
    ASSERT_TRUE(editProperty(PropertyEditor::Restrictions, nullptr));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(object(i).Restrictions, nqrfDontMove | nqrfDontDelete) << i;
    // Restrictions are written without an undo entry but still mark the document modified.
    EXPECT_FALSE(doc().CanUndo());
    EXPECT_TRUE(doc().Modified());

    // Nothing selected and no object given: nothing to edit.
    doc().ClearSelection();
    EXPECT_FALSE(opensWindow([&] { editProperty(PropertyEditor::Restrictions, nullptr); }));
}

TEST_F(AttributeEditorTest, TagTakesTheBuildersExpressionAtTheCaretAndIsRefusedWhenRestricted)
{
    // The window must convert GBK to Unicode to show the text, and convert it back on accept.
    add(otMemo, 0).Tag = platform::utf8ToGbk("数量B"); // the model keeps GBK
    add(otMemo, 100).Restrictions = nqrfDontEditContents;
    doc().Select(object(0));
    designerWindows().RegisterExpressionBuilder(
        [](TnqReport&, const std::string&) -> std::optional<std::string> { return "Qty * 2"; });

    whenModal<TnqAttrEditorForm>([](TnqAttrEditorForm& w) {
        EXPECT_EQ(w.windowTitle(), u("对象tag"));
        EXPECT_EQ(w.Field()->text(), u("数量B"));
        // The caret position counts characters, so 2 is after the two CJK characters, not inside
        // their bytes.
        w.Field()->setCursorPosition(2);
        w.ExpressionButton()->click();
        // The builder's expression is inserted in brackets at the caret.
        EXPECT_EQ(w.Field()->text(), u("数量[Qty * 2]B"));
        w.accept();
    });
    ASSERT_TRUE(editProperty(PropertyEditor::Tag, &object(0)));
    EXPECT_EQ(object(0).Tag, platform::utf8ToGbk("数量[Qty * 2]B"));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(object(0).Tag, platform::utf8ToGbk("数量B"));

    doc().Select(object(1));
    bool changed = true;
    // With contents locked, the editor refuses before any window opens and reports no change.
    EXPECT_FALSE(opensWindow([&] { changed = editProperty(PropertyEditor::Tag, nullptr); }));
    EXPECT_FALSE(changed);
}

TEST_F(AttributeEditorTest, PictureLoadedFromAFileLandsInTheObjectAndUndoTakesItBack)
{
    auto& picture = static_cast<TnqPictureView&>(add(otPicture, 0));
    doc().Select(picture);
    const std::string png = imageFile(50, 40, Qt::red, "PNG");
    // File dialogs are answered in order: the first load gets a file with a bitmap extension and
    // non-bitmap bytes, the second gets a real PNG.
    ui.fileAnswers = {write("damaged.bmp", "BM not a bitmap"), write("red.png", png)};

    whenModal<TnqGEditorForm>([this, &png](TnqGEditorForm& w) {
        EXPECT_EQ(w.windowTitle(), u("图片"));
        EXPECT_TRUE(w.Picture().empty());
        w.LoadButton()->click(); // the damaged file: reported, nothing loaded
        // The failed load shows exactly one message and leaves the editor's picture empty.
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(w.Picture().empty());
        w.LoadButton()->click();
        // The file's bytes are kept as they are, not re-encoded.
        EXPECT_EQ(w.Picture().Data, png);
        // Unscaled in the middle of the window colour.
        const QImage shown = w.Preview()->grab().toImage();
        const QPoint middle(shown.width() / 2, shown.height() / 2);
        EXPECT_EQ(shown.pixelColor(middle), QColor(Qt::red));
        // The 50-pixel-wide image reaches 25 pixels right of the middle, so 30 pixels out the
        // preview shows its background colour.
        EXPECT_EQ(shown.pixelColor(middle + QPoint(30, 0)),
                  w.Preview()->palette().color(QPalette::Base));
        w.accept();
    });
    form->OpenObjectEditor(picture, false);
    auto& loaded = static_cast<TnqPictureView&>(object(0));
    // A PNG is still stored with the Bitmap kind.
    EXPECT_EQ(loaded.Picture.Kind, GraphicKind::Bitmap);
    EXPECT_EQ(loaded.Picture.Data, png);
    EXPECT_TRUE(doc().Modified());
    // One undo takes the loaded picture out again.
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(static_cast<TnqPictureView&>(object(0)).Picture.empty());
}

TEST_F(AttributeEditorTest, PictureClearsPastesAndIsRefusedWhenRestricted)
{
    auto& picture = static_cast<TnqPictureView&>(add(otPicture, 0));
    // The picture is set straight on the model before selection, so no undo entry is made for it.
    picture.Picture = {GraphicKind::Bitmap, imageFile(400, 20, Qt::blue, "BMP")};
    doc().Select(picture);

    whenModal<TnqGEditorForm>([](TnqGEditorForm& w) {
        // Wider than the area: squeezed into all of it.
        const QImage shown = w.Preview()->grab().toImage();
        // The 400x20 image is stretched over the whole preview, so even the corners are blue.
        EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
        EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(Qt::blue));
        w.ClearButton()->click();
        EXPECT_TRUE(w.Picture().empty());
        QImage pasted(8, 6, QImage::Format_RGB32);
        pasted.fill(Qt::green);
        QApplication::clipboard()->setImage(pasted);
        for (const QKeyCombination keys : {Qt::SHIFT | Qt::Key_Insert, Qt::CTRL | Qt::Key_V}) {
            // Clearing before each key lets each of the two shortcuts prove on its own that it
            // pastes.
            w.Clear();
            // Both Shift+Insert and Ctrl+V must paste the clipboard image as an 8x6 bitmap.
            QTest::keyClick(&w, keys.key(), keys.keyboardModifiers());
            EXPECT_EQ(w.Picture().Kind, GraphicKind::Bitmap);
            const QImage image =
                QImage::fromData(reinterpret_cast<const uchar*>(w.Picture().Data.data()),
                                 int(w.Picture().Data.size()));
            EXPECT_EQ(image.size(), QSize(8, 6));
            EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::green));
        }
        w.accept();
    });
    ASSERT_TRUE(editProperty(PropertyEditor::Picture, &picture));
    // Only the last paste reaches the object.
    EXPECT_EQ(platform::encodedImageSize(static_cast<TnqPictureView&>(object(0)).Picture.Data),
              (platform::Size{8, 6}));

    object(0).Restrictions = nqrfDontEditContents;
    bool changed = true;
    EXPECT_FALSE(opensWindow([&] { changed = editProperty(PropertyEditor::Picture, nullptr); }));
    EXPECT_FALSE(changed);
    // Locked contents refuse the picture through the property hook and through the object's own
    // editor alike.
    EXPECT_FALSE(opensWindow([&] { form->OpenObjectEditor(object(0), false); }));
}

TEST_F(AttributeEditorTest, DisplayFormatFollowsTheChosenCategoryAndKind)
{
    // The format word's bytes, high to low, are category 1, kind 1, decimals 2 and the separator
    // character.
    add(otMemo, 0).FormatCode = 0x01010200 + '.';
    doc().Select(object(0));

    whenModal<TnqFmtForm>([](TnqFmtForm& w) {
        EXPECT_EQ(w.windowTitle(), u("变量格式"));
        EXPECT_EQ(w.Categories()->currentRow(), 1);
        EXPECT_EQ(w.Kinds()->currentRow(), 1);
        EXPECT_EQ(w.Kinds()->item(1)->text(), u("1234,50"));
        EXPECT_EQ(w.Decimals()->text(), u("2"));
        EXPECT_EQ(w.Separator()->text(), u("."));
        EXPECT_FALSE(w.Pattern()->isEnabled());
        w.Categories()->setCurrentRow(2);
        EXPECT_EQ(w.Kinds()->count(), 5);
        EXPECT_EQ(w.Kinds()->item(2)->text(), u("1998年11月15日"));
        // Changing category resets the kind to its first entry and empties and disables the
        // decimals.
        EXPECT_EQ(w.Kinds()->currentRow(), 0);
        EXPECT_FALSE(w.Decimals()->isEnabled());
        EXPECT_EQ(w.Decimals()->text(), u(""));
        // Only kind 4, the custom one, enables the pattern field.
        w.Kinds()->setCurrentRow(4);
        ASSERT_TRUE(w.Pattern()->isEnabled());
        w.Pattern()->setText("yyyy-mm-dd");
        w.accept();
    });
    ASSERT_TRUE(editProperty(PropertyEditor::DisplayFormat, &object(0)));
    // With number fields disabled, the confirmed word has decimals 0 and a comma as separator.
    EXPECT_EQ(object(0).FormatCode, 0x02040000 + ',');
    EXPECT_EQ(object(0).FormatString, "yyyy-mm-dd");

    whenModal<TnqFmtForm>([](TnqFmtForm& w) {
        w.Categories()->setCurrentRow(0);
        w.reject();
    });
    // A cancelled window changes nothing, and the category change made inside it is lost.
    EXPECT_FALSE(editProperty(PropertyEditor::DisplayFormat, &object(0)));
    EXPECT_EQ(object(0).FormatCode, 0x02040000 + ',');
    // The cancelled edit recorded no undo entry, so this undo reverts the confirmed edit.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(object(0).FormatCode, 0x01010200 + '.');
}

TEST_F(AttributeEditorTest, FontDialogsChoiceGoesToTheSelectedTextsThatMayChange)
{
    add(otMemo, 0);
    add(otMemo, 100).Restrictions = nqrfDontModify;
    doc().SelectAll();
    TnqFont asked;
    // The chooser stands in for the font dialog: it records the font it was offered and answers
    // with a changed copy.
    fontChooser() = [&asked](const TnqFont& initial) -> std::optional<TnqFont> {
        asked = initial;
        TnqFont chosen = initial;
        chosen.Name = "Courier New";
        chosen.Size = 12;
        chosen.Style = fsBold;
        return chosen;
    };
    text(0).Font.Name = "Times New Roman";
    ASSERT_TRUE(editProperty(PropertyEditor::Font, &object(0)));
    // The dialog starts from the font of the object the editor was opened for.
    EXPECT_EQ(asked.Name, "Times New Roman");
    EXPECT_EQ(text(0).Font.Name, "Courier New");
    EXPECT_EQ(text(0).Font.Size, 12);
    // The restricted text keeps the font it was created with.
    EXPECT_EQ(text(1).Font.Name, "Arial");
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(text(0).Font.Name, "Times New Roman");

    fontChooser() = [](const TnqFont&) -> std::optional<TnqFont> { return std::nullopt; };
    // A refused font dialog changes nothing and leaves no undo entry.
    EXPECT_FALSE(editProperty(PropertyEditor::Font, &object(0)));
    EXPECT_FALSE(doc().CanUndo());
}
