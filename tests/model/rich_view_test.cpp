/*
 * Tests the rich-text report object (TnqRichView), driving it through the report, the byte streams
 * and the platform rich-text layout. The tests cover its registration as an add-in with its
 * properties and menu entry, and its stored record layout. They also cover bracket expansion that
 * keeps formatting, height measurement, text-only output, slicing across pages, redrawing a stored
 * slice, loading from blobs and the editor, and the marker component. Each test runs under the
 * RichView fixture. The fixture swaps in a scripted UI whose messages the tests inspect, and it
 * clears the editor and selection hooks before restoring the earlier services.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "model_fixture.h"
#include "platform/fixed_width_canvas.h"
#include "platform/gbk_codec.h"
#include "platform/recording_canvas.h"
#include "platform/rich_text_layout.h"
#include "platform/rich_text_rtf.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <map>

using namespace nq;
using platform::RichCharFormat;
using platform::RichDocument;

namespace {

// Layout here is the fixed-width engine's: 10-point characters are 100 twips wide
// (6 2/3 units), lines 200 twips (13 1/3 units) high.
class RichView : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The scripted UI takes the first service slot and the other two are left null. The
        // returned services are kept so that TearDown can put them back.
        previous_ = platform::installServices({&ui, nullptr, nullptr});
        // Registers TnqRichView so that CreateObject can build it by the class name "TnqRichView".
        registerRichObject();
    }
    void TearDown() override
    {
        installRichEditor(nullptr);
        installSelectionHook(nullptr);
        platform::installServices(previous_);
        ModelTest::TearDown();
    }

    // Brackets expand through a table of values, as the report's expansion would.
    void expandWith(std::map<std::string, std::string> values)
    {
        ExpressionHooks hooks;
        // The table is captured by copy, so the hook still works after expandWith returns. The
        // hook drops the first and last character and looks up what lies between. For example,
        // "[Qty]" gives "Qty" and then "12", while an unknown "[Z]" becomes "?Z".
        hooks.ExpandBrackets = [values](TnqView&, std::string& line) {
            const std::string inner = line.substr(1, line.size() - 2);
            auto it = values.find(inner);
            line = it == values.end() ? "?" + inner : it->second;
        };
        installExpressionHooks(hooks);
    }

    // A bold, red format that differs from the default on two fields, so tests can see which
    // characters carry it.
    static RichCharFormat boldRed()
    {
        RichCharFormat f;
        f.style = platform::fsBold;
        f.color = platform::rgb(255, 0, 0);
        return f;
    }

    // Records every message box shown. An empty messages list is how tests show that no error was
    // reported.
    platform::ScriptedUi ui;

private:
    platform::Services previous_;
};

} // namespace

TEST_F(RichView, IsAnAddInWithItsPropertiesAndMenuEntry)
{
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    auto* rich = dynamic_cast<TnqRichView*>(report.CreateObject(page, otAddIn, "TnqRichView"));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->NameStem, "Rich");
    EXPECT_EQ(rich->ClassName, "TnqRichView");

    rich->RegisterProperties();
    std::vector<std::string> names;
    for (const TnqPropertyDescriptor& d : rich->PropertyList)
        names.push_back(d.Name);
    // The add-in's own six properties come last in the list, after any inherited ones, so only the
    // final six names are compared.
    const std::vector<std::string> tail(names.end() - 6, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"GapX", "GapY", "Lines", "Stretched", "TextOnly",
                                              "DataField"}));
    EXPECT_EQ(rich->PropertyList.Find("Lines")->Editor, PropertyEditor::RichText);

    // Property names match regardless of case. Setting true sets bit 0x10 of Flags, and the value
    // reads back as the integer -1.
    rich->SetProperty("textonly", Variant(true));
    EXPECT_EQ(rich->Flags & 0x10, 0x10);
    EXPECT_EQ(rich->GetProperty("TEXTONLY").toInteger(), -1);
    rich->SetProperty("TextOnly", Variant(false));
    EXPECT_EQ(rich->Flags & 0x10, 0);

    // The menu entry shows TextOnly and toggles it on every selected object that may
    // be changed; a selected band keeps the setting it has in the same flag bit.
    TnqMemoView other;
    TnqMemoView locked;
    locked.Restrictions = nqrfDontModify;
    TnqBandView band(btMasterData);
    band.Flags = 0;
    // The selection holds the rich view, a plain memo, a memo restricted by nqrfDontModify, and a
    // master-data band whose Flags start at 0.
    installSelectionHook([&] { return std::vector<TnqView*>{rich, &other, &locked, &band}; });
    TnqContextMenu menu;
    rich->FillContextMenu(menu);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].Caption, text(TextId::RichTextOnly));
    // The caption is the string table entry, held in GBK encoding.
    EXPECT_EQ(menu[0].Caption, platform::utf8ToGbk("只能是文本"));
    EXPECT_TRUE(menu[0].Checkable);
    // The box starts unchecked because the rich view's own TextOnly flag is still clear.
    EXPECT_FALSE(menu[0].Checked);
    // Clicking turns the flag on for the rich view and the plain memo only. The locked memo and
    // the band stay as they were.
    menu[0].OnClick();
    EXPECT_TRUE(rich->hasFlag(flTextOnly));
    EXPECT_TRUE(other.hasFlag(flTextOnly));
    EXPECT_FALSE(locked.hasFlag(flTextOnly));
    EXPECT_EQ(band.Flags, 0);
    installSelectionHook(nullptr);
}

TEST_F(RichView, StoredRecordsReadBackWithTheirContent)
{
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    auto& rich = dynamic_cast<TnqRichView&>(*report.CreateObject(page, otAddIn, "TnqRichView"));
    rich.Name = "Rich1";
    rich.Left = 10;
    rich.Width = 200;
    rich.Height = 50;
    rich.Memo = {"[Table1.\"NOTE\"]"};
    rich.RichEdit.append(U"调拨 ", RichCharFormat());
    rich.RichEdit.append(U"[X]", boldRed());
    // A second rich view with no content checks the empty form of the record.
    auto& empty = dynamic_cast<TnqRichView&>(*report.CreateObject(page, otAddIn, "TnqRichView"));
    empty.Name = "Rich2";
    // A memo stored after the rich views proves that reading stops at the end of each rich record
    // rather than running into the next object.
    auto& memo = dynamic_cast<TnqMemoView&>(*report.CreateObject(page, otMemo));
    memo.Name = "After";
    memo.Memo = {"after the rich text"};

    ByteWriter out;
    report.SaveToStream(out);
    TnqReport copy;
    ByteReader in(out.data());
    copy.LoadFromStream(in);
    ASSERT_TRUE(ui.messages.empty());
    ASSERT_EQ(copy.Pages[0].Objects.size(), 3u);
    const auto& back = dynamic_cast<const TnqRichView&>(*copy.Pages[0].Objects[0]);
    EXPECT_EQ(back.Name, "Rich1");
    EXPECT_EQ(back.Memo, rich.Memo);
    EXPECT_EQ(back.Width, 200);
    EXPECT_TRUE(back.RichEdit == rich.RichEdit);
    EXPECT_TRUE(dynamic_cast<const TnqRichView&>(*copy.Pages[0].Objects[1]).RichEdit.empty());
    EXPECT_EQ(copy.Pages[0].Objects[2]->Memo, memo.Memo);

    // The record: content flag, the end position, then the rich text up to it.
    ByteWriter record;
    // The record ends in three parts: one content-flag byte, a four-byte end position, then the
    // RTF text. For example, with 100 bytes of RTF in a 150-byte record, the flag sits at offset
    // 45, offsets 46 to 49 hold 150, and the RTF starts at 50.
    rich.SaveToStream(record);
    const std::string rtf = platform::writeRtf(rich.RichEdit);
    ASSERT_GT(record.data().size(), rtf.size() + 5);
    const size_t flagAt = record.data().size() - rtf.size() - 5;
    EXPECT_EQ(record.data()[flagAt], 1);
    ByteReader endReader(record.data());
    endReader.seek(flagAt + 1);
    // The end position counts from the start of the stream the record was written into. Here that
    // stream is the whole record, so it equals the record's size.
    EXPECT_EQ(endReader.readU32(), record.data().size());
    EXPECT_EQ(record.data().substr(flagAt + 5), rtf);
    ByteWriter emptyRecord;
    empty.SaveToStream(emptyRecord);
    // With no content the flag byte is 0 and only the end position follows it, so the flag is
    // fifth from the end.
    EXPECT_EQ(emptyRecord.data()[emptyRecord.data().size() - 5], 0);

    // An end position outside the record is an error, not a read past it.
    std::string damaged = record.data();
    // Changing the last byte of the end position sends it outside the record. Loading must then
    // throw StreamError rather than seek or read beyond the data.
    damaged[flagAt + 4] = char(0x7F);
    TnqRichView reader;
    ByteReader damagedIn(damaged);
    EXPECT_THROW(reader.LoadFromStream(damagedIn), StreamError);
}

TEST_F(RichView, BracketsTakeTheFormatOfTheirOpeningBracket)
{
    // The keys test four cases: a plain value, a value with a CRLF in GBK encoding, a name holding
    // brackets, and a name whose bracket sits inside quotes.
    expandWith({{"Qty", "12"},
                {"Name", platform::utf8ToGbk("第一\r\n第二")},
                {"A[1]", "nested"},
                {"'x]'", "quoted"}});
    TnqRichView rich;
    RichDocument& doc = rich.RichEdit;
    doc.append(U"Qty: ", RichCharFormat());
    doc.append(U"[Qty]", boldRed());
    RichCharFormat plain;
    plain.size = 30;
    doc.append(U" [Name] [A[1]] ['x]'] [open", plain);

    RichDocument editor;
    // CopyRich copies the design document into a separate editor document, so the expansion works
    // on the copy.
    TnqRichView::CopyRich(editor, doc);
    rich.ExpandRich(editor);
    EXPECT_EQ(editor.text(), U"Qty: 12 第一\r第二 nested quoted [open");
    // The replacement "12" starts at index 5, where "[" stood. Both of its characters, at indexes
    // 5 and 6, take that bracket's bold red. Index 7 is the space from the 30-point run.
    EXPECT_EQ(editor.charFormat(5), boldRed());
    EXPECT_EQ(editor.charFormat(6), boldRed());
    EXPECT_EQ(editor.charFormat(7).size, 30);
    // The value's CRLF becomes a single paragraph break, giving 2 paragraphs. "[open" has no
    // closing bracket, so it stays as typed.
    EXPECT_EQ(editor.paragraphCount(), 2);
    // A value holding a bracket is not expanded again.
    expandWith({{"A", "[A]"}});
    RichDocument again;
    again.append(U"[A][A]", RichCharFormat());
    rich.ExpandRich(again);
    EXPECT_EQ(again.text(), U"[A][A]");
}

TEST_F(RichView, MeasuresItsContentAtItsWidth)
{
    TnqRichView rich;
    // The text width is 70 units, which is 1050 twips at 15 twips a unit. At 100 twips a
    // character, that fits ten characters.
    rich.Width = 70 + 2 * rich.GapX; // 1050 twips: ten characters a line
    rich.GapY = 3;
    // Empty: 8 and the gaps.
    EXPECT_EQ(rich.NeededHeight(), 8 + 6);
    rich.RichEdit.append(U"aaaa bbbb cccc dddd", RichCharFormat());
    // Two lines of 200 twips are 26 2/3 units: 27 and the gaps.
    EXPECT_EQ(rich.NeededHeight(), 27 + 6);
    // Text-only changes only whether brackets expand. This content has none, so the height is the
    // same.
    rich.setFlag(flTextOnly, true);
    EXPECT_EQ(rich.NeededHeight(), 27 + 6);

    // Content no height holds measures as the largest height tried.
    rich.Width = 2 * rich.GapX;
    rich.RichEdit = RichDocument();
    rich.RichEdit.append(std::u32string(80000, U'x'), RichCharFormat());
    EXPECT_EQ(rich.NeededHeight(), 1000000 + 6);
}

TEST_F(RichView, InvisibleObjectTakesNoHeightAndWritesNothing)
{
    ExpressionHooks hooks;
    // The script hook hides whatever view runs a script, so setting the view's Script is enough to
    // hide it.
    hooks.RunScript = [](TnqView& view, StringList&) { view.setVisible(false); };
    installExpressionHooks(hooks);
    TnqRichView rich;
    rich.Width = 100;
    rich.Script = {"HIDE"};
    rich.RichEdit.append(U"some text", RichCharFormat());
    // A hidden view measures 0 and writes no bytes at all, not even a type byte or class name.
    EXPECT_EQ(rich.NeededHeight(), 0);
    ByteWriter out;
    rich.WriteBuilt(out);
    EXPECT_EQ(out.data().size(), 0u);
}

TEST_F(RichView, TextOnlyPrintsBracketsAsTyped)
{
    expandWith({{"X", "value"}});
    TnqRichView rich;
    rich.Width = 300;
    rich.Height = 40;
    rich.RichEdit.append(U"a [X] b", RichCharFormat());
    // A built record is a type byte, a 24-byte class name field, then the view's record. StoreMode
    // 1 reads that record back, and atEnd confirms nothing was left unread.
    auto written = [&] {
        ByteWriter out;
        rich.WriteBuilt(out);
        ByteReader in(out.data());
        EXPECT_EQ(in.readByte(), otAddIn);
        EXPECT_EQ(in.readString(24), "TnqRichView");
        TnqRichView back;
        back.StoreMode = 1;
        back.LoadFromStream(in);
        EXPECT_TRUE(in.atEnd());
        return back.RichEdit.text();
    };
    EXPECT_EQ(written(), U"a value b");
    rich.setFlag(flTextOnly, true);
    EXPECT_EQ(written(), U"a [X] b");
    // The design content is never changed by a run.
    EXPECT_EQ(rich.RichEdit.text(), U"a [X] b");
}

TEST_F(RichView, SlicesOverPagesLoseAndRepeatNothing)
{
    expandWith({{"N", "numbered"}});
    TnqRichView rich;
    // 150 units is 2250 twips, which holds 22 characters a line. GapY of 1 makes the gaps 2 units.
    rich.Width = 150 + 2 * rich.GapX; // 2250 twips: 22 characters a line
    rich.GapY = 1;
    std::u32string content;
    for (int i = 0; i < 60; ++i)
        content += U"w" + std::u32string(1, U'0' + i % 10) + U" [N] ";
    content += U"\rend of it";
    rich.RichEdit.append(content, RichCharFormat());
    platform::RichParaFormat indented;
    indented.firstIndent = 300;
    // The first paragraph is indented 300 twips, which is three characters. The slices must keep
    // that indent in their measurements.
    rich.RichEdit.setParaFormat(0, indented);

    const int32_t whole = rich.NeededHeight();
    RichDocument expanded;
    TnqRichView::CopyRich(expanded, rich.RichEdit);
    rich.ExpandRich(expanded);

    // The band engine's protocol: each page's slice with DrawPart 2 at the room left.
    std::u32string joined;
    // The rooms are in units. The first two, 100 and 120, are too small for the content, and the
    // 1000 left for the third slice takes the rest.
    std::vector<int32_t> rooms{100, 120, 1000};
    int slices = 0;
    for (int32_t room : rooms) {
        rich.Height = room;
        // DrawPart 2 asks WriteBuilt for only the slice that fits Height. The view keeps SliceEnd
        // so the next call continues from there.
        rich.DrawPart = 2;
        ByteWriter out;
        rich.WriteBuilt(out);
        ByteReader in(out.data());
        in.readByte();
        in.readString(24);
        TnqRichView slice;
        slice.StoreMode = 1;
        slice.LoadFromStream(in);
        ASSERT_FALSE(slice.RichEdit.empty());
        // Each slice fits the room it was cut for.
        EXPECT_LE(
            platform::richTextEngine().neededHeight(slice.RichEdit, 0, slice.textWidthTwips()),
            (room - 2) * 15)
            << slices;
        joined += slice.RichEdit.text();
        ++slices;
        if (slices == 1) {
            // What is left measures from where this slice ended.
            const int needed = platform::richTextEngine().neededHeight(expanded, rich.SliceEnd,
                                                                       rich.textWidthTwips());
            // RestHeight rounds the remaining twips up to whole units and adds the gaps. For
            // example, 3001 twips gives (3001 + 14) / 15 = 201, and 203 with gaps.
            EXPECT_EQ(rich.RestHeight(), (needed + 14) / 15 + 2 * rich.GapY);
        }
    }
    EXPECT_EQ(slices, 3);
    // The slices joined in order equal the whole expanded text, so no character is lost at a page
    // break or written twice.
    EXPECT_EQ(joined, expanded.text());
    // More than the 220 units of the first two rooms is needed, so the third slice really holds
    // content.
    EXPECT_GT(whole, 220);
}

TEST_F(RichView, StoredSliceRedrawsTheSameWithoutData)
{
    expandWith({{"X", "from the data"}});
    TnqRichView rich;
    rich.Left = 20;
    rich.Top = 30;
    rich.Width = 200;
    rich.Height = 60;
    rich.FillColor = 0xEEEEEE;
    rich.RichEdit.append(U"Value: [X]\rsecond line", RichCharFormat());
    ByteWriter out;
    rich.WriteBuilt(out);
    // With the hooks cleared, no bracket can expand any more. The drawn value can come only from
    // the stored slice.
    installExpressionHooks({}); // no data any more

    auto draw = [&](TnqRichView& view) {
        platform::FixedWidthCanvas reference;
        platform::RecordingCanvas canvas(reference, {800, 600});
        engineState().DocumentMode = DocumentModeKind::Printing;
        // Drawing happens in printing mode at twice the size. The two draws each use a fresh
        // unpack, so equal recordings mean the stored slice alone decides the output.
        view.DrawScaleX = view.DrawScaleY = 2.0;
        view.Draw(canvas);
        return canvas.takeRecording();
    };
    auto unpack = [&] {
        ByteReader in(out.data());
        in.readByte();
        in.readString(24);
        auto page = std::make_unique<TnqRichView>();
        page->StoreMode = 1;
        page->LoadFromStream(in);
        // StoreMode is set back to 0 after reading, so the view draws as an ordinary object.
        page->StoreMode = 0;
        return page;
    };
    const platform::Recording a = draw(*unpack());
    const platform::Recording b = draw(*unpack());
    EXPECT_TRUE(a == b);
    std::string texts;
    for (const platform::RecordedText& t : a.texts())
        texts += t.text;
    // Recorded texts are concatenated with no separator, so the two paragraphs meet as
    // "datasecond".
    EXPECT_EQ(texts, "Value: from the datasecond line");
    for (const platform::RecordedText& t : a.texts()) {
        // Left 20 and Top 30 at scale 2 put the object at 40 and 60, and all text lies at or
        // beyond that corner.
        EXPECT_GE(t.position.x, 40); // inside the object drawn at twice its size
        EXPECT_GE(t.position.y, 60);
    }
}

TEST_F(RichView, ContentFromABinaryFieldAndFromTheEditor)
{
    TnqRichView rich;
    // A blob that parses as RTF keeps its formatting. A GBK blob that is not RTF loads as plain
    // text, and a missing blob empties the document.
    rich.LoadFromBlob(std::string("{\\rtf1 \\b bold}"));
    EXPECT_EQ(rich.RichEdit.text(), U"bold");
    EXPECT_EQ(rich.RichEdit.charFormat(0).style, platform::fsBold);
    rich.LoadFromBlob(platform::utf8ToGbk("纯文本"));
    EXPECT_EQ(rich.RichEdit.text(), U"纯文本");
    rich.LoadFromBlob(std::nullopt);
    EXPECT_TRUE(rich.RichEdit.empty());

    rich.RichEdit.append(U"before", RichCharFormat());
    rich.OpenEditor(); // no editor installed: nothing happens
    EXPECT_EQ(rich.RichEdit.text(), U"before");
    bool answer = false;
    // The editor receives the current content and appends to it. Its return value decides whether
    // that edit is kept.
    installRichEditor([&](RichDocument& doc) {
        EXPECT_EQ(doc.text(), U"before");
        doc.append(U" edited", RichCharFormat());
        return answer;
    });
    rich.OpenEditor();
    // After false, RichEdit still holds "before", so the edit made in the editor was not kept.
    EXPECT_EQ(rich.RichEdit.text(), U"before");
    answer = true;
    rich.OpenEditor();
    EXPECT_EQ(rich.RichEdit.text(), U"before edited");
}

TEST_F(RichView, TheMarkerComponentMakesTheObjectAvailable)
{
    // The registry is cleared first, so only the marker's construction can make TnqRichView
    // available.
    addInRegistry().clear();
    EXPECT_EQ(addInRegistry().Find("TnqRichView"), nullptr);
    platform::Component form(nullptr, "Form1");
    // The form is passed as the owner, and the component can then be found on the form by its
    // name.
    auto* marker = new TnqRichObject(&form, "nqRichObject1");
    EXPECT_EQ(form.findComponent("nqRichObject1"), marker);
    EXPECT_NE(addInRegistry().Find("TnqRichView"), nullptr);
}
