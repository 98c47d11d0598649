#pragma once
// Prepared pages of a small list report to export: a title, a framed header row and
// rows of code, name and amount, on as many pages as asked; a scratch folder for the
// files written, and the formats registered.

#include "../output_fixture.h"
#include "engine/output/export/export_registry.h"
#include "platform/gbk_codec.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace exporttest {

namespace fs = std::filesystem;

// A text object as placed on a prepared page; `text` is UTF-8 (lines split by '\n').
struct Placed {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 18;
    std::string text;
    uint32_t alignment = nq::nqtaLeft;
    uint16_t frame = nq::nqftNone;
    int16_t fontStyle = 0;
    int32_t fill = nq::clNone; // 0x00BBGGRR
    uint16_t frameStyle = nq::psSolid;
};

class ExportTest : public outputtest::OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        nq::registerObjectExportFormats();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        place = fs::temp_directory_path() /
                ("nq_export_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(place);
        fs::create_directories(place);
    }
    void TearDown() override
    {
        fs::remove_all(place);
        OutputTest::TearDown();
    }

    nq::TnqPreparedPage& addObjects(const std::vector<Placed>& objects)
    {
        nq::TnqPage source(9, 0, 0, -1, nq::poPortrait);
        nq::TnqPreparedPage& page = store().Add(source);
        for (const Placed& p : objects) {
            nq::TnqMemoView memo;
            memo.Left = p.left;
            memo.Top = p.top;
            memo.Width = p.width;
            memo.Height = p.height;
            std::istringstream lines(platform::utf8ToGbk(p.text));
            for (std::string line; std::getline(lines, line);)
                memo.Memo.push_back(line);
            memo.Alignment = p.alignment;
            memo.FrameTyp = p.frame;
            memo.Font.Style = p.fontStyle;
            memo.FillColor = p.fill;
            memo.FrameStyle = p.frameStyle;
            nq::writePrintingRecord(memo, page.ObjectStream);
        }
        return page;
    }

    static constexpr uint16_t kBox = nq::nqftLeft | nq::nqftRight | nq::nqftTop | nq::nqftBottom;

    // One page of the list: the header and the rows given as {code, name, amount}.
    void addListPage(const std::vector<std::vector<std::string>>& rows,
                     const std::string& total = {})
    {
        std::vector<Placed> objects = {
            {40, 20, 440, 20, "调拨单", nq::nqtaCenter, nq::nqftNone, nq::fsBold},
            {40, 60, 80, 18, "编号", nq::nqtaLeft, kBox},
            {120, 60, 200, 18, "名称", nq::nqtaLeft, kBox},
            {320, 60, 160, 18, "金额", nq::nqtaRight, kBox},
        };
        int top = 78;
        for (const auto& row : rows) {
            objects.push_back({40, top, 80, 18, row[0], nq::nqtaLeft, kBox});
            objects.push_back({120, top, 200, 18, row[1], nq::nqtaLeft, kBox});
            objects.push_back({320, top, 160, 18, row[2], nq::nqtaRight, kBox});
            top += 18;
        }
        if (!total.empty()) {
            objects.push_back({40, top, 280, 18, "合计", nq::nqtaRight, kBox});
            objects.push_back({320, top, 160, 18, total, nq::nqtaRight, kBox});
        }
        addObjects(objects);
    }

    // Exports every page into `name` in the scratch folder, in place when true.
    bool exportTo(const std::string& name, const nq::ExportOptions& options = {})
    {
        nq::ReportExport job((place / name).string(), options);
        if (!job.Run(report, store()))
            return false;
        job.Commit();
        return true;
    }

    static std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path place;
};

} // namespace exporttest
