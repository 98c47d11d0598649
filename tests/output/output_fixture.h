#pragma once
// A clean engine on the virtual printer (or on printers held in memory) and a report
// whose prepared pages are filled by hand: text objects on A4 pages.

#include "engine/core/engine_state.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/preview_state.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace outputtest {

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nq::resetEngineState();
        previous_ = platform::installServices({&ui, &settings, printers()});
        nq::stopPrinterModel();
        nq::startPrinterModel(printers());
        nq::lastZoom() = {};
    }

    void TearDown() override
    {
        report.PreparedPages.reset();
        nq::stopPrinterModel();
        platform::installServices(previous_);
        nq::resetEngineState();
        nq::lastZoom() = {};
    }

    // The platform printers the test runs on; none: the virtual printer alone.
    virtual platform::PrinterSystem* printers() { return nullptr; }

    nq::TnqEMFPages& store() { return nq::preparedPages(report); }

    // A page of that paper with one text object per line, 20 units apart from the top.
    nq::TnqPreparedPage& addPage(const std::vector<std::string>& lines, int paperCode = 9,
                                 uint8_t orientation = nq::poPortrait)
    {
        nq::TnqPage source(paperCode, 0, 0, -1, orientation);
        nq::TnqPreparedPage& page = store().Add(source);
        int top = 40;
        for (const std::string& line : lines) {
            nq::TnqMemoView memo;
            memo.Name = "Memo" + std::to_string(top);
            memo.Left = 40;
            memo.Top = top;
            memo.Width = 400;
            memo.Height = 18;
            memo.Memo = {line};
            nq::writePrintingRecord(memo, page.ObjectStream);
            top += 20;
        }
        return page;
    }

    // `count` pages reading "Page N" and "Line N.1".
    void addNumberedPages(int count)
    {
        for (int n = 1; n <= count; ++n)
            addPage({"Page " + std::to_string(n), "Line " + std::to_string(n) + ".1"});
    }

    platform::ScriptedUi ui;
    platform::MemorySettings settings;
    nq::TnqReport report;

private:
    platform::Services previous_;
};

} // namespace outputtest
