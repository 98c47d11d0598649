#pragma once
// Reports built in memory for the band engine's tests: an owner form with datasets over
// rows of values (their fields reach expressions through the report's OnGetValue), text
// objects with a fixed line height (10 units a line), and a sink that records every
// object written with its page, place and text.

#include "engine/build/built_page_sink.h"
#include "engine/build/report_runner.h"
#include "engine/core/engine_state.h"
#include "engine/model/band.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "platform/components.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace buildtest {

using nq::StringList;
using nq::Variant;

// A report dataset over rows of named values.
class Table : public nq::TnqDataset {
public:
    Table(platform::Component* owner, std::string name) : TnqDataset(owner, std::move(name)) {}

    std::vector<std::map<std::string, Variant>> rows;

    void First() override { RecNo = 0; }
    void Next() override { ++RecNo; }
    void Prior() override { --RecNo; }
    bool Eof() override { return RecNo < 0 || RecNo >= int(rows.size()); }

    // The field of the current row; past the end, of the last row.
    bool field(const std::string& name, Variant& value) const;
};

// A text object whose lines are 10 units high: it needs 10 per line plus 2 × GapY.
// Split over pages it prints as many lines as its slice holds.
class TestText : public nq::TnqMemoView {
public:
    static constexpr int32_t kLineHeight = 10;

    // The lines of the last write, as they went to the page.
    StringList Written;

    int32_t NeededHeight() override;
    int32_t FirstPartHeight() override { return kLineHeight; }
    int32_t RestHeight() override { return int32_t(ExpandedText.size()) * kLineHeight; }
    void WriteBuilt(nq::ByteWriter& stream) override;

private:
    void expand();
};

// One object as it went to a built page.
struct Printed {
    int page = 0;
    std::string name;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string text; // the written lines joined with "|"; a picture's bytes
};

class RecordingSink : public nq::TnqBuiltPageSink {
public:
    int pages = 0;
    std::vector<Printed> objects;
    int writes = 0; // every write, kept when the run clears the pages

    int Count() const override { return pages; }
    void Clear() override
    {
        pages = 0;
        objects.clear();
    }
    void AppendPage(const nq::TnqPage&) override { ++pages; }
    void WriteObject(int pageIndex, nq::TnqView& object) override;

    // The objects of that name in print order.
    std::vector<Printed> named(const std::string& name) const;
    // "name" or "name:text" of every object in print order, for sequence checks.
    std::vector<std::string> sequence(bool withText = false) const;
    int countOn(int page, const std::string& name) const;
};

class BuildTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A page without margins: bands may reach the sheet's bottom (1071 on A4).
    nq::TnqPage& addPage();
    nq::TnqBandView& addBand(nq::TnqPage& page, uint8_t type, const std::string& name, int32_t top,
                             int32_t height, const std::string& dataSource = {});
    TestText& addText(nq::TnqPage& page, const std::string& name, int32_t left, int32_t top,
                      int32_t width, int32_t height, const std::string& memo);
    Table& addTable(const std::string& name, std::vector<std::map<std::string, Variant>> rows);
    // A table of a kind of its own, owned by the form.
    Table& addTable(Table* table);

    // Script lines, separated by line breaks.
    static void setScript(nq::TnqView& object, const std::string& script);

    // Builds the report; the run's result.
    bool build(nq::TnqBuildProgress* progress = nullptr);

    platform::Component form{nullptr, "Form1"};
    nq::TnqReport* report = nullptr; // owned by the form
    RecordingSink sink;
    platform::ScriptedUi ui;

private:
    void fieldValue(const std::string& name, Variant& value) const;

    platform::Services previousServices_;
    std::vector<Table*> tables_;
};

} // namespace buildtest
