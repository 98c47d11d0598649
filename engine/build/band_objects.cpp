// Writing a band's objects into the built page, whole or split over several pages.

#include "engine/build/built_page_sink.h"
#include "engine/build/db_field_operations.h"
#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

#include <algorithm>

namespace nq {
namespace {

// Returns null for objects that cannot stretch; DrawSplit slices only stretchable objects across
// pages.
TnqStretcheable* stretchable(TnqView& object)
{
    return dynamic_cast<TnqStretcheable*>(&object);
}

bool isTextObject(const TnqView& object)
{
    return object.ObjectType == otMemo;
}

// Moves an object for one write and puts it back, whatever happens in between.
class ShiftedObject {
public:
    // Moves the object from band to page coordinates. The destructor undoes the move even when
    // WriteObject throws, so the band object keeps its place for the next write.
    ShiftedObject(TnqView& object, int32_t dx, int32_t dy) : object_(object), dx_(dx), dy_(dy)
    {
        object_.Left += dx_;
        object_.Top += dy_;
    }
    ~ShiftedObject()
    {
        object_.Left -= dx_;
        object_.Top -= dy_;
    }
    ShiftedObject(const ShiftedObject&) = delete;
    ShiftedObject& operator=(const ShiftedObject&) = delete;

private:
    TnqView& object_;
    int32_t dx_;
    int32_t dy_;
};

} // namespace

// Draws in list order until the first visible sub-report, whose index goes to SubIndex before the
// sub-reports run. It then returns true and draws nothing after that object. Returns false when
// all objects were drawn or the outer report stopped.
bool TnqRunBand::DrawObjects()
{
    for (size_t i = 0; i < Objects.size(); ++i) {
        TnqView& object = *Objects[i];
        if (object.ObjectType == otSubReport && object.isVisible()) {
            SubIndex = int32_t(i);
            PrepareSubReports();
            RunSubReports();
            return true;
        }
        DrawObject(object);
        if (engineState().OuterReport->Stopped)
            return false;
    }
    return false;
}

void TnqRunBand::DrawObject(TnqView& object)
{
    EngineState& state = engineState();
    TnqReportRunner& run = Run.Runner;
    state.ActivePage = &Run.Page;
    state.ActiveBand = this;
    if (object.Parent != this)
        return; // a cross-tab cell: the cross band prints it
    try {
        state.ActiveView = &object;
        // With drawing disabled, only the object's script runs, unless the band is Breaked.
        if (run.State.DisableDrawing && !Breaked) {
            exprGlobals().Interpreter.DoScript(object.Script);
            return;
        }
        loadLinkedField(object);
        // Hooks hear only of text objects whose DrawPart is below 2. Other objects give null here,
        // and the slices DrawSplit writes with DrawPart 2 are left out.
        const auto* text = isTextObject(object) ? static_cast<TnqMemoView*>(&object) : nullptr;
        const bool whole = text && text->DrawPart < 2;
        {
            // Shifted by the run's XAdjust less its left margin and by the band's Top; the hooks
            // run after the shift is undone.
            ShiftedObject placed(object, Run.XAdjust - Run.leftMargin(), Top);
            run.Pages.WriteObject(state.PageNo, object);
        }
        if (whole) {
            for (TnqView* hook : run.State.HookList)
                hook->ObjectPrinted(object);
        }
    } catch (const std::exception& error) {
        run.ReportError(error);
    }
}

// Only a blob field is loaded, and a null value loads nullopt; objects without a link are left as
// they are.
void TnqRunBand::loadLinkedField(TnqView& object)
{
    const TnqFieldLink* link = Run.fieldLink(object);
    if (!link)
        return;
    const platform::DbDataSet& dataSet = *link->DataSet;
    const int field = fieldIndexWithHint(dataSet, link->Field, link->FieldIndex);
    if (!IsBlobField(dataSet, field))
        return;
    if (dataSet.value(field).isNull())
        object.LoadFromBlob(std::nullopt);
    else
        object.LoadFromBlob(AssignBlobField(dataSet, field));
}

// True when other starts at or below object's bottom and its left edge lies within object's span,
// both ends included. Example: object Left 10, Width 50, Top 0, height 20; one at Top 20, Left 60
// lies below, but one at Left 61 or at Top 19 does not.
bool TnqRunBand::liesBelow(const TnqView& other, const TnqView& object, int32_t objectHeight)
{
    return &other != &object && other.Top >= object.Top + objectHeight &&
           other.Left >= object.Left && other.Left <= object.Left + object.Width;
}

// Returns the indexes it moved, so the caller can change their heights too.
std::vector<size_t> TnqRunBand::ShiftObjectsBelow(const TnqView& object, int32_t objectHeight,
                                                  int32_t delta)
{
    std::vector<size_t> moved;
    for (size_t i = 0; i < Objects.size(); ++i) {
        if (liesBelow(*Objects[i], object, objectHeight)) {
            Objects[i]->Top += delta;
            moved.push_back(i);
        }
    }
    return moved;
}

// Objects are moved and resized in place while the band is sliced page by page. Their Tops and
// Heights are saved first and restored at the end, whichever branch ran.
void TnqRunBand::DrawSplit()
{
    EngineState& state = engineState();
    struct Kept {
        int32_t left, top, width, height;
    };
    const size_t count = Objects.size();
    std::vector<Kept> kept;
    std::vector<bool> done(count, false);
    for (const TnqView* object : Objects)
        kept.push_back({object->Left, object->Top, object->Width, object->Height});
    // What lies below an object is judged by its height in the template: a stretched
    // band has stretched its objects down to its own bottom.
    std::vector<int32_t> designHeight(count);
    // keptHeights_ counts only when it holds one height per object.
    for (size_t i = 0; i < count; ++i)
        designHeight[i] = keptHeights_.size() == count ? keptHeights_[i] : kept[i].height;
    std::vector<int32_t> neededHeight = designHeight;

    if (!CheckPageBreak(Top, UsedHeight, true)) {
        DrawObjects();
    } else {
        for (size_t i = 0; i < count; ++i) {
            TnqView* object = Objects[i];
            if (TnqStretcheable* s = stretchable(*object)) {
                s->ComputedHeight = 0;
                if (isTextObject(*object)) {
                    state.ActiveView = object;
                    neededHeight[i] = std::max(designHeight[i], s->NeededHeight());
                }
            }
        }
        int32_t reached = 0;
        bool freshPage = false; // the band continues at the top of a new page or column
        auto remaining = [&] { return std::find(done.begin(), done.end(), false) != done.end(); };
        while (remaining() && !state.OuterReport->Stopped) {
            // Room on this page below the band's Top and above the column footer, less 2. Tops are
            // relative to this page: each pass subtracts limit, so whatever is left moves to the
            // next page's top.
            const int32_t limit = state.CurBottomY - Run.columnFooterHeight() - Top - 2;
            reached = 0;
            // A stretchable object that runs on past this page: what lies below it
            // waits for its last slice and then follows that slice.
            auto splitting = [&](size_t j) {
                const TnqView& object = *Objects[j];
                return !done[j] && stretchable(*Objects[j]) &&
                       (object.Top < 0 || object.Top + object.Height >= limit);
            };
            auto waits = [&](size_t i) {
                for (size_t j = 0; j < count; ++j) {
                    if (splitting(j) && liesBelow(*Objects[i], *Objects[j], designHeight[j]))
                        return true;
                }
                return false;
            };
            // Keeps the repeated inner loop from printing the same slice twice in one pass.
            std::vector<bool> slicedHere(count, false);
            bool again = true;
            // Repeats after a last slice is printed: that object is now done, so objects that
            // waited below it may print on this page.
            while (again) {
                again = false;
                for (size_t i = 0; i < count; ++i) {
                    if (done[i] || slicedHere[i] || waits(i))
                        continue;
                    TnqView& object = *Objects[i];
                    TnqStretcheable* s = stretchable(object);
                    if (object.Top >= 0 && object.Top < limit) {
                        if (object.Top + object.Height < limit) {
                            DrawObject(object);
                            reached = std::max(reached, object.Top + object.Height);
                            done[i] = true;
                        } else if (!s) {
                            if (freshPage && object.Top == 0) {
                                // Taller than an empty page: it runs past the bottom,
                                // as a band that does not fit does.
                                DrawObject(object);
                                reached = std::max(reached, object.Height);
                                done[i] = true;
                            } else {
                                // After the Top -= limit below, it starts at 0 on the next page.
                                object.Top = limit;
                            }
                        } else {
                            const int32_t height = object.Height;
                            // The first slice runs from Top to limit plus one, and it prints only
                            // when FirstPartHeight is below that height.
                            object.Height = limit - object.Top + 1;
                            s->ComputedHeight += object.Height;
                            if (s->FirstPartHeight() < object.Height) {
                                s->DrawPart = 2;
                                DrawObject(object);
                            }
                            object.Height = height;
                            slicedHere[i] = true;
                        }
                    } else if (s && object.Top < 0 && object.Top + object.Height >= 0) {
                        const int32_t top = object.Top;
                        const int32_t height = object.Height;
                        if (object.Top + object.Height < limit) {
                            object.Top = 0;
                            object.Height = s->RestHeight() + 2 * object.GapY + 1;
                            // Example: Top -30 and design height 50 put its design bottom at 20 on
                            // this page; with end 45, the objects below move down by 25.
                            const int32_t end = object.Height;
                            s->ComputedHeight += object.Height - 1;
                            reached = std::max(reached, object.Height);
                            s->DrawPart = 2;
                            DrawObject(object);
                            object.Top = top;
                            object.Height = height;
                            // What lay below it keeps its distance to the last slice.
                            // Stretched down to the band's bottom, a moved object would
                            // run on past the band: it takes the height it needs.
                            for (size_t m : ShiftObjectsBelow(object, designHeight[i],
                                                              end - (top + designHeight[i]))) {
                                TnqView& movedObject = *Objects[m];
                                if (!done[m] && Stretched && stretchable(movedObject) &&
                                    movedObject.hasFlag(flStretched))
                                    movedObject.Height = neededHeight[m];
                            }
                            done[i] = true;
                            again = true;
                        } else {
                            // Still runs past this page, so this is a middle slice filling 0 to
                            // limit.
                            object.Top = 0;
                            object.Height = limit;
                            s->ComputedHeight += limit;
                            s->DrawPart = 2;
                            DrawObject(object);
                            object.Top = top;
                            object.Height = height;
                            slicedHere[i] = true;
                        }
                    }
                }
            }
            if (freshPage && limit <= 0)
                break; // not even an empty page has room: nothing more can print
            for (TnqView* object : Objects)
                object->Top -= limit;
            if (remaining()) {
                // The band goes on at the new CurY; freshPage lets an object taller than a page
                // print anyway.
                CheckPageBreak(Top, 10000, false);
                Top = state.CurY;
                freshPage = true;
            }
        }
        // Only the last pass counts: this is the band's height on the page it ends on, added to
        // CurY below.
        UsedHeight = reached;
    }

    for (size_t i = 0; i < count; ++i) {
        Objects[i]->Top = kept[i].top;
        Objects[i]->Height = kept[i].height;
    }
    state.CurY += UsedHeight;
}

} // namespace nq
