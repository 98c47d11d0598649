/*
 * Checks the designer document's undo and redo: a list capped at a hundred entries, entries tied
 * to the page they came from, redo emptied by a new change, and undo of delete, z-order and paste.
 * It also checks that commands skip objects whose restrictions forbid them, and how arrow commands
 * select or move up to the nearest neighbour. Each test works on the DesignerTest fixture's
 * document and its current page.
 */
#include "designer/undo_list.h"
#include "designer_fixture.h"
#include "engine/model/memo_view.h"

#include <set>

using namespace nq;

TEST_F(DesignerTest, TheHundredAndFirstChangeDropsTheOldestEntry)
{
    TnqView& v = memo(0, 0, 40, 18);
    doc->Select(v);
    // Each nudge moves the selection one unit right and adds one undo entry, 101 in all.
    for (int i = 0; i < 101; ++i)
        doc->Nudge(Direction::Right, false);
    EXPECT_EQ(v.Left, 101);
    // The list holds only 100, so the first nudge's entry is gone.
    EXPECT_EQ(doc->UndoList().Count(), 100u);
    int undone = 0;
    while (doc->Undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    // Undoing all 100 leaves Left at 1, the position after the first nudge, which can no longer be
    // undone.
    EXPECT_EQ(page().Objects[0]->Left, 1); // the state after the first change
    EXPECT_FALSE(doc->CanUndo());
    // Every undone entry moves to redo, and redoing them all returns Left to 101.
    EXPECT_EQ(doc->RedoList().Count(), 100u);
    while (doc->Redo()) {
    }
    EXPECT_EQ(page().Objects[0]->Left, 101);
}

TEST_F(DesignerTest, UndoAndRedoOfDeletionInsertionAndZOrder)
{
    TnqView& a = memo(0, 0, 40, 18);
    auto& b = static_cast<TnqMemoView&>(memo(50, 0, 40, 18));
    b.Memo = {"[Table.\"NAME\"]", "second line"};
    b.Font.Name = "宋体";
    b.Restrictions = nqrfDontSize;
    TnqView& c = memo(100, 0, 40, 18);
    const std::string bName = b.Name;
    const int32_t bId = b.ID;

    doc->Select(b);
    doc->DeleteSelection();
    ASSERT_EQ(page().Objects.size(), 2u);
    // Undo of a delete puts b back in its middle slot with its name, ID, text, font and
    // restrictions.
    ASSERT_TRUE(doc->Undo());
    ASSERT_EQ(page().Objects.size(), 3u);
    auto& back = static_cast<TnqMemoView&>(*page().Objects[1]);
    EXPECT_EQ(back.Name, bName);
    EXPECT_EQ(back.ID, bId);
    EXPECT_EQ(back.Memo, (StringList{"[Table.\"NAME\"]", "second line"}));
    EXPECT_EQ(back.Font.Name, "宋体");
    EXPECT_EQ(back.Restrictions, nqrfDontSize);
    // Redo deletes it again, and the next undo restores it for the z-order steps.
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(page().Objects.size(), 2u);
    ASSERT_TRUE(doc->Undo());

    doc->Select(a);
    doc->BringToFront();
    // Bring to front moves a to the end of the object list; undo returns it to the start, with c
    // last again.
    EXPECT_EQ(page().Objects.back().get(), &a);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects.front().get(), &a);
    EXPECT_EQ(page().Objects.back().get(), &c);
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(page().Objects.back().get(), &a);

    doc->Select(c);
    doc->SendToBack();
    EXPECT_EQ(page().Objects.front().get(), &c);
    // Undo of send to back restores the order b, c, a left by the redone bring to front.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects.back().get(), &a);
    EXPECT_EQ(page().Objects[1].get(), &c);
}

TEST_F(DesignerTest, EntriesOfAnotherPageAreNotApplied)
{
    TnqView& v = memo(0, 0, 40, 18);
    doc->Select(v);
    doc->Nudge(Direction::Down, false);
    report->Pages.Add();
    doc->SetCurrentPage(1);
    // Undo on the second page refuses the first page's entry but keeps it for later.
    EXPECT_FALSE(doc->Undo());
    EXPECT_TRUE(doc->CanUndo());
    doc->SetCurrentPage(0);
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects[0]->Top, 0);
}

TEST_F(DesignerTest, ANewChangeEmptiesRedoAndMarksTheTemplateModified)
{
    TnqView& v = memo(0, 0, 40, 18);
    doc->Select(v);
    EXPECT_FALSE(doc->Modified());
    // With true as the second argument, the nudge grows the height by one instead of moving the
    // object.
    doc->Nudge(Direction::Down, true);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(v.Height, 19);
    doc->Undo();
    EXPECT_TRUE(doc->CanRedo());
    doc->Select(*page().Objects[0]);
    doc->Nudge(Direction::Left, false);
    // A new change after an undo empties the redo list.
    EXPECT_FALSE(doc->CanRedo());
}

TEST_F(DesignerTest, RestrictionsAreHonouredByCommands)
{
    TnqView& fixed = memo(10, 10, 40, 18);
    fixed.Restrictions = nqrfDontMove | nqrfDontDelete | nqrfDontModify;
    TnqView& free = memo(100, 10, 40, 18);
    doc->SelectAll();
    // Move, frame width, bold and delete each act on the whole selection but skip the restricted
    // object.
    doc->Nudge(Direction::Right, false);
    EXPECT_EQ(fixed.Left, 10);
    EXPECT_EQ(free.Left, 101);
    doc->SetFrameWidth(3);
    EXPECT_EQ(fixed.FrameWidth, 1.0f);
    EXPECT_EQ(free.FrameWidth, 3.0f);
    doc->ToggleFontStyle(fsBold);
    EXPECT_EQ(static_cast<TnqMemoView&>(fixed).Font.Style, 0);
    EXPECT_EQ(static_cast<TnqMemoView&>(free).Font.Style, fsBold);
    doc->DeleteSelection();
    ASSERT_EQ(page().Objects.size(), 1u);
    EXPECT_EQ(page().Objects[0].get(), &fixed);
}

TEST_F(DesignerTest, PastedObjectsTakeNewNamesAndKeepTheirContent)
{
    auto& original = static_cast<TnqMemoView&>(memo(10, 10, 40, 18));
    original.Memo = {"总计"};
    original.FrameTyp = nqftLeft | nqftTop;
    band(0, 30);
    doc->SelectAll();
    // The copy is a string; a string that does not hold objects is refused by Paste.
    const std::string clipboard = doc->CopySelection();
    EXPECT_FALSE(doc->Paste("not objects"));
    ASSERT_TRUE(doc->Paste(clipboard));
    ASSERT_EQ(page().Objects.size(), 4u);
    // The pasted band is placed with the bands at the front of the list.
    EXPECT_EQ(page().Objects[0]->ObjectType, otBand); // bands stay first
    EXPECT_EQ(page().Objects[1]->ObjectType, otBand);
    std::set<std::string> names;
    for (const auto& o : page().Objects)
        names.insert(o->Name);
    // Four distinct names show that the copies were renamed.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(doc->SelectionCount(), 2);
    auto* copy = dynamic_cast<TnqMemoView*>(page().Objects.back().get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Memo, StringList{"总计"});
    EXPECT_EQ(copy->FrameTyp, nqftLeft | nqftTop);
    EXPECT_NE(copy->ID, original.ID);
    ASSERT_TRUE(doc->Undo());
    // One undo removes both pasted objects.
    EXPECT_EQ(page().Objects.size(), 2u);

    std::string cut;
    doc->Select(*page().Objects.back());
    // Cut fills the string and removes the object; pasting that string brings the count back.
    doc->CutSelection(cut);
    EXPECT_EQ(page().Objects.size(), 1u);
    EXPECT_TRUE(doc->Paste(cut));
    EXPECT_EQ(page().Objects.size(), 2u);
}

TEST_F(DesignerTest, KeyboardSelectsAndMovesToNeighbours)
{
    TnqView& a = memo(100, 100, 40, 20);
    TnqView& right = memo(300, 105, 40, 20);
    TnqView& farRight = memo(500, 100, 40, 20);
    TnqView& below = memo(100, 300, 40, 20);
    band(90, 40);
    doc->Select(a);
    // right lies 5 units lower than a, yet it is still the nearest object to the right.
    EXPECT_TRUE(doc->SelectNearest(Direction::Right));
    EXPECT_EQ(doc->CurrentObject(), &right);
    EXPECT_TRUE(doc->SelectNearest(Direction::Left));
    EXPECT_EQ(doc->CurrentObject(), &a);
    EXPECT_FALSE(doc->SelectNearest(Direction::Up)); // the band is no candidate
    doc->Select(below);
    EXPECT_TRUE(doc->MoveToNeighbour(Direction::Up));
    // Moving up sets below flush under a: 100 + 20 = 120.
    EXPECT_EQ(below.Top, 120);
    doc->Select(a);
    EXPECT_TRUE(doc->MoveToNeighbour(Direction::Right));
    // Moving right stops a against right's left edge: 300 - 40 = 260.
    EXPECT_EQ(a.Left, 260);
    EXPECT_FALSE(doc->MoveToNeighbour(Direction::Down)); // nothing below in its columns
    EXPECT_EQ(a.Top, 100);
    doc->Select(farRight);
    EXPECT_TRUE(doc->MoveToNeighbour(Direction::Left));
    // farRight moves left until it touches right's right edge: 300 + 40 = 340.
    EXPECT_EQ(farRight.Left, 340);
}
