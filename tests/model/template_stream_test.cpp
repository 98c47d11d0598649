/*
 * Tests reading and writing report templates: the binary stream, files and the form resource.
 * fillReport builds a report with every kind of record, save and load move it through bytes, and
 * loadTemplateAsStored reads a template without asking the printer for paper. Other tests
 * hand-build or patch streams to check the oldest versionless format, limits on geometry, frame
 * width codes, skipping unknown add-ins and extra bytes by each record's end position, and the
 * single error message for damaged or newer streams. The fixture registers TestControl as a
 * dialog-control add-in and keeps the printer model stopped before and after each test.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/control.h"
#include "engine/model/line_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"
#include "engine/model/record_io.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "engine/model/template_stream.h"
#include "engine/printer/printer_model.h"
#include "model_fixture.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <filesystem>

using namespace nq;

namespace {

// A control with nothing to draw. It gives the dialog page one add-in record, under a class name
// that tests can later unregister.
class TestControl : public TnqControl {
public:
    TestControl() { NameStem = "TestControl"; }
    void Draw(platform::Canvas&) override {}
};

class TemplateStream : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        previous_ = platform::installServices({&ui, nullptr, nullptr});
        // Stopped in both SetUp and TearDown, so every test starts and ends with the printer model
        // stopped.
        stopPrinterModel();
        addInRegistry().Register({"TestControl", [] { return std::make_unique<TestControl>(); }, "",
                                  "", AddInKind::DialogControl});
    }
    void TearDown() override
    {
        platform::installServices(previous_);
        stopPrinterModel();
        ModelTest::TearDown();
    }

    static std::string save(TnqReport& report)
    {
        ByteWriter w;
        report.SaveToStream(w);
        // Moves the written bytes out of the writer as the result.
        return w.take();
    }
    static void load(TnqReport& report, std::string_view bytes)
    {
        ByteReader r(bytes);
        report.LoadFromStream(r);
    }

    platform::ScriptedUi ui;

private:
    platform::Services previous_;
};

// A report that uses every kind of record and most fields away from their defaults.
void fillReport(TnqReport& report)
{
    report.TwoPass = -1;
    TnqPage& page = report.Pages.Add();
    page.Margins = {18, 20, 22, 24};
    page.Columns = 2;
    page.ColumnGap = 10;
    page.Script = {"begin", "end"};
    // The paper reads back with PaperCode 11, Orientation 1 and PaperWidth 2100.
    page.ChangePaper(11, 0, 0, -1, 1);

    auto* memo = static_cast<TnqMemoView*>(report.CreateObject(page, otMemo));
    memo->Left = 10;
    memo->Top = 20;
    memo->Width = 300;
    memo->Height = 40;
    memo->Memo = {"[nqDBDataSet1.\"SPMC00\"]", "", "line 3"};
    memo->Script = {"if [X] > 1 then Visible := False"};
    memo->FrameTyp = nqftLeft | nqftTop;
    memo->FrameWidth = 0.5f;
    memo->FrameStyle = psDouble;
    memo->FillColor = 0x00FFEEDD;
    memo->FormatString = "#,##0.00";
    memo->Tag = "tag";
    memo->GapX = 4;
    memo->BandAlign = baRight;
    memo->Font = {"\xCB\xCE\xCC\xE5", 12, 3, 0x0000FF, 134}; // 宋体
    memo->Alignment = nqtaCenter | nqtaMiddle;
    memo->Highlight = {1, 0x00FF00, 0x0000FF};
    memo->HighlightCondition = "[Value] < 0";
    memo->LineSpacing = 5;
    memo->CharSpacing = 1;

    auto* band = static_cast<TnqBandView*>(report.CreateObject(page, otBand));
    band->setBandType(btMasterData);
    band->FormatString = "nqDBDataSet1";
    band->ChildBand = "Band2";
    band->Master = "Band3";
    band->Columns = 3;
    band->NewColumnAfter = 4;

    auto* picture = static_cast<TnqPictureView*>(report.CreateObject(page, otPicture));
    // The string length is given explicitly, so the zero byte inside the data is kept rather than
    // ending the string.
    picture->Picture = {GraphicKind::Bitmap,
                        std::string("BM\x00\x01\x02 bytes kept as they are", 29)};
    picture->BlobType = btJPG;
    report.CreateObject(page, otLine)->FrameWidth = 12;
    static_cast<TnqSubReportView*>(report.CreateObject(page, otSubReport))->SubPageIndex = 1;

    TnqPage& dialog = report.Pages.Add();
    dialog.PageKind = ptDialog;
    dialog.Name = "Dialog1";
    dialog.Caption = "Ask";
    dialog.BorderStyle = bsSizeable;
    dialog.Position = poDesigned;
    report.CreateObject(dialog, otAddIn, "TestControl");

    // A name that starts with a space and has an empty value is a category, as the versionless
    // test's flipped names show.
    report.Dictionary.Variables = {{" Totals", ""}, {"Sum", "SUM([Amount])"}};
    report.Dictionary.FieldAliases = {{"nqDBDataSet1", "Body"}};
    report.Dictionary.BandDatasources = {{"nqDBDataSet1", "Rows"}};
}

} // namespace

TEST_F(TemplateStream, WrittenTemplatesReadBackWhole)
{
    TnqReport original;
    fillReport(original);
    const std::string bytes = save(original);

    TnqReport copy;
    load(copy, bytes);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(copy.Pages.Count(), 2);
    EXPECT_EQ(copy.TwoPass, -1);
    // The original never set a printer name. The copy reads back the string table's virtual
    // printer name.
    EXPECT_EQ(copy.PrinterName, text(TextId::VirtualPrinter));

    const TnqPage& page = copy.Pages[0];
    EXPECT_EQ(page.PaperCode, 11);
    EXPECT_EQ(page.Orientation, 1);
    EXPECT_EQ(page.PaperWidth, 2100);
    EXPECT_EQ(page.Margins, (TnqRect{18, 20, 22, 24}));
    EXPECT_EQ(page.Script, (StringList{"begin", "end"}));
    ASSERT_EQ(page.Objects.size(), 5u);

    auto& memo = dynamic_cast<TnqMemoView&>(*page.Objects[0]);
    auto& expected = dynamic_cast<TnqMemoView&>(*original.Pages[0].Objects[0]);
    EXPECT_EQ(memo.Name, "Memo1");
    EXPECT_EQ(memo.Memo, expected.Memo);
    EXPECT_EQ(memo.Script, expected.Script);
    EXPECT_EQ(memo.FrameWidth, 0.5f);
    EXPECT_EQ(memo.Font, expected.Font);
    EXPECT_EQ(memo.Highlight, expected.Highlight);
    EXPECT_EQ(memo.HighlightCondition, expected.HighlightCondition);
    EXPECT_EQ(memo.LineSpacing, 5);
    EXPECT_EQ(memo.CharSpacing, 1);
    EXPECT_EQ(memo.BandAlign, baRight);
    EXPECT_EQ(memo.Tag, "tag");
    EXPECT_EQ(memo.FormatString, "#,##0.00");
    EXPECT_EQ(memo.Alignment, nqtaCenter | nqtaMiddle);

    auto& band = dynamic_cast<TnqBandView&>(*page.Objects[1]);
    EXPECT_EQ(band.bandType(), btMasterData);
    EXPECT_EQ(band.dataSource(), "nqDBDataSet1");
    EXPECT_EQ(band.ChildBand, "Band2");
    EXPECT_EQ(band.Master, "Band3");
    EXPECT_EQ(band.Columns, 3);
    EXPECT_EQ(band.NewColumnAfter, 4);

    auto& picture = dynamic_cast<TnqPictureView&>(*page.Objects[2]);
    EXPECT_EQ(picture.Picture,
              dynamic_cast<TnqPictureView&>(*original.Pages[0].Objects[2]).Picture);
    EXPECT_EQ(picture.BlobType, btJPG);
    EXPECT_EQ(page.Objects[3]->FrameWidth, 12.0f);
    EXPECT_EQ(dynamic_cast<TnqSubReportView&>(*page.Objects[4]).SubPageIndex, 1);

    const TnqPage& dialog = copy.Pages[1];
    EXPECT_EQ(dialog.Name, "Dialog1");
    EXPECT_EQ(dialog.BorderStyle, bsSizeable);
    EXPECT_EQ(dialog.Position, poDesigned);
    ASSERT_EQ(dialog.Objects.size(), 1u);
    EXPECT_EQ(dialog.Objects[0]->ClassName, "TestControl");
    EXPECT_NE(dynamic_cast<TestControl*>(dialog.Objects[0].get()), nullptr);

    EXPECT_EQ(copy.Dictionary.Variables, original.Dictionary.Variables);
    EXPECT_EQ(copy.Dictionary.FieldAliases, original.Dictionary.FieldAliases);
    EXPECT_EQ(copy.Dictionary.BandDatasources, original.Dictionary.BandDatasources);

    // Read as stored, without asking the printer for paper, it writes the same bytes.
    TnqReport stored;
    ByteReader r(bytes);
    loadTemplateAsStored(stored, r);
    ByteWriter w;
    writeTemplate(stored, w, stored.PrinterName);
    EXPECT_EQ(w.data(), bytes);
}

// Geometry that no sheet holds, as a damaged or hostile template gives it, reads as the
// nearest value within the limits, so that no page, band or text layout sum over it can
// overflow; values inside the limits, as real templates hold them, read as written.
TEST_F(TemplateStream, GeometryBeyondAnySheetReadsWithinTheLimits)
{
    // For each written value, the expected read-back of general geometry, of column counts and of
    // font size.
    struct Case {
        int32_t written;
        int32_t geometry; // positions, sizes, margins, gaps, spacings, paper
        int32_t columns;
        int32_t fontSize;
    };
    const Case cases[] = {
        {INT32_MIN, -kGeometryLimit, 0, -kFontSizeLimit},
        {-kGeometryLimit - 1, -kGeometryLimit, 0, -kFontSizeLimit},
        {-7, -7, 0, -7},
        {3, 3, 3, 3},
        {722, 722, kColumnLimit, 722},
        {kGeometryLimit, kGeometryLimit, kColumnLimit, kFontSizeLimit},
        {INT32_MAX, kGeometryLimit, kColumnLimit, kFontSizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const int32_t v = c.written;
        TnqReport original;
        TnqPage& page = original.Pages.Add();
        page.Margins = {v, v, v, v};
        page.Columns = v;
        page.ColumnGap = v;
        page.Left = page.Top = page.Width = page.Height = v;
        auto* memo = static_cast<TnqMemoView*>(original.CreateObject(page, otMemo));
        memo->Left = memo->Top = memo->Width = memo->Height = v;
        memo->GapX = memo->GapY = v;
        memo->LineSpacing = memo->CharSpacing = v;
        memo->Font.Size = v;
        auto* band = static_cast<TnqBandView*>(original.CreateObject(page, otBand));
        band->Left = band->Top = band->Width = band->Height = v;
        band->Columns = v;
        band->ColumnWidth = band->ColumnGap = v;
        const std::string bytes = save(original);

        TnqReport stored;
        ByteReader r(bytes);
        loadTemplateAsStored(stored, r);
        ASSERT_EQ(stored.Pages.Count(), 1);
        const TnqPage& read = stored.Pages[0];
        const int32_t g = c.geometry;
        EXPECT_EQ(read.Margins, (TnqRect{g, g, g, g}));
        EXPECT_EQ(read.Columns, c.columns);
        EXPECT_EQ(read.ColumnGap, g);
        EXPECT_EQ((TnqRect{read.Left, read.Top, read.Width, read.Height}), (TnqRect{g, g, g, g}));
        ASSERT_EQ(read.Objects.size(), 2u);
        const auto& readMemo = dynamic_cast<const TnqMemoView&>(*read.Objects[0]);
        EXPECT_EQ((TnqRect{readMemo.Left, readMemo.Top, readMemo.Width, readMemo.Height}),
                  (TnqRect{g, g, g, g}));
        EXPECT_EQ(readMemo.GapX, g);
        EXPECT_EQ(readMemo.GapY, g);
        EXPECT_EQ(readMemo.LineSpacing, g);
        EXPECT_EQ(readMemo.CharSpacing, g);
        EXPECT_EQ(readMemo.Font.Size, c.fontSize);
        const auto& readBand = dynamic_cast<const TnqBandView&>(*read.Objects[1]);
        EXPECT_EQ((TnqRect{readBand.Left, readBand.Top, readBand.Width, readBand.Height}),
                  (TnqRect{g, g, g, g}));
        EXPECT_EQ(readBand.Columns, c.columns);
        EXPECT_EQ(readBand.ColumnWidth, g);
        EXPECT_EQ(readBand.ColumnGap, g);

        // A custom paper of that size: the printer model is asked for what was read.
        TnqReport paper;
        TnqPage& custom = paper.Pages.Add();
        custom.PaperCode = kCustomPaperCode;
        // The custom paper size is clamped as well, so the printer model is asked about the
        // clamped size and not the written one.
        custom.PaperWidth = custom.PaperHeight = v;
        const std::string paperBytes = save(paper);
        TnqReport loaded;
        ByteReader paperReader(paperBytes);
        loadTemplateAsStored(loaded, paperReader);
        EXPECT_EQ(loaded.Pages[0].PaperWidth, g);
        EXPECT_EQ(loaded.Pages[0].PaperHeight, g);
    }
}

TEST_F(TemplateStream, FrameWidthCodes)
{
    struct Case {
        float width;
        int32_t code;
    } cases[] = {{0.5f, 500}, {2.0f, 2}, {12.0f, 12000}, {1.5f, 1500}, {10.0f, 10}, {0.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(encodeFrameWidth(c.width), c.code) << c.width;
        EXPECT_EQ(decodeFrameWidth(c.code), c.width) << c.code;
    }
    // Code 1 decodes as 1.0, which is why width 1 needs no factor.
    EXPECT_EQ(decodeFrameWidth(1), 1.0f);
}

TEST_F(TemplateStream, EmptyTemplateHasNoPages)
{
    TnqReport report;
    report.Pages.Add();
    // A 24-byte stream with no page records replaces the report's page, leaving none. No message
    // is shown.
    load(report, std::string("\x18\x00\x00\x00\x00\x01\x00\x01\x00\xFE\xFE\xFF"
                             "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                             24));
    EXPECT_EQ(report.Pages.Count(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

// The oldest streams: no version byte, zero-terminated strings, no names, the oldest
// dictionary. This one starts with the byte 7 (its UseDefaultPrinter word).
TEST_F(TemplateStream, VersionlessStreamsReadAsVersion21)
{
    ByteWriter w;
    // The first word is UseDefaultPrinter, and its low byte 7 is the first byte of the stream.
    // That first byte is not taken as a version byte.
    w.writeI16(7);
    w.writeI16(0);
    // The printer name ends with a zero byte, as every string does in this format.
    w.writeBytes(std::string_view("HP\0", 3));
    w.writeByte(255); // page: paper code without marker
    // The last four values are the margins, which read back as 5, 6, 7 and 8.
    for (int32_t v : {9, 2100, 2970, 5, 6, 7, 8})
        w.writeI32(v);
    w.writeByte(0);                                    // portrait
    w.writeBytes(std::string_view("\0\0\0\0\0\0", 6)); // retired fields
    w.writeU16(0);
    w.writeU16(0xFFFF);
    w.writeI32(1);
    w.writeI32(0);
    w.writeByte(0); // text object on page 0
    w.writeByte(0);
    for (int32_t v : {1, 2, 30, 40})
        w.writeI32(v);
    // The flags word is written as 0, yet the memo reads back with flWordWrap set.
    w.writeU16(0); // flags
    w.writeU16(nqftLeft);
    w.writeI32(2); // frame width 2
    w.writeI32(0);
    w.writeU16(psSolid);
    w.writeI32(clNone);
    w.writeI32(0);
    w.writeByte(0); // empty format string
    // A zero-terminated text whose "\r" separates lines, read as the lines "one" and "two".
    w.writeBytes(std::string_view("one\rtwo\0", 8));
    w.writeByte(0); // band alignment
    w.writeBytes(std::string_view("Arial\0", 6));
    w.writeI32(9);
    w.writeI16(2);
    w.writeI32(0);
    w.writeU32(0);
    // The charset 99 is dropped, and the font reads with kDefaultCharset.
    w.writeI16(99); // a charset of the old numbering: ignored
    w.writeI16(2);
    w.writeI32(0);
    w.writeI32(0xFFFFFF);
    w.writeByte(0);   // no highlight condition
    w.writeByte(254); // the oldest dictionary: one field reference, then names
    w.writeI32(1);
    w.writeByte(1);
    w.writeI32(0);
    // Each name is written as one length byte followed by its characters, with no terminator.
    for (std::string_view s : {"Table1", "price", "Price"}) {
        w.writeByte(uint8_t(s.size()));
        w.writeBytes(s);
    }
    // The final list, "Goods" then " Price", has its leading spaces swapped on reading. That gives
    // category " Goods" and variable "Price" bound to Table1."price".
    w.writeBytes(std::string_view("Goods\r Price\0", 13));
    std::string bytes = w.take();
    ASSERT_EQ(bytes[0], '\x07');

    TnqReport report;
    load(report, bytes);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(report.UseDefaultPrinter, 7);
    EXPECT_EQ(report.PrinterName, "HP");
    ASSERT_EQ(report.Pages.Count(), 1);
    const TnqPage& page = report.Pages[0];
    // The oldest streams store no names, so the page and memo take generated ones.
    EXPECT_EQ(page.Name, "Page1");
    EXPECT_EQ(page.Margins, (TnqRect{5, 6, 7, 8}));
    EXPECT_TRUE(page.Script.empty());
    ASSERT_EQ(page.Objects.size(), 1u);
    auto& memo = dynamic_cast<TnqMemoView&>(*page.Objects[0]);
    EXPECT_EQ(memo.Name, "Memo1");
    EXPECT_EQ(memo.Memo, (StringList{"one", "two"}));
    EXPECT_EQ(memo.FrameWidth, 2.0f);
    EXPECT_EQ(memo.Flags, flWordWrap);
    EXPECT_EQ(memo.Font.Size, 9);
    EXPECT_EQ(memo.Font.Charset, kDefaultCharset);
    // Categories were unmarked then: the names are flipped.
    EXPECT_EQ(report.Dictionary.Variables,
              (TnqNameValueList{{" Goods", ""}, {"Price", "Table1.\"price\""}}));
    EXPECT_TRUE(report.Dictionary.FieldAliases.empty());
}

TEST_F(TemplateStream, UnregisteredAddInIsReportedAndSkipped)
{
    TnqReport original;
    fillReport(original);
    std::string bytes = save(original);
    // Clearing the registry leaves the dialog page's TestControl record with no class to build.
    addInRegistry().clear(); // the control's class is no longer plugged in

    TnqReport copy;
    load(copy, bytes);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, text(TextId::ErrorCaption));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    // One error lists the missing class names, one per line between the head and tail texts. The
    // reader then uses the record's end position to go on.
    EXPECT_EQ(ui.messages[0].text, text(TextId::MissingComponentsHead) + "\rTestControl\r" +
                                       text(TextId::MissingComponentsTail));
    EXPECT_EQ(copy.Pages[0].Objects.size(), 5u);
    EXPECT_TRUE(copy.Pages[1].Objects.empty());
    // The dictionary after the skipped record still reads whole, which shows the skip landed
    // exactly at the record's end.
    EXPECT_EQ(copy.Dictionary.Variables, original.Dictionary.Variables); // read past it
}

TEST_F(TemplateStream, DataANewerWriterAddedIsSkipped)
{
    TnqReport original;
    original.Pages.Add();
    // The last 15 bytes are the dictionary, so before any object is added the first object's
    // record starts where they begin.
    const size_t firstObject = save(original).size() - 15; // before 254, -2 and three empty lists
    original.CreateObject(original.Pages[0], otLine)->Left = 77;
    std::string bytes = save(original);
    // Grow the line's record by three bytes and move its end position along.
    const size_t dictionary = bytes.size() - 15;
    ASSERT_EQ(bytes[dictionary], '\xFE');
    // Three unknown bytes placed at the end of the line's record stand for fields a newer writer
    // might add.
    bytes.insert(dictionary, "new");
    ASSERT_EQ(bytes[firstObject], '\x04');
    const size_t endField = firstObject + 2; // type 4, page 0, then the end position
    ByteWriter patched;
    patched.writeBytes(bytes);
    // The end position is moved 3 bytes on, so the reader skips the unknown bytes and resumes at
    // the dictionary.
    patched.patchI32(endField, int32_t(dictionary + 3));

    TnqReport copy;
    load(copy, patched.data());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(copy.Pages[0].Objects.size(), 1u);
    EXPECT_EQ(copy.Pages[0].Objects[0]->Left, 77);
}

TEST_F(TemplateStream, DamagedStreamsLeaveOneEmptyPage)
{
    TnqReport original;
    fillReport(original);
    const std::string bytes = save(original);
    // Three kinds of damage: the first half of the stream, its first 40 bytes, and a hand-made
    // 9-byte stream.
    for (std::string damaged : {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 40),
                                std::string("\x18\x00\x00\x00\x00\x00\x00\x00\x0B", 9)}) {
        ui.messages.clear();
        TnqReport report;
        // The report is filled before loading, to show that damage clears it to one empty page
        // rather than leaving part of the old content.
        fillReport(report);
        load(report, damaged);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text(TextId::UnsupportedTemplate));
        EXPECT_EQ(ui.messages[0].caption, text(TextId::ErrorCaption));
        ASSERT_EQ(report.Pages.Count(), 1);
        EXPECT_TRUE(report.Pages[0].Objects.empty());
    }
}

TEST_F(TemplateStream, NewerVersionsAreRefused)
{
    TnqReport report;
    fillReport(report);
    load(report, std::string("\x19\x00\x00", 3));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, text(TextId::UnsupportedTemplate));
    // A refused stream leaves the page count the report had before.
    EXPECT_EQ(report.Pages.Count(), 2); // left as it was
    EXPECT_TRUE(report.Dictionary.Variables.empty());
}

TEST_F(TemplateStream, FilesAndTheFormResource)
{
    TnqReport report;
    // A missing file returns false without showing any message.
    EXPECT_FALSE(report.LoadFromFile("/nonexistent/nq_xstykfp.nqf"));
    EXPECT_TRUE(ui.messages.empty());

    fillReport(report);
    const auto path = std::filesystem::temp_directory_path() / "template_stream_test.nqf";
    report.SaveToFile(path.string());
    TnqReport copy;
    ASSERT_TRUE(copy.LoadFromFile(path.string()));
    // A successful load records the path in FileName.
    EXPECT_EQ(copy.FileName, path.string());
    EXPECT_EQ(copy.Pages.Count(), 2);
    std::filesystem::remove(path);

    ByteWriter form;
    writeReportForm(report, form);
    // With StoreInDFM off, the form resource gets only a 4-byte stub and no pages.
    EXPECT_EQ(form.data(), std::string("\x18\x00\x00\x00", 4));
    report.StoreInDFM = true;
    ByteWriter stored;
    writeReportForm(report, stored);
    TnqReport fromForm;
    fromForm.StoreInDFM = true;
    ByteReader r(stored.data());
    readReportForm(fromForm, r);
    EXPECT_EQ(fromForm.Pages.Count(), 2);
    // With StoreInDFM on, reading the form consumes exactly the bytes that were written.
    EXPECT_TRUE(r.atEnd());
}

TEST_F(TemplateStream, AnEndPositionPointingBackIsDamage)
{
    TnqReport original;
    original.Pages.Add();
    const size_t firstObject = save(original).size() - 15;
    original.CreateObject(original.Pages[0], otAddIn, "TestControl");
    std::string bytes = save(original);
    addInRegistry().clear(); // the record fails and is skipped by its end position...
    ByteWriter patched;
    patched.writeBytes(bytes);
    // The offset walks past the bytes that come before the end position: the type byte, the class
    // name and the page index.
    const size_t endField = firstObject + 1 + 2 + 11 + 1 + 1; // type, class name, page index
    // The end position now points back at the record's own start. Following it would read the same
    // record again and again.
    patched.patchI32(endField, int32_t(firstObject)); // ...which points at the record itself

    TnqReport copy;
    // Load must stop and report the unsupported-template message instead of looping.
    load(copy, patched.data()); // must end, reporting damage
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, text(TextId::UnsupportedTemplate));
}
