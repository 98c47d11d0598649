/*
 * Exercises TnqEMFPages, the report's store of prepared pages, through the PreparedTest fixture.
 * Add and Insert copy the paper and printer metrics of a source page and start an object stream
 * with a version byte; the helpers then append object records to that stream. UnpackPage rebuilds
 * live views from the records and sets the engine's active page, and PackPage writes the views
 * back. Draw, ExportPage and ObjectAt work on top of these: Draw unpacks visible pages and drops
 * the objects of hidden ones. Marker views report every draw or export through the shared log, and
 * the tests read it back in order.
 */
#include "engine/core/errors.h"
#include "engine/model/export_filter.h"
#include "engine/model/line_view.h"
#include "engine/model/object_factory.h"
#include "engine/model/picture_view.h"
#include "platform/fixed_width_canvas.h"
#include "prepared_fixture.h"

#include <cmath>

using namespace nq;
using namespace preparedtest;

namespace {

using Store = PreparedTest;

// Reduces the marker log to names, in call order, so a test can compare which markers ran.
std::vector<std::string> loggedNames()
{
    std::vector<std::string> names;
    for (const MarkerCall& call : markerLog())
        names.push_back(call.name);
    return names;
}

} // namespace

TEST_F(Store, AddCopiesThePaperOfThePageAndStartsItsStreamWithTheVersion)
{
    auto source = sourcePage(11, 0, 0, poLandscape, true, {18, 20, 22, 24});
    source->PaperCode = 0x10000 + 11; // only the low 16 bits are kept
    source->MarginsUsed = 5;          // any non-zero value is "used"
    source->PaperBin = 7;
    TnqPreparedPage& page = store().Add(*source);

    EXPECT_EQ(page.PaperCode, 11);
    EXPECT_EQ(page.PaperWidth, source->PaperWidth);
    EXPECT_EQ(page.PaperHeight, source->PaperHeight);
    EXPECT_EQ(page.Orientation, poLandscape);
    EXPECT_EQ(page.PaperBin, 7);
    EXPECT_EQ(page.MarginsUsed, 1);
    EXPECT_EQ(page.Margins, (TnqRect{18, 20, 22, 24}));
    EXPECT_EQ(page.Metrics.SheetWidth, source->PrnInfo.SheetWidth);
    EXPECT_EQ(page.Metrics.AreaHeight, source->PrnInfo.AreaHeight);
    EXPECT_FALSE(page.Visible);
    // A new page starts hidden, with no live objects, and its stream holds only the version byte
    // 24.
    EXPECT_EQ(page.ObjectStream.data(), std::string(1, char(24)));
    EXPECT_EQ(page.Unpacked, nullptr);
}

TEST_F(Store, InsertPlacesPagesAndDeleteRemovesThem)
{
    auto a4 = sourcePage(9, 0, 0, poPortrait, true);
    auto a3 = sourcePage(8, 0, 0, poPortrait, true);
    auto a5 = sourcePage(11, 0, 0, poPortrait, true);
    store().Insert(0, *a4);
    store().Insert(0, *a3);  // before the first
    store().Insert(99, *a5); // past the end: appended
    ASSERT_EQ(store().Count(), 3);
    EXPECT_EQ(store()[0].PaperCode, 8);
    EXPECT_EQ(store()[1].PaperCode, 9);
    EXPECT_EQ(store()[2].PaperCode, 11);

    // Unpacking first checks that a page with live objects can still be deleted; the pages after
    // it move down by one.
    store().UnpackPage(1);
    store().Delete(1);
    ASSERT_EQ(store().Count(), 2);
    EXPECT_EQ(store()[1].PaperCode, 11);
    // Item, Delete and Insert throw Error for a negative index and Item for one past the end, yet
    // Insert past the end appends.
    EXPECT_THROW(store().Item(2), Error);
    EXPECT_THROW(store().Delete(-1), Error);
    EXPECT_THROW(store().Insert(-1, *a4), Error);

    store().Clear();
    EXPECT_EQ(store().Count(), 0);
}

TEST_F(Store, AddTellsTheActiveAndTheOuterReportThePageNumber)
{
    TnqReport outer;
    std::vector<std::string> calls;
    report.OnBeginPage = [&](int n) { calls.push_back("active " + std::to_string(n)); };
    outer.OnBeginPage = [&](int n) { calls.push_back("outer " + std::to_string(n)); };
    auto source = sourcePage(9, 0, 0, poPortrait, true);

    EngineState& state = engineState();
    // Add calls OnBeginPage with engineState().PageNo, first on the active report and then on the
    // outer one. It skips the outer report when that is the same report, as the expected list
    // shows.
    state.ActiveReport = &report;
    state.OuterReport = &outer;
    state.PageNo = 3;
    store().Add(*source);
    state.OuterReport = &report; // the same report is told once
    state.PageNo = 4;
    store().Add(*source);
    store().Insert(0, *source); // Insert alone tells nobody

    EXPECT_EQ(calls, (std::vector<std::string>{"active 3", "outer 3", "active 4"}));
    EXPECT_EQ(store().Count(), 3);
}

TEST_F(Store, TheReportCreatesItsStoreOnce)
{
    EXPECT_EQ(report.PreparedPages, nullptr);
    // The first call creates the store and sets its Owner; later calls return the same object.
    TnqEMFPages& pages = preparedPages(report);
    EXPECT_EQ(pages.Owner, &report);
    EXPECT_EQ(&preparedPages(report), &pages);
    EXPECT_EQ(report.PreparedPages.get(), &pages);
}

TEST_F(Store, UnpackRebuildsTheObjectsInStreamOrderAndPackWritesTheSameBytes)
{
    // Margins are given but marked unused, to check that both the margins and the flag reach the
    // unpacked page.
    auto source = sourcePage(9, 0, 0, poPortrait, false, {10, 12, 14, 16});
    TnqPreparedPage& page = store().Add(*source);
    addText(page, "Memo1", {"\xD2\xBB\xB6\xFE", "second"}, 30, 40); // 一二
    addMarker(page, "Marker1", 5, 6, 7, 8);
    TnqLineView line;
    line.Name = "Line1";
    line.Left = 1;
    line.Width = 500;
    line.FrameWidth = 2;
    writePrintingRecord(line, page.ObjectStream);
    TnqPictureView picture;
    picture.Name = "Picture1";
    // The explicit length of 10 keeps the embedded zero byte inside the picture data.
    picture.Picture = {GraphicKind::Bitmap, std::string("BM\0\x01 image", 10)};
    writePrintingRecord(picture, page.ObjectStream);
    // A copy of the stream, so the test can check that PackPage writes back exactly the same
    // bytes.
    const std::string written = page.ObjectStream.data();

    store().UnpackPage(0);
    ASSERT_NE(page.Unpacked, nullptr);
    // Unpacking also makes the rebuilt page the engine's active page.
    EXPECT_EQ(engineState().ActivePage, page.Unpacked.get());
    EXPECT_EQ(page.Unpacked->Margins, (TnqRect{10, 12, 14, 16}));
    EXPECT_FALSE(page.Unpacked->marginsUsed());
    const auto& objects = page.Unpacked->Objects;
    ASSERT_EQ(objects.size(), 4u);
    // Records come back in the order they were written, each as its own view type: memo, marker
    // through the registry, line, then picture.
    auto* memo = dynamic_cast<TnqMemoView*>(objects[0].get());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name, "Memo1");
    EXPECT_EQ(memo->Memo, (StringList{"\xD2\xBB\xB6\xFE", "second"}));
    EXPECT_EQ(memo->Font.Name, "\xCB\xCE\xCC\xE5");
    EXPECT_EQ(memo->Alignment, nqtaRight | nqtaMiddle);
    EXPECT_FLOAT_EQ(memo->FrameWidth, 1.5f);
    EXPECT_EQ(memo->StoreMode, 0);
    EXPECT_NE(dynamic_cast<TnqMarkerView*>(objects[1].get()), nullptr);
    EXPECT_EQ(objects[1]->ClassName, kMarkerClass);
    EXPECT_EQ(objects[2]->ObjectType, otLine);
    auto* loadedPicture = dynamic_cast<TnqPictureView*>(objects[3].get());
    ASSERT_NE(loadedPicture, nullptr);
    EXPECT_EQ(loadedPicture->Picture, picture.Picture);

    store().PackPage(0);
    EXPECT_EQ(page.ObjectStream.data(), written);
}

TEST_F(Store, PackingAnEditedPageKeepsTheEdit)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    addText(page, "Memo1", {"old"}, 30, 40);
    store().UnpackPage(0);
    // Edits change only the live objects; the stream itself changes at PackPage.
    page.Unpacked->Objects[0]->Memo = {"new", "text"};
    page.Unpacked->Objects[0]->Left = 99;
    store().PackPage(0);

    // Dropping Unpacked by hand forces the next UnpackPage to read the stream, which proves the
    // edit was written there.
    page.Unpacked.reset();
    store().UnpackPage(0);
    EXPECT_EQ(page.Unpacked->Objects[0]->Memo, (StringList{"new", "text"}));
    EXPECT_EQ(page.Unpacked->Objects[0]->Left, 99);

    page.Unpacked.reset();
    EXPECT_THROW(store().PackPage(0), Error); // nothing live to write: the records stay
    // The stream still begins with the version byte, so the failed pack left the records in place.
    EXPECT_EQ(page.ObjectStream.data().front(), char(24));
}

TEST_F(Store, UnpackingABrokenStreamFailsAndLeavesNoLiveObjects)
{
    struct Case {
        const char* what;
        std::string stream;
    } cases[] = {
        {"unknown object type", std::string("\x18\x07", 2)},
        {"record cut short", std::string("\x18\x00\x05\x00", 4)},
        {"unregistered add-in class", std::string("\x18\x0A\x05\x00Other\x00", 10)},
    };
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().Clear();
        TnqPreparedPage& page = store().Add(*source);
        // Replaces the stream that Add started with the raw bytes of the case.
        page.ObjectStream = ByteWriter();
        page.ObjectStream.writeBytes(c.stream);
        EXPECT_THROW(store().UnpackPage(0), Error);
        // A failed unpack leaves neither a partly built page nor an active page behind.
        EXPECT_EQ(page.Unpacked, nullptr);
        EXPECT_EQ(engineState().ActivePage, nullptr);
    }
    // Class names that are not registered are collected in the engine's MissingClassesText.
    EXPECT_NE(engineState().MissingClassesText.find("Other"), std::string::npos);
}

TEST_F(Store, UnpackingReadsTheClassNamesOfOlderStreams)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    // Version 22: the class name is zero-terminated, the view record has no name.
    ByteWriter record;
    // The leading byte is the stream version, and the loader chooses the older record layout from
    // it.
    record.writeByte(22);
    record.writeByte(otAddIn);
    record.writeBytes(std::string(kMarkerClass) + '\0');
    for (int32_t v : {11, 12, 13, 14})
        record.writeI32(v); // Left, Top, Width, Height
    record.writeU16(0);     // Flags
    record.writeU16(0);     // FrameTyp
    record.writeI32(1);     // frame width
    record.writeI32(0);     // FrameColor
    record.writeU16(0);     // FrameStyle
    record.writeI32(clNone);
    record.writeBytes(std::string("old text\0", 9));
    record.writeByte(baNone); // the view's loader reads an alignment byte here
    page.ObjectStream = std::move(record);

    store().UnpackPage(0);
    ASSERT_EQ(page.Unpacked->Objects.size(), 1u);
    const TnqView& view = *page.Unpacked->Objects[0];
    EXPECT_EQ(view.ClassName, kMarkerClass);
    EXPECT_EQ(view.Left, 11);
    EXPECT_EQ(view.Height, 14);
    EXPECT_EQ(view.Memo, StringList{"old text"});
    // Unpacking leaves the version of the stream it read in engine state.
    EXPECT_EQ(engineState().StreamVersion, 22);
}

TEST_F(Store, ExportHandsEveryObjectOverInStreamOrderWithoutUnpacking)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    addMarker(page, "First", 0, 0, 10, 10);
    addText(page, "Memo1", {"not a marker"}, 0, 0);
    addMarker(page, "Second", 0, 0, 10, 10);
    // ExportPage reads the records directly and hands each object over; only markers log this, and
    // the page stays packed.
    store().ExportPage(0);
    EXPECT_EQ(loggedNames(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(page.Unpacked, nullptr);
}

TEST_F(Store, DrawScalesTheSheetOntoTheTargetAndSkipsObjectsOutsideTheClip)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    const TnqPrinterMetrics& m = page.Metrics;
    ASSERT_GT(m.SheetWidth, 0);
    // Drawn at twice the size, 100 pixels right and 50 down; the clip shows the
    // device area (300..700, 250..650), i.e. page units (100..300, 100..300).
    addMarker(page, "Inside", 150, 150, 20, 20);
    addMarker(page, "Overlapping", 290, 120, 40, 10);
    addMarker(page, "JustLeft", 86, 150, 10, 10); // box ends at 292, 302 with the margin
    addMarker(page, "FarLeft", 85, 150, 10, 10);  // box ends at 290, 300: just outside
    addMarker(page, "Below", 150, 400, 10, 10);
    // The target starts at (100,50) and spans twice the sheet in each direction, which makes both
    // scales exactly 2.0.
    const platform::Rect target{100, 50, 100 + 2 * m.SheetWidth, 50 + 2 * m.SheetHeight};
    platform::FixedWidthCanvas canvas(10, {3000, 3000});
    canvas.intersectClipRect({300, 250, 700, 650});

    // Draw draws only pages marked Visible.
    page.Visible = true;
    // Below lies at page y 400, under the clip's lower edge at page y 300, so Draw skips it.
    store().Draw(0, canvas, target);
    EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Inside", "Overlapping", "JustLeft"}));
    ASSERT_FALSE(markerLog().empty());
    const MarkerCall& call = markerLog().front();
    EXPECT_DOUBLE_EQ(call.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(call.scaleY, 2.0);
    EXPECT_EQ(call.offsetX, 100);
    EXPECT_EQ(call.offsetY, 50);
    EXPECT_FALSE(call.printer);
    EXPECT_EQ(call.activePage, page.Unpacked.get());
    // Drawing leaves the engine in its printing state.
    EXPECT_TRUE(engineState().printing());

    // The printer's canvas gets every object, clip or not.
    markerLog().clear();
    // Making the drawn canvas the store's PrinterCanvas marks the output as printing: the clip is
    // not applied and views see PrinterOutput set.
    store().PrinterCanvas = &canvas;
    store().Draw(0, canvas, target);
    EXPECT_EQ(loggedNames().size(), 5u);
    EXPECT_TRUE(markerLog().front().printer);
}

TEST_F(Store, APageOutOfViewLosesItsObjectsAndIsRebuiltIdentically)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    addMarker(page, "A", 10, 10, 100, 20);
    addText(page, "Memo1", {"kept"}, 10, 40);
    addMarker(page, "B", 10, 70, 100, 20);
    const std::string written = page.ObjectStream.data();
    platform::FixedWidthCanvas canvas;
    const platform::Rect target{0, 0, page.Metrics.SheetWidth, page.Metrics.SheetHeight};

    page.Visible = true;
    store().Draw(0, canvas, target);
    ASSERT_NE(page.Unpacked, nullptr);
    const auto firstDrawing = loggedNames();
    EXPECT_EQ(firstDrawing, (std::vector<std::string>{"A", "B"}));

    // On Draw, a hidden page loses its live objects and nothing is drawn; once the page is visible
    // again, the objects are rebuilt from the unchanged stream.
    page.Visible = false;
    markerLog().clear();
    store().Draw(0, canvas, target);
    EXPECT_EQ(page.Unpacked, nullptr);
    EXPECT_TRUE(markerLog().empty());

    page.Visible = true;
    store().Draw(0, canvas, target);
    ASSERT_NE(page.Unpacked, nullptr);
    EXPECT_EQ(loggedNames(), firstDrawing);
    EXPECT_EQ(page.Unpacked->Objects[0]->Left, 10);
    // Packing the rebuilt page must give the original bytes, which shows that nothing was lost
    // when the objects were dropped.
    store().PackPage(0);
    EXPECT_EQ(page.ObjectStream.data(), written);
}

// The preview draws a page that does not use margins into the printable area inside
// the margins; a click there must find what was drawn there.
TEST_F(Store, HitTestFindsTheObjectDrawnUnderTheMouse)
{
    struct Case {
        const char* what;
        bool marginsUsed;
    } cases[] = {{"margins used", true}, {"stretched into the margins", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().Clear();
        markerLog().clear();
        auto source = sourcePage(9, 0, 0, poPortrait, c.marginsUsed, {40, 30, 50, 60});
        TnqPreparedPage& page = store().Add(*source);
        addMarker(page, "Under", 100, 200, 300, 100);
        addMarker(page, "Over", 350, 250, 100, 100); // drawn later, on top
        const TnqPrinterMetrics& m = page.Metrics;
        platform::Rect target{0, 0, m.SheetWidth, m.SheetHeight};
        // Without margins, the target is the printable area shrunk by the margins: it starts at
        // the offset plus the left and top margins and spans the area less both margins on each
        // axis.
        if (!c.marginsUsed) {
            const TnqRect& g = page.Margins;
            target.left = m.OffsetX + g.Left;
            target.top = m.OffsetY + g.Top;
            target.right = target.left + m.AreaWidth - g.Left - g.Right;
            target.bottom = target.top + m.AreaHeight - g.Top - g.Bottom;
        }
        page.Visible = true;
        platform::FixedWidthCanvas canvas(10, {3000, 3000});
        store().Draw(0, canvas, target);
        ASSERT_EQ(markerLog().size(), 2u);

        std::vector<std::string> clicked;
        report.OnObjectClick = [&](TnqView& view) { clicked.push_back(view.Name); };
        int cursor = 0;
        // Where "Under" alone is drawn, where both are, and just outside both.
        const MarkerCall& under = markerLog()[0];
        auto screen = [&](double x, double y) {
            return platform::Point{int(std::nearbyint(x * under.scaleX)) + under.offsetX,
                                   int(std::nearbyint(y * under.scaleY)) + under.offsetY};
        };
        // (150,250) lies only in Under, which spans 100..400 by 200..300. (375,275) lies in both,
        // and Over wins because it was drawn later. (90,190) and (500,400) lie outside both.
        EXPECT_TRUE(store().ObjectAt(0, screen(150, 250), true, cursor));
        EXPECT_TRUE(store().ObjectAt(0, screen(375, 275), true, cursor));
        EXPECT_FALSE(store().ObjectAt(0, screen(90, 190), true, cursor));
        EXPECT_FALSE(store().ObjectAt(0, screen(500, 400), true, cursor));
        // The click handler runs once for each hit, always with the topmost object.
        EXPECT_EQ(clicked, (std::vector<std::string>{"Under", "Over"}));
    }
}

TEST_F(Store, HitTestEdgesAndHandlers)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    addMarker(page, "Box", 100, 100, 50, 20);
    int cursor = 0;

    // No handler: the object is found but nobody is told.
    EXPECT_FALSE(store().ObjectAt(0, {100, 100}, true, cursor));
    EXPECT_NE(page.Unpacked, nullptr); // unpacked for the test

    std::string seen;
    report.OnObjectClick = [&](TnqView& view) { seen = "click " + view.Name; };
    report.OnMouseOverObject = [&](TnqView& view, int& c) {
        seen = "over " + view.Name;
        c = 42;
    };
    struct Probe {
        platform::Point p;
        bool found;
    } probes[] = {
        {{100, 100}, true},                       // left and top edges are inside
        {{149, 119}, true},  {{150, 110}, false}, // right edge is outside
        {{120, 120}, false},                      // bottom edge is outside
        {{99, 110}, false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.p.x << "," << probe.p.y);
        seen.clear();
        EXPECT_EQ(store().ObjectAt(0, probe.p, true, cursor), probe.found);
        EXPECT_EQ(seen, probe.found ? "click Box" : "");
    }
    // With the click flag false, the hover handler runs instead and can set the cursor through its
    // reference argument.
    EXPECT_TRUE(store().ObjectAt(0, {120, 110}, false, cursor));
    EXPECT_EQ(seen, "over Box");
    EXPECT_EQ(cursor, 42);
}

TEST_F(Store, ASelfSizingTextTakesItsSizeWhenThePageIsRebuilt)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    TnqMemoView memo;
    memo.Name = "Sized";
    memo.Left = 100;
    memo.Width = 500;
    memo.Height = 18;
    // flAutoWidth lets unpacking measure the width from the text; the other memo keeps the width
    // of 200 that addText gives it.
    memo.Flags = flAutoWidth;
    memo.Memo = {"abcd"};
    writePrintingRecord(memo, page.ObjectStream);
    addText(page, "Fixed", {"abcd"}, 100, 40);

    // Set before UnpackPage, because that is where the text takes its size.
    engineState().DocumentMode = DocumentModeKind::Printing;
    store().UnpackPage(0);
    // Four characters of 10 pixels on the measuring canvas, the frame, both gaps and one.
    EXPECT_EQ(page.Unpacked->Objects[0]->Width, 40 + 1 + 2 * 2 + 1);
    EXPECT_EQ(page.Unpacked->Objects[1]->Width, 200);
}

namespace {

// What the export hook received, in order: "object L,T,W,H" and "line X,Y TEXT".
class RecordingFilter : public ExportFilter {
public:
    void ExportObject(TnqView& view) override
    {
        calls.push_back("object " + std::to_string(view.Left) + "," + std::to_string(view.Top) +
                        "," + std::to_string(view.Width) + "," + std::to_string(view.Height));
    }
    void ExportTextLine(TnqMemoView&, int x, int y, std::string_view line) override
    {
        calls.push_back("line " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::string(line));
    }
    // Calls in the order they arrive, so a test can check that an object comes before its lines.
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Store, ExportHandsATextThenEachOfItsLinesWhereDrawingPutsThem)
{
    auto source = sourcePage(9, 0, 0, poPortrait, true);
    TnqPreparedPage& page = store().Add(*source);
    TnqMemoView memo;
    memo.Left = 30;
    memo.Top = 50;
    memo.Width = 200;
    memo.Height = 40;
    // A zero frame width leaves only the gaps of 2 and 1, so the text starts at (32,51).
    memo.FrameWidth = 0;
    memo.Memo = {"first", "second"};
    writePrintingRecord(memo, page.ObjectStream);
    addMarker(page, "Marker", 5, 6, 7, 8);

    // Without a filter the hook hands nothing over and draws nothing.
    store().ExportPage(0);
    RecordingFilter filter;
    // The filter is reached through the active report, and the export runs in printing mode.
    report.CurrentExportFilter = &filter;
    engineState().ActiveReport = &report;
    engineState().DocumentMode = DocumentModeKind::Printing;
    store().ExportPage(0);
    // Lines step by the 13-pixel font and the spacing of 2, from the gaps of 2 and 1.
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"object 30,50,200,40", "line 32,51 first",
                                                      "line 32,66 second"}));
    // The marker is exported by both calls and so logs twice, while the memo goes only to the
    // filter.
    EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Marker", "Marker"}));
    // ExportPage clears the engine's active page when it finishes.
    EXPECT_EQ(engineState().ActivePage, nullptr);
    report.CurrentExportFilter = nullptr;
}
