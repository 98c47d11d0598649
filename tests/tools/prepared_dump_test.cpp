/*
 * Builds prepared pages in memory, or saves them to a temporary .nqp file, and checks what
 * nqreport's prepared-pages dump reports about them, both as a Json value from dumpPreparedPages
 * and as the text the "dump" command prints on std::cout. The fixture installs a scripted UI
 * service for each test and puts the previous services back afterwards. The file-based tests write
 * the data from SaveToStream to disk, then whole, cut short or with one byte changed. This shows
 * how a damaged file is still reported up to the damage and how the command's status separates a
 * clean dump from a partial one.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/prepared_commands.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace nq;
using nqreport::Json;

namespace {

class PreparedDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        // The services that were installed before are kept so that TearDown can reinstall them and
        // no later test sees the scripted UI.
        previous_ = platform::installServices({&ui_, nullptr, nullptr});
        // Called in both SetUp and TearDown, so each test starts without a printer model that an
        // earlier test left running and leaves none behind.
        stopPrinterModel();
    }
    void TearDown() override
    {
        stopPrinterModel();
        platform::installServices(previous_);
    }

    // One A4 page holding a two-line text and a picture; a custom-size page, empty.
    static void fill(TnqEMFPages& pages)
    {
        TnqPage a4(9, 0, 0, -1, 0);
        a4.Margins = {18, 20, 22, 24};
        TnqPreparedPage& first = pages.Add(a4);
        TnqMemoView memo;
        memo.Name = "Memo1";
        memo.Left = 10;
        memo.Top = 20;
        memo.Width = 300;
        memo.Height = 40;
        memo.FrameTyp = 15;
        memo.FrameWidth = 0.5f;
        // The font name is given as raw bytes; the test expects Font.Name to come back from the
        // dump as a UTF-8 string.
        memo.Font = {"\xCB\xCE\xCC\xE5", 12, 2, 255, 134}; // 宋体
        memo.Alignment = nqtaCenter | nqtaMiddle;
        // Only the leading bytes need converting: the " 1,234.50" part of the first line must
        // reach ExpandedText unchanged.
        memo.Memo = {"\xBA\xCF\xBC\xC6 1,234.50", "line 2"}; // 合计
        writePrintingRecord(memo, first.ObjectStream);
        TnqPictureView picture;
        // "BM..." is five characters long, which is why the dump's Picture.Bytes is expected to be
        // 5.
        picture.Picture = {GraphicKind::Bitmap, "BM..."};
        writePrintingRecord(picture, first.ObjectStream);
        // Paper code 256 with an explicit 1000 by 1500 size and orientation 1. MarginsUsed is
        // cleared so that the dump has to report 0 rather than the 1 the A4 page shows.
        TnqPage custom(256, 1000, 1500, -1, 1);
        custom.MarginsUsed = 0;
        pages.Add(custom);
    }

    // Runs the command on a file and gives back its output and status.
    static int run(const std::string& path, std::string& out)
    {
        std::ostringstream captured;
        // Restores std::cout in its destructor. The output is then put back even when runPrepared
        // throws, as it does for the missing file in the second test.
        struct Redirect {
            std::streambuf* saved;
            ~Redirect() { std::cout.rdbuf(saved); }
        } redirect{std::cout.rdbuf(captured.rdbuf())};
        const int status = nqreport::runPrepared({"dump", path});
        out = captured.str();
        return status;
    }

private:
    platform::ScriptedUi ui_;
    platform::Services previous_;
};

} // namespace

TEST_F(PreparedDump, ShowsPaperAndEveryObjectInUtf8)
{
    TnqReport report;
    fill(preparedPages(report));
    // The printer name is also passed as raw bytes; the dump's PrinterName must hold it in UTF-8.
    const Json dump = nqreport::dumpPreparedPages(preparedPages(report), "\xD0\xE9\xC4\xE2");

    EXPECT_EQ(dump.find("PrinterName")->asString("printer"), "虚拟");
    const Json::Array& pages = dump.find("Pages")->asArray("pages");
    ASSERT_EQ(pages.size(), 2u);
    const Json& first = pages[0];
    EXPECT_EQ(first.find("PaperCode")->asInteger("code"), 9);
    // The A4 page was built with zero width and height, so the 2100 here is filled in from paper
    // code 9 and is not read from the page's own size fields.
    EXPECT_EQ(first.find("PaperWidth")->asInteger("width"), 2100);
    EXPECT_EQ(first.find("Margins")->find("Bottom")->asInteger("bottom"), 24);
    EXPECT_EQ(first.find("MarginsUsed")->asInteger("used"), 1);
    const Json::Array& objects = first.find("Objects")->asArray("objects");
    ASSERT_EQ(objects.size(), 2u);
    const Json& memo = objects[0];
    EXPECT_EQ(memo.find("Type")->asString("type"), "TnqMemoView");
    EXPECT_EQ(memo.find("Name")->asString("name"), "Memo1");
    EXPECT_EQ(memo.find("Left")->asInteger("left"), 10);
    EXPECT_EQ(memo.find("Height")->asInteger("height"), 40);
    EXPECT_EQ(memo.find("Frame")->find("FrameTyp")->asInteger("typ"), 15);
    EXPECT_DOUBLE_EQ(memo.find("Frame")->find("FrameWidth")->asNumber("width"), 0.5);
    EXPECT_EQ(memo.find("Font")->find("Name")->asString("font"), "宋体");
    EXPECT_EQ(memo.find("Font")->find("Style")->asInteger("style"), 2);
    EXPECT_EQ(memo.find("Alignment")->asInteger("alignment"), nqtaCenter | nqtaMiddle);
    const Json::Array& lines = memo.find("ExpandedText")->asArray("text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].asString("line"), "合计 1,234.50");
    EXPECT_EQ(objects[1].find("Type")->asString("type"), "TnqPictureView");
    // A picture has no font, so the key is absent altogether: find gives nullptr rather than an
    // empty object.
    EXPECT_EQ(objects[1].find("Font"), nullptr);
    EXPECT_EQ(objects[1].find("Picture")->find("Bytes")->asInteger("bytes"), 5);

    const Json& second = pages[1];
    EXPECT_EQ(second.find("PaperCode")->asInteger("code"), 256);
    EXPECT_EQ(second.find("Orientation")->asInteger("orientation"), 1);
    EXPECT_EQ(second.find("MarginsUsed")->asInteger("used"), 0);
    EXPECT_TRUE(second.find("Objects")->asArray("objects").empty());
}

TEST_F(PreparedDump, TheCommandDumpsAFileAndShowsWhatADamagedFileStillHolds)
{
    TnqReport report;
    fill(preparedPages(report));
    ByteWriter w;
    preparedPages(report).SaveToStream(w);
    const auto folder = std::filesystem::temp_directory_path() / "nq_prepared_dump_test";
    std::filesystem::create_directories(folder);
    const std::string whole = (folder / "whole.nqp").string();
    const std::string cut = (folder / "cut.nqp").string();
    nqreport::writeFile(whole, w.data());
    // Drops the last three bytes, which cuts into the second page's data. The dump then keeps page
    // 1, names "page 2 of 2" in its top-level Error and returns status 1.
    nqreport::writeFile(cut, std::string_view(w.data()).substr(0, w.data().size() - 3));

    std::string out;
    ASSERT_EQ(run(whole, out), 0);
    Json dump = Json::parse(out);
    EXPECT_EQ(dump.find("PrinterName")->asString("printer"), "虚拟打印机");
    EXPECT_EQ(dump.find("Pages")->asArray("pages").size(), 2u);
    EXPECT_EQ(dump.find("Error"), nullptr);

    ASSERT_EQ(run(cut, out), 1);
    dump = Json::parse(out);
    EXPECT_EQ(dump.find("Pages")->asArray("pages").size(), 1u);
    EXPECT_NE(dump.find("Error")->asString("error").find("page 2 of 2"), std::string::npos);

    // Records damaged inside a page: the objects before the damage, then the error.
    std::string broken = w.data();
    // The offset follows the length of the virtual printer's name in the header. Changing that
    // text or the header layout moves the byte this test damages.
    const size_t firstRecord = 9 + text(TextId::VirtualPrinter).size() + 36 + 1;
    broken[firstRecord] = char(0xFF); // the type byte of the first object
    nqreport::writeFile(cut, broken);
    ASSERT_EQ(run(cut, out), 1);
    dump = Json::parse(out);
    const Json& page = dump.find("Pages")->asArray("pages")[0];
    // Damage inside a page keeps the page with its objects read so far (none here) and its own
    // Error. Unlike truncation, the reading goes on, so both pages are still listed.
    EXPECT_TRUE(page.find("Objects")->asArray("objects").empty());
    EXPECT_NE(page.find("Error"), nullptr);
    EXPECT_EQ(dump.find("Pages")->asArray("pages").size(), 2u);

    // A subcommand other than "dump" is refused with status 2 without reading the file.
    EXPECT_EQ(nqreport::runPrepared({"show", whole}), 2);
    // A file that does not exist is not reported as a status but thrown as nq::Error.
    EXPECT_THROW(run((folder / "missing.nqp").string(), out), nq::Error);
    std::filesystem::remove_all(folder);
}

TEST_F(PreparedDump, ShowsTheTextOfARichTextSlice)
{
    TnqReport report;
    TnqPreparedPage& page = preparedPages(report).Add(TnqPage(9, 0, 0, -1, 0));
    TnqRichView rich;
    rich.Name = "Rules";
    platform::RichCharFormat bold;
    bold.style = nq::fsBold;
    // The first run is bold and ends in a bare \r. RichText carries only the text, and that
    // paragraph break comes out as \r\n.
    rich.RichEdit.append(U"调拨须知\r", bold);
    rich.RichEdit.append(U"second €", platform::RichCharFormat());
    writePrintingRecord(rich, page.ObjectStream);
    ByteWriter w;
    preparedPages(report).SaveToStream(w);
    const std::string path =
        (std::filesystem::temp_directory_path() / "nq_prepared_dump_rich.nqp").string();
    nqreport::writeFile(path, w.data());

    std::string out;
    ASSERT_EQ(run(path, out), 0);
    std::filesystem::remove(path);
    const Json dump = Json::parse(out);
    const Json& object = dump.find("Pages")->asArray("pages")[0].find("Objects")->asArray("o")[0];
    EXPECT_EQ(object.find("Type")->asString("type"), "TnqRichView");
    EXPECT_EQ(object.find("Name")->asString("name"), "Rules");
    EXPECT_EQ(object.find("RichText")->asString("text"), "调拨须知\r\nsecond €");
}
