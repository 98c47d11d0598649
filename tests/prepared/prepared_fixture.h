/*
 * Provides a gtest fixture for prepared-page tests. SetUp resets engine state, installs a scripted
 * UI in place of the current platform services, stops the printer model and registers the marker
 * add-in class; TearDown undoes these in reverse order. TnqMarkerView records each Draw and
 * PassToExport in a process-wide log, so tests can see which objects a store drew or exported, and
 * with what scale, offset and active page. Helpers build source pages, append marker and memo
 * records to a prepared page's object stream, and move a whole store through bytes.
 */
#pragma once
// A clean engine with the virtual printer alone, a report owning a store, and a marker
// object that logs how it is drawn, exported and loaded.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace preparedtest {

// What one Draw or PassToExport of a marker saw.
struct MarkerCall {
    std::string name;
    double scaleX = 0;
    double scaleY = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool printer = false;
    nq::TnqPage* activePage = nullptr;
};

// A function-local static, so every marker appends to this one log: those a test builds and those
// the engine rebuilds through the registry factory. SetUp clears it, but a test that draws twice
// must clear it itself between the draws.
inline std::vector<MarkerCall>& markerLog()
{
    static std::vector<MarkerCall> log;
    return log;
}

// An add-in object with the plain view record.
class TnqMarkerView : public nq::TnqView {
public:
    TnqMarkerView() { NameStem = "Marker"; }

    void Draw(platform::Canvas&) override { log(); }
    void PassToExport() override { log(); }

private:
    // Takes a copy of the view's drawing scale, offset and printer flag at the moment of the call,
    // together with the engine's active page. Tests can then check placement without reading
    // pixels from a canvas.
    void log()
    {
        markerLog().push_back({Name, DrawScaleX, DrawScaleY, DrawOffsetX, DrawOffsetY,
                               PrinterOutput, nq::engineState().ActivePage});
    }
};

// Has to match the class name the registry entry is made under. Records written by addMarker carry
// this name, and unpacking a page looks it up to build the view again.
inline constexpr const char* kMarkerClass = "TnqMarkerView";

class PreparedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nq::resetEngineState();
        // Keeps the services that were installed before the test, so TearDown can put them back.
        previous_ = platform::installServices({&ui, nullptr, nullptr});
        // With the model stopped, its next use comes up on the virtual printer, so page metrics do
        // not depend on the printers of the machine.
        nq::stopPrinterModel();
        nq::addInRegistry().clear();
        nq::addInRegistry().Register({kMarkerClass,
                                      [] { return std::make_unique<TnqMarkerView>(); }, "", "",
                                      nq::AddInKind::ReportObject});
        markerLog().clear();
    }

    void TearDown() override
    {
        // Frees the store, including any page that is still unpacked, before the registry and
        // engine state are reset.
        report.PreparedPages.reset();
        nq::addInRegistry().clear();
        nq::stopPrinterModel();
        platform::installServices(previous_);
        nq::resetEngineState();
    }

    // The report creates this store on first use and owns it, so every call within one test
    // returns the same store.
    nq::TnqEMFPages& store() { return nq::preparedPages(report); }

    // A page of the given paper as page formation hands it over.
    static std::unique_ptr<nq::TnqPage> sourcePage(int paperCode, int width, int height,
                                                   uint8_t orientation, bool marginsUsed,
                                                   nq::TnqRect margins = {})
    {
        auto page = std::make_unique<nq::TnqPage>(paperCode, width, height, -1, orientation);
        // Any non-zero value counts as used; Add turns it into 1 on the prepared page.
        page->MarginsUsed = marginsUsed ? nq::kWordTrue : 0;
        page->Margins = margins;
        return page;
    }

    static void addMarker(nq::TnqPreparedPage& page, const std::string& name, int left, int top,
                          int width, int height)
    {
        // A temporary view is enough, because only its printing record is kept. Each record is
        // appended after the earlier ones, so the order of objects on the page follows the order
        // of the calls.
        TnqMarkerView marker;
        marker.ObjectType = nq::otAddIn;
        marker.ClassName = kMarkerClass;
        marker.Name = name;
        marker.Left = left;
        marker.Top = top;
        marker.Width = width;
        marker.Height = height;
        nq::writePrintingRecord(marker, page.ObjectStream);
    }

    static void addText(nq::TnqPreparedPage& page, const std::string& name, nq::StringList lines,
                        int left, int top)
    {
        nq::TnqMemoView memo;
        memo.Name = name;
        memo.Left = left;
        memo.Top = top;
        memo.Width = 200;
        memo.Height = 18;
        memo.FrameTyp = nq::nqftLeft | nq::nqftBottom;
        memo.FrameWidth = 1.5f;
        memo.Font = {"\xCB\xCE\xCC\xE5", 12, 2, 0x0000FF, 134}; // 宋体
        memo.Alignment = nq::nqtaRight | nq::nqtaMiddle;
        memo.Memo = std::move(lines);
        nq::writePrintingRecord(memo, page.ObjectStream);
    }

    // save and load move a whole store through one byte buffer; load reads from the start of the
    // given bytes.
    static std::string save(const nq::TnqEMFPages& pages)
    {
        nq::ByteWriter w;
        pages.SaveToStream(w);
        return w.take();
    }

    static void load(nq::TnqEMFPages& pages, std::string_view bytes)
    {
        nq::ByteReader r(bytes);
        pages.LoadFromStream(r);
    }

    platform::ScriptedUi ui;
    nq::TnqReport report;

private:
    platform::Services previous_;
};

} // namespace preparedtest
