#include "tests/platform/rich_text_layout_contract.h"

using namespace platform;

TEST(FixedWidthRichTextEngine, KeepsTheContract)
{
    FixedWidthRichTextEngine engine;
    richtest::runContract(engine);
}

TEST(FixedWidthRichTextEngine, MeasuresExactly)
{
    // Ten characters of 10 points are 1000 twips; lines are 200 twips.
    RichDocument doc;
    doc.append(U"aaaa bbbb cccc\rdd", RichCharFormat());
    FixedWidthRichTextEngine engine;
    const RichLayout layout = engine.layOut(doc, 0, 1000, -1);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].end, 10); // "aaaa bbbb " fits, the space ends the line
    EXPECT_EQ(layout.lines[1].start, 10);
    EXPECT_EQ(layout.lines[1].end, 15); // with the paragraph's mark
    EXPECT_EQ(layout.height, 600);
    EXPECT_EQ(engine.layOut(doc, 0, 1000, 399).end, 10);
}

TEST(RichTextEngine, TheInstalledEngineAnswers)
{
    FixedWidthRichTextEngine mine;
    RichTextEngine* previous = installRichTextEngine(&mine);
    EXPECT_EQ(&richTextEngine(), &mine);
    EXPECT_EQ(installRichTextEngine(previous), &mine);
    EXPECT_NE(&richTextEngine(), &mine);
}
