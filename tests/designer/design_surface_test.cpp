/*
 * Drives DesignSurface, the mouse-driven editing layer over the fixture's DesignerDocument,
 * through presses, moves, releases, double clicks and field drops. Each test checks the geometry,
 * selection, inserted objects, tool state and undo steps left in the document. The fixture builds
 * the surface on that document and replaces OpenEditor with a recorder, so the tests see which
 * view an editor would open for, and with which flag, without any window. Grid, defaults and
 * edit-after-insert come from the document's Options and Defaults, set per test.
 */
#include "designer/design_surface.h"
#include "designer_fixture.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/memo_view.h"
#include "engine/model/rich_view.h"
#include "engine/model/subreport_view.h"

using namespace nq;

namespace {

class SurfaceTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        surface = std::make_unique<DesignSurface>(*doc);
        // Records each view the surface asks to edit, with the flag the Ctrl double click sets
        // (see the double-click test).
        surface->OpenEditor = [this](TnqView& v, bool text) { opened.emplace_back(&v, text); };
    }
    // A drag is always one press, one move and one release, so each drag is a single gesture.
    void drag(platform::Point from, platform::Point to, Modifiers m = {})
    {
        surface->MouseDown(from, m);
        surface->MouseMove(to, m);
        surface->MouseUp(to, m);
    }

    std::unique_ptr<DesignSurface> surface;
    std::vector<std::pair<TnqView*, bool>> opened;
};

} // namespace

TEST_F(SurfaceTest, DraggingWithTheGridMovesInWholeSteps)
{
    doc->Options.GridAlign = true;
    doc->Options.GridSize = 8;
    TnqView& v = memo(40, 40, 50, 20);
    // With an 8 px grid, a 5 px drag stays below one step and nothing moves. A 13 px drag gives
    // one step, from 40 to 48.
    drag({50, 50}, {55, 55});
    EXPECT_EQ(v.Left, 40);
    EXPECT_EQ(v.Top, 40);
    EXPECT_FALSE(doc->CanUndo()); // nothing moved, nothing to undo
    drag({50, 50}, {63, 63});
    EXPECT_EQ(v.Left, 48);
    EXPECT_EQ(v.Top, 48);
    // Alt moves freely, by exactly 5 and 3.
    drag({60, 60}, {65, 63}, {.Alt = true});
    EXPECT_EQ(v.Left, 53);
    EXPECT_EQ(v.Top, 51);
    // Two undos for the two drags that moved. The first drag recorded none.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects[0]->Left, 40);
}

TEST_F(SurfaceTest, AClickWithTheTextToolInsertsOnTheGrid)
{
    doc->Options.GridAlign = true;
    doc->Options.GridSize = 8;
    doc->Defaults.Font.Size = 14;
    doc->Defaults.Font.Name = "黑体";
    doc->Defaults.FrameTyp = nqftBottom;
    surface->Tool = {ToolKind::Memo};
    // The click at 100, 50 lands on the grid at 96, 48, with the default size 96 by 24 and the
    // document's default font and frame.
    surface->MouseDown({100, 50}, {});
    surface->MouseUp({100, 50}, {});
    ASSERT_EQ(page().Objects.size(), 1u);
    auto* memo = dynamic_cast<TnqMemoView*>(page().Objects[0].get());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ((std::array{memo->Left, memo->Top, memo->Width, memo->Height}),
              (std::array{96, 48, 96, 24}));
    EXPECT_EQ(memo->Font.Name, "黑体");
    EXPECT_EQ(memo->FrameTyp, nqftBottom);
    EXPECT_EQ(memo->Name, "Memo1");
    EXPECT_EQ(doc->CurrentObject(), memo);
    ASSERT_EQ(opened.size(), 1u); // edit after insert
    EXPECT_EQ(opened[0].first, memo);
    EXPECT_TRUE(doc->Undo());
    EXPECT_TRUE(page().Objects.empty());
}

TEST_F(SurfaceTest, InsertingAFrameAPictureALineAndASubReport)
{
    // With edit-after-insert off, no editor is requested for these insertions.
    doc->Options.EditAfterInsert = false;
    surface->Tool = {ToolKind::Picture};
    drag({10, 10}, {70, 50});
    ASSERT_EQ(page().Objects.size(), 1u);
    EXPECT_EQ(page().Objects[0]->Width, 60);
    EXPECT_EQ(page().Objects[0]->Height, 40);
    surface->Tool = {ToolKind::Picture};
    // A plain click inserts a picture 36 wide.
    surface->MouseDown({200, 200}, {});
    surface->MouseUp({200, 200}, {});
    EXPECT_EQ(page().Objects[1]->Width, 36);

    surface->Tool = {ToolKind::Line};
    // A drag 10 across and 80 down gives a vertical line: width 0, height 80.
    drag({100, 300}, {110, 380});
    TnqView& line = *page().Objects.back();
    EXPECT_EQ(line.ObjectType, otLine);
    EXPECT_EQ((std::array{line.Left, line.Top, line.Width, line.Height}),
              (std::array{100, 300, 0, 80}));

    surface->Tool = {ToolKind::SubReport};
    // The sub-report adds a second page and points at it with SubPageIndex 1.
    drag({300, 300}, {340, 330});
    ASSERT_EQ(report->Pages.Count(), 2);
    auto* sub = dynamic_cast<TnqSubReportView*>(page().Objects.back().get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->SubPageIndex, 1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(SurfaceTest, AddInToolsInsertTheirClassAndControlsKeepTheirOwnSize)
{
    registerRichObject();
    registerDialogControls();
    surface->Tool = {ToolKind::AddIn, kRichViewClassName};
    drag({20, 20}, {120, 80});
    surface->Tool = {ToolKind::AddIn, kRichViewClassName};
    surface->MouseDown({200, 200}, {});
    surface->MouseUp({200, 200}, {});
    // An unknown class inserts nothing, so only the two rich objects remain.
    surface->Tool = {ToolKind::AddIn, "TnqNoSuchObject"};
    drag({300, 20}, {340, 80});
    ASSERT_EQ(page().Objects.size(), 2u);
    for (const auto& v : page().Objects) {
        EXPECT_EQ(v->ObjectType, otAddIn);
        EXPECT_EQ(v->ClassName, kRichViewClassName);
    }
    const TnqView& framed = *page().Objects[0];
    const TnqView& clicked = *page().Objects[1];
    EXPECT_EQ((std::array{framed.Left, framed.Top, framed.Width, framed.Height}),
              (std::array{20, 20, 100, 60}));
    EXPECT_EQ((std::array{clicked.Left, clicked.Top, clicked.Width, clicked.Height}),
              (std::array{200, 200, 36, 36}));
    EXPECT_EQ(opened.size(), 2u); // edit after insert

    // On a dialog page a click places a control at its own size; no editor opens.
    doc->AddDialogPage();
    TnqPage& dialog = report->Pages[1];
    // On the dialog page the control keeps the size a fresh TnqEditControl has, placed at the
    // click point.
    surface->Tool = {ToolKind::AddIn, "TnqEditControl"};
    surface->MouseDown({30, 40}, {});
    surface->MouseUp({30, 40}, {});
    ASSERT_EQ(dialog.Objects.size(), 1u);
    const TnqEditControl fresh;
    const TnqView& control = *dialog.Objects[0];
    EXPECT_EQ(control.ClassName, "TnqEditControl");
    EXPECT_EQ((std::array{control.Left, control.Top, control.Width, control.Height}),
              (std::array{30, 40, fresh.Width, fresh.Height}));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(SurfaceTest, BandsGoFirstInTheListAndTakeTheirTypeName)
{
    memo(10, 10, 20, 20);
    // ChooseBandType supplies the type the band chooser would return. An empty optional stands for
    // a cancelled chooser.
    surface->ChooseBandType = [] { return std::optional<int>(btCrossData); };
    surface->Tool = {ToolKind::Band};
    surface->MouseDown({5, 100}, {});
    surface->MouseUp({5, 100}, {});
    EXPECT_EQ(surface->Tool.Kind, ToolKind::Select); // the arrow after each insertion
    surface->ChooseBandType = [] { return std::optional<int>(btOverlay); };
    surface->Tool = {ToolKind::Band};
    drag({0, 200}, {700, 240});
    surface->ChooseBandType = [] { return std::optional<int>(btPageHeader); };
    surface->Tool = {ToolKind::Band};
    drag({0, 300}, {700, 330});
    surface->ChooseBandType = [] { return std::optional<int>(); };
    surface->Tool = {ToolKind::Band};
    drag({0, 400}, {700, 430}); // cancelled
    // After a cancelled choice nothing is inserted and the Band tool stays selected.
    EXPECT_EQ(surface->Tool.Kind, ToolKind::Band);
    ASSERT_EQ(page().Objects.size(), 4u);
    auto bandType = [&](size_t i) {
        return static_cast<TnqBandView&>(*page().Objects[i]).bandType();
    };
    // The three bands come before the memo added first, in this order, whatever order they were
    // inserted in.
    EXPECT_EQ(bandType(0), btOverlay);
    EXPECT_EQ(bandType(1), btPageHeader);
    EXPECT_EQ(bandType(2), btCrossData);
    EXPECT_EQ(page().Objects[3]->ObjectType, otMemo);
    EXPECT_EQ(page().Objects[2]->Width, 40); // a cross band as wide as the panel
    EXPECT_EQ(page().Objects[1]->Name, bandTypeCaption(btPageHeader) + "1");
}

TEST_F(SurfaceTest, ResizingTwoNeighboursKeepsThemNeighbours)
{
    TnqView& a = memo(0, 0, 50, 20);
    TnqView& b = memo(50, 0, 50, 20);
    doc->Select(a);
    doc->Select(b, true);
    // The lower-right corner of the two selected memos gives the diagonal size cursor.
    ASSERT_EQ(surface->HoverCursor({100, 20}), SurfaceCursor::SizeNWSE);
    drag({100, 20}, {200, 20});
    // Doubling the group's width from 100 to 200 doubles each member and keeps them touching. The
    // height is unchanged because the drag was horizontal.
    EXPECT_EQ((std::array{a.Left, a.Width, b.Left, b.Width}), (std::array{0, 100, 100, 100}));
    EXPECT_EQ(a.Height, 20);
}

TEST_F(SurfaceTest, DraggingAnEdgeAcrossTheOtherFlipsTheObject)
{
    TnqView& v = memo(100, 100, 40, 20);
    doc->Select(v);
    ASSERT_EQ(surface->HoverCursor({140, 110}), SurfaceCursor::SizeHorizontal);
    surface->MouseDown({140, 110}, {});
    // Dragging the right edge from 140 to 120 leaves the width at 20.
    surface->MouseMove({120, 110}, {});
    EXPECT_EQ(v.Width, 20);
    // Crossing the left edge at 100 flips the object: left becomes 70 and width 30.
    surface->MouseMove({70, 110}, {});
    EXPECT_EQ(v.Left, 70);
    EXPECT_EQ(v.Width, 30);
    surface->MouseMove({60, 110}, {});
    EXPECT_EQ(v.Left, 60); // the far edge keeps following the mouse
    EXPECT_EQ(v.Width, 40);
    surface->MouseUp({60, 110}, {});
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects[0]->Left, 100);
    EXPECT_EQ(page().Objects[0]->Width, 40);
}

TEST_F(SurfaceTest, AnObjectThatMustNotSizeOrMoveStays)
{
    TnqView& v = memo(100, 100, 40, 20);
    v.Restrictions = nqrfDontSize | nqrfDontMove;
    doc->Select(v);
    // Neither the corner drag nor the body drag changes the object.
    drag({140, 120}, {200, 200});
    drag({110, 110}, {200, 200});
    EXPECT_EQ((std::array{v.Left, v.Top, v.Width, v.Height}), (std::array{100, 100, 40, 20}));
}

TEST_F(SurfaceTest, RubberBandPrefersObjectsToBands)
{
    TnqView& b = band(100, 60);
    TnqView& m = memo(200, 110, 40, 20);
    // The rubber band touches only the band, so the band is selected.
    drag({5, 5}, {50, 120});
    ASSERT_EQ(doc->SelectionCount(), 1);
    EXPECT_EQ(doc->Selected()[0], &b);
    // Once it also touches the memo, the memo alone is selected and the band dropped.
    drag({5, 5}, {200, 130}); // touches the text object's left edge
    ASSERT_EQ(doc->SelectionCount(), 1);
    EXPECT_EQ(doc->Selected()[0], &m);
    drag({5, 400}, {50, 450});
    EXPECT_EQ(doc->SelectionCount(), 0);
}

TEST_F(SurfaceTest, ABandCarriesItsObjectsUnlessAltIsHeld)
{
    TnqView& b = band(100, 60);
    TnqView& inside = memo(200, 110, 40, 20);
    TnqView& across = memo(300, 150, 40, 20); // reaches below the band
    // The band moves down 20 but not sideways, and carries the memo inside it. The memo reaching
    // below the band stays.
    drag({5, 105}, {30, 125});
    EXPECT_EQ(b.Top, 120);
    EXPECT_EQ(b.Left, 0); // with a band in the selection, only vertically
    EXPECT_EQ(inside.Top, 130);
    EXPECT_EQ(inside.Left, 200);
    EXPECT_EQ(across.Top, 150);
    doc->ClearSelection();
    // With Alt the band moves alone, and the memo keeps its top.
    drag({5, 125}, {5, 145}, {.Alt = true});
    EXPECT_EQ(b.Top, 140);
    EXPECT_EQ(inside.Top, 130);
}

TEST_F(SurfaceTest, ShiftTogglesAndAPressOnTheSelectionKeepsIt)
{
    TnqView& a = memo(0, 0, 40, 20);
    TnqView& b = memo(100, 0, 40, 20);
    surface->MouseDown({10, 10}, {});
    surface->MouseUp({10, 10}, {});
    surface->MouseDown({110, 10}, {.Shift = true});
    surface->MouseUp({110, 10}, {.Shift = true});
    EXPECT_EQ(doc->SelectionCount(), 2);
    // Pressing on a selected memo drags the whole selection: both move 20 to the right.
    drag({10, 10}, {30, 40});
    EXPECT_EQ(a.Left, 20);
    EXPECT_EQ(b.Left, 120);
    // Shift on a selected memo removes it, leaving b.
    surface->MouseDown({30, 30}, {.Shift = true});
    surface->MouseUp({30, 30}, {.Shift = true});
    ASSERT_EQ(doc->SelectionCount(), 1);
    EXPECT_EQ(doc->Selected()[0], &b);
}

TEST_F(SurfaceTest, MovingTheCommonEdgeOfTwoNeighbours)
{
    TnqView& a = memo(0, 0, 50, 20);
    TnqView& b = memo(50, 0, 50, 20);
    doc->Select(a);
    doc->Select(b, true);
    // Just inside the shared edge the split cursor appears.
    ASSERT_EQ(surface->HoverCursor({51, 10}), SurfaceCursor::Split);
    // The shared edge moves 10 to the right, growing a and shrinking b. The vertical part of the
    // drag is ignored.
    drag({51, 10}, {61, 12});
    EXPECT_EQ((std::array{a.Left, a.Width, b.Left, b.Width}), (std::array{0, 60, 60, 40}));
    // A move that would shrink b to nothing is refused, and b keeps its width of 40.
    drag({61, 10}, {200, 10}); // the right one would vanish
    EXPECT_EQ(b.Width, 40);
}

TEST_F(SurfaceTest, DoubleClickOpensTheEditorOrThePageOptions)
{
    bool pageOptions = false;
    surface->OpenPageOptions = [&] { pageOptions = true; };
    TnqView& v = memo(0, 0, 40, 20);
    // With nothing selected, a double click opens the page options.
    surface->DoubleClick({});
    EXPECT_TRUE(pageOptions);
    doc->Select(v);
    // With a selection, Ctrl asks for the editor with the flag set.
    surface->DoubleClick({.Ctrl = true});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].second);
}

TEST_F(SurfaceTest, ADroppedFieldBecomesABracketedText)
{
    doc->Options.GridAlign = true;
    doc->Options.GridSize = 8;
    // While dragged over the page, the frame of the coming text follows the mouse.
    surface->FieldDragOver({30, 30});
    surface->MouseLeave();
    EXPECT_FALSE(surface->HoverFrame()) << "leaving the page hides the frame";
    surface->FieldDragOver({104, 60});
    const std::optional<platform::Rect> frame = surface->HoverFrame();
    ASSERT_TRUE(frame);
    // The drop at 104, 60 lands on the grid at 96, 56, matching the frame shown while dragging.
    // The field name is wrapped in brackets, and no editor is requested.
    TnqView* v = surface->DropField({104, 60}, "Items.\"QTY\"");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Memo, StringList{"[Items.\"QTY\"]"});
    EXPECT_EQ(v->Left, 96);
    EXPECT_EQ(v->Top, 56);
    EXPECT_EQ(frame->left, v->Left);
    EXPECT_EQ(frame->top, v->Top);
    EXPECT_EQ(frame->width(), v->Width);
    EXPECT_EQ(frame->height(), v->Height);
    EXPECT_FALSE(surface->HoverFrame());
    EXPECT_TRUE(opened.empty());
}

TEST_F(SurfaceTest, PreparedPagesOfferNoBandsOrSubReports)
{
    // In prepared-page mode the band and sub-report tools insert nothing and add no page.
    DesignerDocument prepared(*report, DesignerMode::PreparedPage);
    DesignSurface s(prepared);
    s.ChooseBandType = [] { return std::optional<int>(btMasterData); };
    for (ToolKind tool : {ToolKind::Band, ToolKind::SubReport}) {
        s.Tool = {tool};
        s.MouseDown({10, 10}, {});
        s.MouseUp({50, 50}, {});
    }
    EXPECT_TRUE(page().Objects.empty());
    EXPECT_EQ(report->Pages.Count(), 1);
}
