// A rich text object in a report's own run: its content expanded from the data, cut
// between pages as the band engine splits it, each slice stored as rich text of its
// own, laid out by the fixed-width rich text engine.

#include "build_fixture.h"
#include "engine/build/prepared_pages_sink.h"
#include "engine/build/report_db_dataset.h"
#include "engine/model/rich_view.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "platform/client_dataset.h"
#include "platform/fixed_width_canvas.h"
#include "platform/recording_canvas.h"
#include "platform/rich_text_layout.h"
#include "platform/rich_text_rtf.h"

using namespace nq;
using namespace buildtest;

namespace {

// One stored piece of the named rich object read back from a prepared page: its page index, top
// and height in report units, plain text, and the height in twips its content needs at its own
// text width.
struct Slice {
    int page;
    int32_t top;
    int32_t height;
    std::u32string text;
    int32_t neededTwips; // what its content needs at its width
};

std::vector<Slice> slices(TnqReport& report, const std::string& name)
{
    std::vector<Slice> out;
    TnqEMFPages& pages = preparedPages(report);
    for (int i = 0; i < pages.Count(); ++i) {
        PageObjectReader reader(pages[i].ObjectStream.data());
        while (!reader.atEnd()) {
            std::unique_ptr<TnqView> view = reader.next();
            // The cast and the name test keep only this rich object; every other object on the
            // page is skipped.
            if (auto* rich = dynamic_cast<TnqRichView*>(view.get()); rich && view->Name == name)
                out.push_back({i, view->Top, view->Height, rich->RichEdit.text(),
                               platform::richTextEngine().neededHeight(rich->RichEdit, 0,
                                                                       rich->textWidthTwips())});
        }
    }
    return out;
}

class RichBuild : public BuildTest {
protected:
    // The rich object kind is registered after the base setup, before any test places a rich view
    // on a page.
    void SetUp() override
    {
        BuildTest::SetUp();
        registerRichObject();
    }

    // A page 361 units square holding a stretched data band with the rich object.
    TnqRichView& addRich(const std::u32string& content, const std::string& dataSource = "nqOne")
    {
        TnqPage& page = addPage();
        // A custom 1000 by 1000 paper gives the 361-unit square page, and margins of 20 at top and
        // bottom leave room for the breakable band to split on each page.
        page.ChangePaper(kCustomPaperCode, 1000, 1000, -1, poPortrait);
        page.MarginsUsed = kWordTrue;
        page.Margins = {10, 20, 10, 20};
        TnqBandView& body = addBand(page, btMasterData, "Body", 20, 40, dataSource);
        body.Flags |= flBandStretched | flBandBreaked;
        auto rich = std::make_unique<TnqRichView>();
        rich->Name = "Rich";
        rich->Left = 10;
        rich->Top = 20;
        rich->Width = 154; // 150 units of text: 2250 twips, 22 characters a line
        rich->Height = 20;
        rich->RichEdit.append(content, platform::RichCharFormat());
        // The reference is taken before the page takes ownership, so callers can set a script or
        // memo on it, but it stays valid only until the run.
        TnqRichView& placed = *rich;
        page.AddObject(std::move(rich));
        return placed;
    }
};

} // namespace

TEST_F(RichBuild, ContentOfThreePagesIsStoredAsThreeConsecutiveSlices)
{
    addTable("nqOne", {{{"N", Variant(7)}}});
    std::u32string content;
    for (int i = 1; i <= 60; ++i)
        content += U"item " + std::u32string(1, U'a' + (i % 26)) + U" is [N]\r";
    content += U"the end";
    addRich(content);

    ASSERT_TRUE(BuildPages(*report));
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<Slice> printed = slices(*report, "Rich");
    ASSERT_EQ(printed.size(), 3u);
    std::u32string joined;
    for (size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i].page, int(i));
        EXPECT_EQ(printed[i].top, 20);
        // The slices end with their paragraphs' marks gone: they join with one between.
        if (i > 0)
            joined += U"\r";
        joined += printed[i].text;
    }
    std::u32string expected = content;
    // Every [N] is replaced by 7, the value of the single record, to give the text the joined
    // slices must match.
    for (size_t at = expected.find(U"[N]"); at != std::u32string::npos; at = expected.find(U"[N]"))
        expected.replace(at, 3, U"7");
    EXPECT_EQ(joined, expected);
}

TEST_F(RichBuild, InvisibleObjectTakesNoRoomAndPrintsNothing)
{
    addTable("nqOne", {{{"N", Variant(7)}}});
    TnqRichView& rich = addRich(U"hidden [N]");
    // The script hides the object during the run, so no slice at all may be stored, not even an
    // empty one.
    setScript(rich, "Rich.Visible := False");
    ASSERT_TRUE(BuildPages(*report));
    EXPECT_TRUE(slices(*report, "Rich").empty());
}

TEST_F(RichBuild, StoredPageRedrawsTheSameWithoutItsData)
{
    Table& table = addTable("nqOne", {{{"N", Variant(7)}}});
    addRich(U"value [N] here");
    ASSERT_TRUE(BuildPages(*report));
    TnqEMFPages& pages = preparedPages(*report);
    ASSERT_EQ(pages.Count(), 1);
    // The page's object stream is copied as bytes, so it can be drawn twice without going back to
    // the report's data.
    const std::string stored = pages[0].ObjectStream.data();

    auto draw = [&](const std::string& bytes) {
        PageObjectReader reader(bytes);
        platform::FixedWidthCanvas reference;
        platform::RecordingCanvas canvas(reference, {400, 400});
        // Each draw records onto a 400 by 400 canvas over the fixed-width reference, in printing
        // mode.
        engineState().DocumentMode = DocumentModeKind::Printing;
        while (!reader.atEnd())
            reader.next()->Draw(canvas);
        return canvas.takeRecording();
    };
    const platform::Recording first = draw(stored);
    // Clearing the rows between the draws checks that the stored objects already hold the expanded
    // text and read no field when drawn.
    table.rows.clear(); // the data is gone
    const platform::Recording again = draw(stored);
    EXPECT_TRUE(first == again);
    std::string texts;
    for (const platform::RecordedText& t : first.texts())
        texts += t.text;
    EXPECT_EQ(texts, "value 7 here");
}

TEST_F(RichBuild, ContentFromAFieldIsMeasuredForItsOwnRecord)
{
    // Notes of one line, then of six: each object is as tall as its own record's note.
    auto* notes = new platform::ClientDataSet(&form, "Notes");
    notes->addField("N", platform::FieldType::Integer);
    notes->addField("NOTE", platform::FieldType::Blob);
    platform::RichDocument shortNote;
    shortNote.append(U"short", platform::RichCharFormat());
    platform::RichDocument longNote;
    longNote.append(U"one\rtwo\rthree\rfour\rfive\rsix", platform::RichCharFormat());
    notes->appendRow({Variant(1), Variant(platform::writeRtf(shortNote))});
    notes->appendRow({Variant(2), Variant(platform::writeRtf(longNote))});
    notes->open();
    auto* data = new TnqDBDataSet(&form, "nqNotes");
    data->SetDataSet(notes);
    TnqRichView& rich = addRich(U"", "nqNotes");
    // The memo names the blob field, so each record loads its own RTF note as the rich content.
    rich.Memo = {"[Notes.\"NOTE\"]"};
    const int gapY = rich.GapY; // the run reloads the template: `rich` is gone after it

    ASSERT_TRUE(BuildPages(*report));
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    const std::vector<Slice> printed = slices(*report, "Rich");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].text, U"short");
    EXPECT_EQ(printed[1].text, longNote.text());
    for (const Slice& s : printed)
        EXPECT_LE(s.neededTwips, (s.height - 2 * gapY) * 15) << s.height;
}
