/*
 * Tests the two-way conversion between a report template and its JSON form, and the subcommands
 * that drive it. fill builds a report with GBK text, a byte that is not valid GBK, a rich text
 * object, a picture, a band, variables and a dialog page of controls, and binary gives its stored
 * bytes. The round trip goes from template to JSON text and back, and requires both the JSON and
 * the bytes to come back identical. Other tests check defaults for missing fields, error messages
 * that name their JSON path, and convert and dump on good, damaged, empty and missing files.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/model/template_stream.h"
#include "platform/gbk_codec.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace nqreport;

namespace {

// The bytes writeTemplate produces, used to compare two reports byte for byte.
std::string binary(nq::TnqReport& report)
{
    nq::ByteWriter w;
    nq::writeTemplate(report, w, report.PrinterName);
    return w.take();
}

void fill(nq::TnqReport& report)
{
    report.PrinterName = "Office";
    report.TwoPass = -1;
    nq::TnqPage& page = report.Pages.Add();
    page.Margins = {1, 2, 3, 4};
    page.Script = {"PAGE script"};
    auto* memo = static_cast<nq::TnqMemoView*>(report.CreateObject(page, nq::otMemo));
    // The lines are stored as GBK, and the empty line must survive. The lone \x81 byte, which is
    // not valid GBK, comes out in JSON as an object holding its hex, which the round-trip test
    // looks for.
    memo->Memo = {platform::utf8ToGbk("第 [PAGE#] 页"), "", "\x81"}; // the last is no valid GBK
    // 0.3f must appear as 0.3 in the JSON and still come back to the same bytes.
    memo->FrameWidth = 0.3f;
    memo->Font.Name = platform::utf8ToGbk("黑体");
    memo->HighlightCondition = "[X] < 0";
    auto* band = static_cast<nq::TnqBandView*>(report.CreateObject(page, nq::otBand));
    band->setBandType(nq::btGroupHeader);
    band->FormatString = "[flag]";
    auto* picture = static_cast<nq::TnqPictureView*>(report.CreateObject(page, nq::otPicture));
    // The nine bytes are given with an explicit length because the data holds zero bytes that a
    // plain C string would cut short.
    picture->Picture = {nq::GraphicKind::Icon, std::string("\0\0\1\0 icon", 9)};
    // This second page holds only a line. Page 0 keeps the memo, band, picture and the rich view
    // below as its objects 0 to 3, and the test indexes the rich view as 3.
    report.CreateObject(report.Pages.Add(), nq::otLine);
    // Registered before CreateObject is asked for this class by name, as the dialog controls are
    // below.
    nq::registerRichObject();
    auto* rich =
        static_cast<nq::TnqRichView*>(report.CreateObject(page, nq::otAddIn, "TnqRichView"));
    platform::RichCharFormat bold;
    bold.style = nq::fsBold;
    bold.fontName = platform::utf8ToGbk("宋体");
    bold.charset = 134;
    // The \r inside the text is shown as \r\n in the JSON's plain text.
    rich->RichEdit.append(U"调拨 [X]\r€ second", bold);
    // One variable has a name with a leading space and an empty value; the other has a GBK name
    // and an expression as its value.
    report.Dictionary.Variables = {{" Cat", ""}, {platform::utf8ToGbk("合计"), "SUM([JE0000])"}};

    // A dialog page with controls holding values of each kind of their records.
    nq::registerDialogControls();
    nq::TnqPage& dialog = report.Pages.Add();
    dialog.PageKind = nq::ptDialog;
    dialog.Caption = platform::utf8ToGbk("选择");
    dialog.Script = {"Region.SetFocus;"};
    // Each control is made by class name on the dialog page and then cast to the class that name
    // stands for.
    auto add = [&](const char* className) {
        return report.CreateObject(dialog, nq::otAddIn, className);
    };
    auto* combo = static_cast<nq::TnqComboBoxControl*>(add("TnqComboBoxControl"));
    combo->Style = nq::csLookup;
    combo->Items = {platform::utf8ToGbk("北区;N01"), "All;*"};
    combo->Font.Size = 12;
    auto* button = static_cast<nq::TnqButtonControl*>(add("TnqButtonControl"));
    button->SetModalResult(nq::mrCancel);
    button->Caption = platform::utf8ToGbk("取消");
    button->Script = {"ModalResult := 2"};
    auto* lines = static_cast<nq::TnqMemoControl*>(add("TnqMemoControl"));
    lines->Lines = {"a", "", "b"};
    lines->ReadOnly = true;
    auto* check = static_cast<nq::TnqCheckBoxControl*>(add("TnqCheckBoxControl"));
    check->Checked = true;
    check->Alignment = nq::taLeftJustify;
    check->Enabled = false;
    static_cast<nq::TnqDateEditControl*>(add("TnqDateEditControl"))->DateFormat = nq::dfLong;
    auto* label = static_cast<nq::TnqLabelControl*>(add("TnqLabelControl"));
    label->AutoSize = false;
    label->WordWrap = true;
    label->Color = 0x00FF00;
}

// Writes the bytes into the system temp folder and returns the path; the command test removes
// these files at its end.
std::string writeTemp(const std::string& name, std::string_view bytes)
{
    auto path = (std::filesystem::temp_directory_path() / name).string();
    writeFile(path, bytes);
    return path;
}

} // namespace

TEST(TemplateJson, RoundTripsEveryStoredField)
{
    nq::TnqReport report;
    fill(report);
    const std::string text = templateToJson(report).dump();
    EXPECT_NE(text.find("\"第 [PAGE#] 页\""), std::string::npos);
    // Matched with the dump's exact indentation, so a change in nesting depth or indent width
    // makes this check fail.
    EXPECT_NE(text.find("{\n              \"gbk\": \"81\"\n            }"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"frameWidth\": 0.3,"), std::string::npos);
    // A rich text object shows its plain text and keeps its rich text.
    EXPECT_NE(text.find("\"text\": \"调拨 [X]\\r\\n€ second\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"rtf\": \"{\\\\rtf1"), std::string::npos);

    // Read back from JSON into a fresh report, the template must give the same JSON text and the
    // same bytes. The rich text is compared whole, not only its plain text.
    nq::TnqReport copy;
    templateFromJson(Json::parse(text), copy);
    EXPECT_EQ(templateToJson(copy).dump(), text);
    EXPECT_EQ(binary(copy), binary(report));
    EXPECT_TRUE(dynamic_cast<nq::TnqRichView&>(*copy.Pages[0].Objects[3]).RichEdit ==
                dynamic_cast<nq::TnqRichView&>(*report.Pages[0].Objects[3]).RichEdit);

    // Hand-written, plain text alone is enough.
    nq::TnqReport plain;
    // A rich view given only "text" builds its rich text from it, so "a\r\nb" comes back as
    // "a\rb".
    templateFromJson(Json::parse(R"({"format": "nqreport-template", "version": 24, "pages": [
        {"objects": [{"type": "addin", "class": "TnqRichView", "text": "a\r\nb"}]}]})"),
                     plain);
    EXPECT_EQ(dynamic_cast<nq::TnqRichView&>(*plain.Pages[0].Objects[0]).RichEdit.text(), U"a\rb");
}

TEST(TemplateJson, MissingFieldsTakeTheObjectsDefaults)
{
    nq::TnqReport report;
    // Only type, name and rect are given, so every other field takes its default, and the printer
    // name becomes the virtual printer's text.
    templateFromJson(Json::parse(R"({"format": "nqreport-template", "version": 24, "pages": [
        {"objects": [{"type": "text", "name": "T", "rect": [1, 2, 3, 4]}]}]})"),
                     report);
    ASSERT_EQ(report.Pages.Count(), 1);
    auto& memo = dynamic_cast<nq::TnqMemoView&>(*report.Pages[0].Objects[0]);
    EXPECT_EQ(memo.Flags, 0x43);
    EXPECT_EQ(memo.Font.Name, "Arial");
    EXPECT_EQ(memo.Width, 3);
    EXPECT_EQ(report.PrinterName, nq::text(nq::TextId::VirtualPrinter));
}

TEST(TemplateJson, MistakesAreNamedWithTheirPlace)
{
    // Each expected message names the JSON path of the mistake, as pages[0].objects[0].flags,
    // followed by what is wrong there.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "text", "lfet": 1}]}]})",
         "pages[0].objects[0]: unknown field \"lfet\""},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "box"}]}]})",
         "pages[0].objects[0]: unknown object type \"box\""},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"margins": [1, 2]}]})",
         "pages[0].margins: expected 4 numbers"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "text", "flags": 70000}]}]})",
         "pages[0].objects[0].flags: 70000 is out of range"},
        // Geometry that no sheet holds is refused before a layout sum over it can overflow.
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "text", "rect": [0, 0, 2147483647, 10]}]}]})",
         "pages[0].objects[0].rect: 2147483647 is out of range"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"margins": [0, -1000001, 0, 0]}]})",
         "pages[0].margins: -1000001 is out of range"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"columns": [-2147483648, 0]}]})",
         "pages[0].columns: -2147483648 is out of range"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"paper": [256, 2100, 2000000]}]})",
         "pages[0].paper: 2000000 is out of range"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "band", "columns": [2, 0, 2147483647, 1]}]}]})",
         "pages[0].objects[0].columns: 2147483647 is out of range"},
        {R"({"format": "nqreport-template", "version": 24, "pages": [{"objects": [{"type": "text", "lineSpacing": -2147483648}]}]})",
         "pages[0].objects[0].lineSpacing: -2147483648 is out of range"},
        {R"({"format": "other", "version": 24, "pages": []})",
         "template: \"format\" must be \"nqreport-template\""},
        {R"({"format": "nqreport-template", "version": 24})", "template: missing field \"pages\""},
    };
    // Only JsonError is caught. A case that does not throw is recorded as a failure, and any other
    // exception type escapes the test.
    for (const Case& c : cases) {
        nq::TnqReport report;
        try {
            templateFromJson(Json::parse(c.json), report);
            ADD_FAILURE() << c.json;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TemplateCommand, ConvertsBothWaysAndReportsBadInput)
{
    // Shared engine state is reset so this test does not depend on what ran before it.
    nq::resetEngineState();
    nq::TnqReport report;
    fill(report);
    const std::string nqf = binary(report);
    const std::string in = writeTemp("nqreport_in.nqf", nqf);
    const std::string json =
        (std::filesystem::temp_directory_path() / "nqreport_mid.json").string();
    const std::string out = (std::filesystem::temp_directory_path() / "nqreport_out.nqf").string();
    // Converting binary to JSON and back must reproduce the input file's bytes unchanged.
    EXPECT_EQ(runTemplateCommand({"convert", in, json}), 0);
    EXPECT_EQ(runTemplateCommand({"convert", json, out}), 0);
    EXPECT_EQ(readFile(out), nqf);

    // A call that throws nq::Error yields its message, and one that returns normally yields "no
    // error", so a status return is never mistaken for an expected message.
    auto errorOf = [](const Arguments& args) -> std::string {
        try {
            runTemplateCommand(args);
        } catch (const nq::Error& e) {
            return e.what();
        }
        return "no error";
    };
    // The first half of a valid file is refused as unsupported, with its path put in front of the
    // message.
    const std::string damaged = writeTemp("nqreport_damaged.nqf", nqf.substr(0, nqf.size() / 2));
    EXPECT_EQ(errorOf({"dump", damaged}),
              damaged + ": " + nq::text(nq::TextId::UnsupportedTemplate));
    const std::string empty = writeTemp("nqreport_empty.nqf", "");
    EXPECT_EQ(errorOf({"dump", empty}), empty + ": the file is empty");
    EXPECT_NE(errorOf({"dump", "/nonexistent.nqf"}).find("cannot open /nonexistent.nqf"),
              std::string::npos);
    const std::string badJson = writeTemp("nqreport_bad.json", "{\"format\": ");
    EXPECT_NE(errorOf({"convert", badJson, out}).find("invalid JSON at line 1"), std::string::npos);
    // An unknown subcommand and a dump without a file return status 2 instead of throwing.
    EXPECT_EQ(runTemplateCommand({"frobnicate"}), 2);
    EXPECT_EQ(runTemplateCommand({"dump"}), 2);
    // All the temp files are removed, including the JSON written in the middle of the conversion.
    for (const auto& f : {in, json, out, damaged, empty, badJson})
        std::filesystem::remove(f);
}
