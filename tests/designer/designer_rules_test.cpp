/*
 * Checks the designer's placement rules and the document's selection and alignment commands. The
 * free functions for units, grid snapping, drag steps, insertion size, selection marks and panel
 * placement get literal inputs with the expected outputs. The DesignerTest fixture builds objects
 * on a page through memo, add and band, so that Select, Align, Undo and OnSelectionChanged can be
 * driven in order. In the alignment cases the objects are selected in list order, and the first
 * one selected leads.
 */
#include "designer/alignment.h"
#include "designer/designer_options.h"
#include "designer/surface_rules.h"
#include "designer_fixture.h"
#include "platform/settings.h"

#include <cmath>

using namespace nq;

TEST(DesignerUnits, EighteenPixelsAreFiveMillimetres)
{
    // 18 pixels make exactly 5 mm, which is 3.6 pixels a millimetre; the inch value is that over
    // 25.4, so 5 / 25.4 ≈ 0.19685.
    EXPECT_DOUBLE_EQ(unitsFromPixels(18, DesignUnits::Millimetres), 5.0);
    EXPECT_NEAR(unitsFromPixels(18, DesignUnits::Inches), 0.19685, 1e-5);
    // Millimetres are formatted with one decimal, inches with three (0.19685 rounds to "0.197")
    // and pixels as a whole number.
    EXPECT_EQ(formatLength(18, DesignUnits::Millimetres), "5.0");
    EXPECT_EQ(formatLength(18, DesignUnits::Inches), "0.197");
    EXPECT_EQ(formatLength(18, DesignUnits::Pixels), "18");
    // An odd length, 731, must survive a trip to each unit and back within 1e-9.
    for (DesignUnits units : {DesignUnits::Pixels, DesignUnits::Millimetres, DesignUnits::Inches})
        EXPECT_NEAR(pixelsFromUnits(unitsFromPixels(731, units), units), 731, 1e-9);
}

TEST(DesignerOptionsStore, KeepsEveryValueAndRefusesGridSizesNotOffered)
{
    platform::MemorySettings settings;
    // Each field is given a value that Load must bring back from the settings alone.
    DesignerOptions changed;
    changed.GridShow = false;
    changed.GridSize = 18;
    changed.Units = DesignUnits::Inches;
    changed.ShowContentsWhileMoving = false;
    changed.Position = PagePosition::Right;
    changed.UnlimitedHeight = true;
    changed.Save(settings);
    // The stored keys are not the field names, and each value is written as a string; the page
    // position Right is kept as "4".
    EXPECT_EQ(settings.readString(kDesignerSection, "Selection"), "0");
    EXPECT_EQ(settings.readString(kDesignerSection, "PagePosition"), "4");
    DesignerOptions read;
    read.Load(settings);
    EXPECT_FALSE(read.GridShow);
    EXPECT_EQ(read.GridSize, 18);
    EXPECT_EQ(read.Units, DesignUnits::Inches);
    EXPECT_FALSE(read.ShowContentsWhileMoving);
    EXPECT_EQ(read.Position, PagePosition::Right);
    EXPECT_TRUE(read.UnlimitedHeight);

    // Zero, a size that is not offered (5) and a negative size each load as 4, not as the 18 read
    // just before.
    for (const char* stored : {"0", "5", "-4"}) {
        settings.write(kDesignerSection, "GridSize", stored);
        read.Load(settings);
        EXPECT_EQ(read.GridSize, 4) << stored;
    }
}

TEST(SurfaceRules, GridSnappingAndDragSteps)
{
    // With the grid on, 100 and 50 go to 96 and 48, the multiples of 8 at or below them; with it
    // off, the point is kept.
    EXPECT_EQ(snapToGrid({100, 50}, 8, true), (platform::Point{96, 48}));
    EXPECT_EQ(snapToGrid({100, 50}, 8, false), (platform::Point{100, 50}));
    // quantiseStep keeps only whole grid steps, cut toward zero: 13 on a grid of 8 gives 8, -13
    // gives -8, 5 gives 0, and 20 on a grid of 18 gives 18. With align off, the movement passes
    // through unchanged.
    struct Case {
        platform::Point movement;
        int grid;
        bool align;
        platform::Point step;
    } cases[] = {
        {{5, 5}, 8, true, {0, 0}},  {{13, 13}, 8, true, {8, 8}},  {{-13, 3}, 8, true, {-8, 0}},
        {{5, 5}, 8, false, {5, 5}}, {{3, 20}, 18, true, {0, 18}}, {{7, -7}, 4, true, {4, -4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quantiseStep(c.movement, c.grid, c.align), c.step)
            << c.movement.x << "," << c.movement.y << " grid " << c.grid;
}

TEST_F(DesignerTest, LineStartsAtANearbyCornerOrOnTheGrid)
{
    // The memo's corners are (40,40), (90,40), (40,60) and (90,60). (92,58) lies near (90,60) and
    // takes that corner. (203,106) is near no corner, so it goes to the nearest grid points, 200
    // and 104.
    memo(40, 40, 50, 20);
    EXPECT_EQ(lineStart({92, 58}, page(), 8, true), (platform::Point{90, 60}));
    EXPECT_EQ(lineStart({203, 106}, page(), 8, true), (platform::Point{200, 104}));
    EXPECT_EQ(lineStart({203, 106}, page(), 8, false), (platform::Point{203, 106}));
}

TEST(SurfaceRules, DefaultInsertionSize)
{
    // The width is 96 for grids of 4 and 8, and 108 (six steps) for 18. The height follows the
    // font size: 10 gives 18, 12 and 13 give 20, 14 and 16 give 24, and 17 on a grid of 18 gives
    // 18.
    struct Case {
        int grid, fontSize;
        platform::Size size;
    } cases[] = {{4, 10, {96, 18}}, {4, 12, {96, 20}}, {8, 13, {96, 20}},
                 {4, 14, {96, 24}}, {4, 16, {96, 24}}, {18, 17, {108, 18}}};
    for (const Case& c : cases)
        EXPECT_EQ(defaultInsertionSize(c.grid, c.fontSize, false, 700), c.size) << c.fontSize;
    // With the flag set, the width becomes the given 700 while the height stays the one for font
    // 10.
    EXPECT_EQ(defaultInsertionSize(4, 10, true, 700), (platform::Size{700, 18}));
}

TEST_F(DesignerTest, MarksAndTheirReach)
{
    TnqView& v = memo(10, 20, 40, 30);
    // Passing true gives a memo eight marks and passing false gives it four.
    EXPECT_EQ(selectionMarks(v, true).size(), 8u);
    EXPECT_EQ(selectionMarks(v, false).size(), 4u);
    // A line of width 80 and height 0 has only two marks; the second one sits at its end, 10 + 80
    // = 90.
    TnqView& line = add(otLine, 10, 100, 80, 0);
    const auto lineMarks = selectionMarks(line, true);
    ASSERT_EQ(lineMarks.size(), 2u);
    EXPECT_EQ(lineMarks[1].at, (platform::Point{90, 100}));
    // With a reach of 2 around (50,50), the accepted span on each axis runs from 48 to 53, one
    // pixel further on the far side; 47 and 54 fall outside it. A reach of 3 takes in 54.
    EXPECT_TRUE(onMark({52, 53}, {50, 50}, 2));
    EXPECT_TRUE(onMark({48, 48}, {50, 50}, 2));
    EXPECT_FALSE(onMark({47, 50}, {50, 50}, 2));
    EXPECT_FALSE(onMark({54, 50}, {50, 50}, 2));
    EXPECT_TRUE(onMark({54, 50}, {50, 50}, 3));
}

TEST(SurfaceRules, PanelPlacement)
{
    // A 500-pixel window is narrower than the 794-pixel page, so it gets a margin of 10. A
    // 1000-pixel window centres the page over the spare 206 pixels at 103, puts it at 10 for Left
    // and at 195 for Right.
    EXPECT_EQ(panelLeft(500, 794, PagePosition::Centre), 10);
    EXPECT_EQ(panelLeft(1000, 794, PagePosition::Centre), 103);
    EXPECT_EQ(panelLeft(1000, 794, PagePosition::Left), 10);
    EXPECT_EQ(panelLeft(1000, 794, PagePosition::Right), 195);
}

TEST_F(DesignerTest, SelectionRectAndCornerObject)
{
    // a ends at right 50 and bottom 70, and c is the leftmost object.
    TnqView& a = memo(10, 50, 40, 20);
    TnqView& b = memo(30, 10, 20, 80); // same right edge, lower bottom: the corner
    TnqView& c = memo(0, 30, 10, 10);
    doc->Select(a);
    // With one object selected there is no corner object.
    EXPECT_EQ(doc->CornerObject(), nullptr);
    doc->Select(b, true);
    doc->Select(c, true);
    EXPECT_EQ(doc->CornerObject(), &b);
    // The rect is left, top, right, bottom: the left of c (0), the top of b (10), the shared right
    // edge (50) and the bottom of b (90).
    EXPECT_EQ(doc->SelectionRect(), (platform::Rect{0, 10, 50, 90}));
    // FirstSelected is the first object chosen and CurrentObject the last one.
    EXPECT_EQ(doc->FirstSelected(), &a);
    EXPECT_EQ(doc->CurrentObject(), &c);
}

struct AlignCase {
    AlignTool tool;
    std::vector<std::array<int, 4>> before; // left, top, width, height; the first leads
    std::vector<std::array<int, 4>> after;
};

TEST_F(DesignerTest, AlignmentTools)
{
    // Worked cases: Right puts the right edge at the lead's 40, so a width of 20 starts at 20.
    // HCentre takes the lead's centre 41/2 = 20 and places 11/2 before it, giving 15. HSpread
    // keeps the ends at 0 and 100 and puts the middle at 50. VSpread orders by top (0, 7, 30, 90)
    // and spreads to 0, 30, 60, 90. Chain keeps the leftmost and starts the next at 10 + 30 = 40.
    // MinWidth and MaxHeight take 20 and 7.
    const AlignCase cases[] = {
        {AlignTool::Left, {{30, 0, 10, 10}, {5, 20, 20, 10}}, {{30, 0, 10, 10}, {30, 20, 20, 10}}},
        {AlignTool::Right, {{30, 0, 10, 10}, {5, 20, 20, 10}}, {{30, 0, 10, 10}, {20, 20, 20, 10}}},
        {AlignTool::Top, {{0, 40, 10, 10}, {20, 5, 10, 30}}, {{0, 40, 10, 10}, {20, 40, 10, 30}}},
        {AlignTool::Bottom,
         {{0, 40, 10, 10}, {20, 5, 10, 30}},
         {{0, 40, 10, 10}, {20, 20, 10, 30}}},
        {AlignTool::HCentre, {{0, 0, 41, 10}, {90, 0, 11, 10}}, {{0, 0, 41, 10}, {15, 0, 11, 10}}},
        {AlignTool::VCentre, {{0, 0, 10, 41}, {0, 90, 10, 11}}, {{0, 0, 10, 41}, {0, 15, 10, 11}}},
        {AlignTool::HSpread,
         {{0, 0, 5, 5}, {10, 0, 5, 5}, {100, 0, 5, 5}},
         {{0, 0, 5, 5}, {50, 0, 5, 5}, {100, 0, 5, 5}}},
        {AlignTool::VSpread,
         {{0, 90, 5, 5}, {0, 0, 5, 5}, {0, 7, 5, 5}, {0, 30, 5, 5}},
         {{0, 90, 5, 5}, {0, 0, 5, 5}, {0, 30, 5, 5}, {0, 60, 5, 5}}},
        {AlignTool::Chain, {{50, 0, 20, 5}, {10, 9, 30, 5}}, {{40, 0, 20, 5}, {10, 9, 30, 5}}},
        {AlignTool::MinWidth, {{0, 0, 20, 5}, {0, 9, 30, 7}}, {{0, 0, 20, 5}, {0, 9, 20, 7}}},
        {AlignTool::MaxHeight, {{0, 0, 20, 5}, {0, 9, 30, 7}}, {{0, 0, 20, 7}, {0, 9, 30, 7}}},
    };
    for (const AlignCase& c : cases) {
        // Clearing the page and the selection between cases keeps page().Objects[i] in step with
        // views[i] and c.before[i].
        page().Objects.clear();
        doc->ClearSelection();
        std::vector<TnqView*> views;
        for (const auto& g : c.before) {
            views.push_back(&memo(g[0], g[1], g[2], g[3]));
            doc->Select(*views.back(), true);
        }
        doc->Align(c.tool);
        for (size_t i = 0; i < views.size(); ++i) {
            const std::array<int, 4> got{views[i]->Left, views[i]->Top, views[i]->Width,
                                         views[i]->Height};
            EXPECT_EQ(got, c.after[i]) << "tool " << int(c.tool) << ", object " << i;
        }
        // One undo turns the whole alignment back.
        ASSERT_TRUE(doc->Undo()) << int(c.tool);
        // Only the left edges are checked back, through the page's objects in creation order.
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(page().Objects[i]->Left, c.before[i][0]) << int(c.tool);
    }
}

TEST_F(DesignerTest, CentringInTheWindowShiftsTheSelectionAsAWhole)
{
    // The selection spans 10 to 70 across (60 wide) and 0 to 307 down, so centring works on those
    // sizes and keeps the gaps of 30 and 300.
    TnqView& a = memo(10, 0, 20, 5);
    TnqView& b = memo(40, 300, 30, 7);
    doc->Select(a);
    doc->Select(b, true);
    const platform::Size panel = doc->PanelSize();
    // The panel must be wider than the 60-pixel selection for the expected left to be positive.
    ASSERT_GT(panel.cx, 100);
    doc->Align(AlignTool::HCentreWindow);
    EXPECT_EQ(a.Left, (panel.cx - 60) / 2);
    EXPECT_EQ(b.Left - a.Left, 30);
    doc->Align(AlignTool::VCentreWindow);
    EXPECT_EQ(a.Top, (panel.cy - 307) / 2);
    EXPECT_EQ(b.Top - a.Top, 300);
}

TEST_F(DesignerTest, AlignmentLeavesObjectsThatMustNotMoveOrSize)
{
    TnqView& lead = memo(30, 0, 10, 10);
    TnqView& fixed = memo(5, 20, 20, 10);
    // The fixed object neither moves under Left nor widens, yet its width of 20 still sets the
    // maximum that the lead grows to.
    fixed.Restrictions = nqrfDontMove | nqrfDontSize;
    doc->Select(lead);
    doc->Select(fixed, true);
    doc->Align(AlignTool::Left);
    doc->Align(AlignTool::MaxWidth);
    EXPECT_EQ(fixed.Left, 5);
    EXPECT_EQ(fixed.Width, 20);
    EXPECT_EQ(lead.Width, 20);
}

TEST_F(DesignerTest, LeftAndRightWithABandLineUpItsObjects)
{
    // Only memos inside the band's span are moved, so the one at top 300 keeps its place. Left
    // puts the leftmost memo at the left margin and the next right after it (its width, 30,
    // further), both at the leftmost memo's top, 104. Right ends the row at the page's right edge.
    page().Margins = {20, 20, 20, 20};
    TnqView& b = band(100, 40);
    TnqView& second = memo(300, 110, 50, 18);
    TnqView& first = memo(200, 104, 30, 18);
    TnqView& outside = memo(200, 300, 30, 18);
    doc->Select(b);
    doc->Select(second, true);
    doc->Select(first, true);
    doc->Align(AlignTool::Left);
    EXPECT_EQ(first.Left, page().leftMargin());
    EXPECT_EQ(second.Left, page().leftMargin() + 30);
    EXPECT_EQ(first.Top, 104);
    EXPECT_EQ(second.Top, 104); // the top of the leftmost selected object
    EXPECT_EQ(outside.Left, 200);
    doc->Align(AlignTool::Right);
    EXPECT_EQ(second.Left + second.Width, page().rightEdge());
    EXPECT_EQ(first.Left + first.Width, second.Left);
}

TEST_F(DesignerTest, EveryListenerHearsChangesAndMayLeaveWhileBeingTold)
{
    std::vector<std::string> heard;
    // second is captured by reference and given its id before any signal fires, so the first
    // listener disconnects the right one.
    int second = 0;
    const int first = doc->OnSelectionChanged.Connect([&] {
        heard.push_back("form");
        // The viewer closes and another window opens while the form is told: the
        // closed one hears nothing more, the new one only the next change.
        doc->OnSelectionChanged.Disconnect(second);
        doc->OnSelectionChanged.Connect([&] { heard.push_back("late"); });
    });
    second = doc->OnSelectionChanged.Connect([&] { heard.push_back("viewer"); });
    const int third = doc->OnSelectionChanged.Connect([&] { heard.push_back("field list"); });
    // During this one emission the disconnected viewer is skipped, the listener added while it
    // runs is not called, and the field list still hears.
    doc->Select(memo(0, 0, 10, 10));
    EXPECT_EQ(heard, (std::vector<std::string>{"form", "field list"}));

    heard.clear();
    doc->OnSelectionChanged.Disconnect(first);
    doc->OnSelectionChanged.Disconnect(third);
    // Only the listener added during the first emission is left, so it alone hears the clear.
    doc->ClearSelection();
    EXPECT_EQ(heard, (std::vector<std::string>{"late"}));
    EXPECT_EQ(doc->OnSelectionChanged.Count(), 1u);
}
