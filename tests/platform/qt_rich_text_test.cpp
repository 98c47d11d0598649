/*
 * Runs the shared rich-text layout contract against QtRichTextEngine, then checks features of its
 * own. These are tab stop alignment, hanging list numbers, superscript size and position, and
 * drawing into a target rectangle of an offscreen canvas. SetUp makes sure a GUI application
 * exists before each test body runs.
 */
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_rich_text.h"
#include "tests/platform/gui_application.h"
#include "tests/platform/rich_text_layout_contract.h"

#include <QImage>

using namespace platform;

class QtRichText : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
    // One engine per test, built with the fixture; the contract and every test below lay out
    // through it.
    QtRichTextEngine engine;
};

TEST_F(QtRichText, KeepsTheContract)
{
    richtest::runContract(engine);
}

TEST_F(QtRichText, TabStopsPlaceTheTextAfterThem)
{
    RichDocument doc;
    doc.append(U"Name\tleft\tright\tcentre", RichCharFormat());
    RichParaFormat para;
    para.tabs = {
        {1500, RichTabKind::Left}, {4000, RichTabKind::Right}, {5000, RichTabKind::Center}};
    doc.setParaFormat(0, para);
    const RichLayout layout = engine.layOut(doc, 0, 8000, -1);
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::vector<RichRun>& runs = layout.lines[0].runs;
    // Four runs: the text before the first tab, then one run for each tab stop.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].text, "left");
    // A left stop puts a run's start at the stop, a right stop its end, and a centre stop its
    // middle; 2 units are allowed for rounding.
    EXPECT_NEAR(runs[1].x, 1500, 2);
    EXPECT_NEAR(runs[2].x + runs[2].width, 4000, 2);
    EXPECT_NEAR(runs[3].x + runs[3].width / 2, 5000, 2);

    // Tab stops are measured from the text's left edge, not from the indent.
    para.leftIndent = 500;
    doc.setParaFormat(0, para);
    EXPECT_NEAR(engine.layOut(doc, 0, 8000, -1).lines[0].runs[1].x, 1500, 2);
}

TEST_F(QtRichText, NumbersAndBulletsHangBeforeTheText)
{
    RichDocument doc;
    // The carriage return splits the text into paragraphs 0 and 1, each given its own format
    // below.
    doc.append(U"one\rtwo", RichCharFormat());
    RichParaFormat numbered;
    numbered.numbering = RichNumbering::Arabic;
    numbered.numberAfter = U".";
    numbered.leftIndent = 720;
    // A first-line indent of -360 against a left indent of 720 puts the number at 720 - 360 = 360
    // and the text at 720.
    numbered.firstIndent = -360;
    doc.setParaFormat(0, numbered);
    doc.setParaFormat(1, numbered);
    const RichLayout layout = engine.layOut(doc, 0, 5000, -1);
    ASSERT_EQ(layout.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::vector<RichRun>& runs = layout.lines[size_t(i)].runs;
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text, std::to_string(i + 1) + ".");
        EXPECT_EQ(runs[0].x, 360);
        EXPECT_EQ(runs[1].x, 720);
    }
}

TEST_F(QtRichText, SuperscriptsAreSmallerAndRaised)
{
    RichDocument doc;
    doc.append(U"x", RichCharFormat());
    RichCharFormat up;
    up.script = RichScript::Super;
    doc.append(U"2", up);
    const RichLayout layout = engine.layOut(doc, 0, 5000, -1);
    ASSERT_EQ(layout.lines[0].runs.size(), 2u);
    const RichRun& base = layout.lines[0].runs[0];
    const RichRun& raised = layout.lines[0].runs[1];
    // A smaller baseline lies higher on the image, so the superscript is raised.
    EXPECT_LT(raised.baseline, base.baseline);
    EXPECT_GT(raised.font.height, base.font.height); // negative: a smaller character
}

TEST_F(QtRichText, DrawsOntoAnImageInsideItsTarget)
{
    RichDocument doc;
    RichCharFormat red;
    red.color = rgb(255, 0, 0);
    red.size = 40;
    doc.append(U"红色的字 Red", red);
    const RichLayout layout = engine.layOut(doc, 0, 3000, -1);
    auto canvas = QtCanvas::createOffscreen({300, 100});
    // The target's height scales the layout height by 200 target pixels per 3000 layout units; a
    // layout height of 600 gives 40 pixels.
    const Rect target{50, 10, 250, 10 + layout.height * 200 / 3000};
    engine.draw(layout, layout.height, *canvas, target);
    const QImage& image = *canvas->image();
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts strongly red pixels; each must lie inside the target, and more than 50 shows
            // the text was drawn at all.
            if (c.red() > 200 && c.green() < 80) {
                ++redPixels;
                EXPECT_TRUE(target.contains({x, y})) << x << "," << y;
            }
        }
    }
    EXPECT_GT(redPixels, 50);
}
