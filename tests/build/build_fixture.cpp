/*
 * Test doubles for building reports into memory. Table serves rows by field name. TestText expands
 * its memo and can hand it out in page-sized slices. RecordingSink records each written object's
 * page, place and text. BuildTest ties them together: SetUp resets engine and expression state and
 * installs the test ui. The add helpers lay out pages, bands and texts, and build runs
 * TnqReportRunner into the sink. Field references reach the tables through the report's
 * OnGetValue, which calls fieldValue.
 */
#include "build_fixture.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/picture_view.h"

namespace buildtest {

using namespace nq;

// Clamps RecNo to the row range, so a position past the end reads the last row and one before the
// start reads the first. Returns false, leaving value untouched, when there are no rows or the row
// lacks the field.
bool Table::field(const std::string& name, Variant& value) const
{
    if (rows.empty())
        return false;
    const int row = RecNo >= int(rows.size()) ? int(rows.size()) - 1 : (RecNo < 0 ? 0 : RecNo);
    for (const auto& [field, v] : rows[size_t(row)]) {
        if (sameText(field, name)) {
            value = v;
            return true;
        }
    }
    return false;
}

void TestText::expand()
{
    ExpandedText = Memo;
    for (std::string& line : ExpandedText)
        ExpandBrackets(*this, line);
}

// Sets DrawPart to 1 and expands now, so the next WriteBuilt reuses ExpandedText without running
// the script again. The height is lines × kLineHeight plus GapY above and below.
int32_t TestText::NeededHeight()
{
    DrawPart = 1;
    exprGlobals().Interpreter.DoScript(Script);
    expand();
    return int32_t(ExpandedText.size()) * kLineHeight + 2 * GapY;
}

// DrawPart 0 means nothing is prepared yet, so the script and expansion run here. DrawPart 2
// writes only the lines that fit Height and removes them, leaving the rest for the next slice.
// max(0, …) keeps a height smaller than the two gaps from going negative.
void TestText::WriteBuilt(ByteWriter&)
{
    if (DrawPart == 0) {
        exprGlobals().Interpreter.DoScript(Script);
        expand();
    }
    if (DrawPart == 2) {
        const size_t fit = size_t(std::max(0, (Height - 2 * GapY) / kLineHeight));
        const size_t n = std::min(fit, ExpandedText.size());
        Written.assign(ExpandedText.begin(), ExpandedText.begin() + long(n));
        ExpandedText.erase(ExpandedText.begin(), ExpandedText.begin() + long(n));
    } else {
        Written = ExpandedText;
    }
    // Resetting to 0 makes the next write expand afresh.
    DrawPart = 0;
}

// writes is incremented before WriteBuilt, so a throwing object is counted but never added to
// objects. Text lines are joined with '|', and pictures contribute their data.
void RecordingSink::WriteObject(int pageIndex, TnqView& object)
{
    ++writes;
    ByteWriter stream;
    object.WriteBuilt(stream);
    Printed p{pageIndex, object.Name, object.Left, object.Top, object.Width, object.Height, {}};
    if (auto* text = dynamic_cast<TestText*>(&object)) {
        for (size_t i = 0; i < text->Written.size(); ++i)
            p.text += (i ? "|" : "") + text->Written[i];
    } else if (auto* picture = dynamic_cast<TnqPictureView*>(&object)) {
        p.text = picture->Picture.Data;
    }
    objects.push_back(std::move(p));
}

std::vector<Printed> RecordingSink::named(const std::string& name) const
{
    std::vector<Printed> out;
    for (const Printed& p : objects) {
        if (p.name == name)
            out.push_back(p);
    }
    return out;
}

std::vector<std::string> RecordingSink::sequence(bool withText) const
{
    std::vector<std::string> out;
    for (const Printed& p : objects)
        out.push_back(withText ? p.name + ":" + p.text : p.name);
    return out;
}

int RecordingSink::countOn(int page, const std::string& name) const
{
    int n = 0;
    // The comparison adds as 0 or 1.
    for (const Printed& p : objects)
        n += p.page == page && p.name == name;
    return n;
}

// The ui is installed as a service so messages land in ui.messages. The services it replaces are
// kept for TearDown to restore.
void BuildTest::SetUp()
{
    resetEngineState();
    resetExprGlobals();
    functionLibraryRegistry().clear();
    StartExpressionEngine();
    previousServices_ = platform::installServices({&ui, nullptr, nullptr});
    report = new TnqReport(&form, "nqReport1");
    report->ShowProgress = false;
    report->OnGetValue = [this](const std::string& name, Variant& value) {
        fieldValue(name, value);
    };
}

// Undoes SetUp in reverse order and also clears the expression hooks.
void BuildTest::TearDown()
{
    platform::installServices(previousServices_);
    functionLibraryRegistry().clear();
    resetExpressionHooks();
    resetExprGlobals();
    resetEngineState();
}

TnqPage& BuildTest::addPage()
{
    TnqPage& page = report->Pages.Add();
    page.MarginsUsed = 0;
    return page;
}

TnqBandView& BuildTest::addBand(TnqPage& page, uint8_t type, const std::string& name, int32_t top,
                                int32_t height, const std::string& dataSource)
{
    auto band = std::make_unique<TnqBandView>(type);
    band->Name = name;
    band->Left = 0;
    band->Top = top;
    band->Width = 700;
    band->Height = height;
    // The data source name is carried in FormatString.
    band->FormatString = dataSource;
    return static_cast<TnqBandView&>(page.AddObject(std::move(band)));
}

TestText& BuildTest::addText(TnqPage& page, const std::string& name, int32_t left, int32_t top,
                             int32_t width, int32_t height, const std::string& memo)
{
    auto text = std::make_unique<TestText>();
    text->Name = name;
    text->Left = left;
    text->Top = top;
    text->Width = width;
    text->Height = height;
    text->Memo = splitLines(memo);
    return static_cast<TestText&>(page.AddObject(std::move(text)));
}

Table& BuildTest::addTable(const std::string& name,
                           std::vector<std::map<std::string, Variant>> rows)
{
    auto* table = new Table(&form, name);
    table->rows = std::move(rows);
    // fieldValue searches tables in the order they were added here.
    tables_.push_back(table);
    return *table;
}

Table& BuildTest::addTable(Table* table)
{
    tables_.push_back(table);
    return *table;
}

void BuildTest::setScript(TnqView& object, const std::string& script)
{
    object.Script = splitLines(script);
}

bool BuildTest::build(TnqBuildProgress* progress)
{
    TnqReportRunner runner(*report, sink, progress);
    return runner.BuildPages();
}

// The first table that has the field supplies the value. If none has it, value is left as the
// engine passed it in.
void BuildTest::fieldValue(const std::string& name, Variant& value) const
{
    for (const Table* table : tables_) {
        if (table->field(name, value))
            return;
    }
}

} // namespace buildtest
