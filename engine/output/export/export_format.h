#pragma once
// A file format written from the objects of prepared pages (a spreadsheet, a web page,
// text), as opposed to one drawn through the print job (PDF, page images).
//
// A new format derives from ExportFormat and implements BeginDocument, WritePage,
// Finish, Commit and Abort; it writes through platform::StagedFile so that an error or
// a stop leaves no file, and is registered by name and extension in
// engine/output/export/export_registry.cpp. ExportReport hands it one page at a time:
// the objects of the page, collected from the export hook and put in reading order,
// so that no format holds more than a page. A format whose layout depends on the whole
// report (one grid of columns for every page) asks for a survey: every page is then
// handed to SurveyPage first, and to WritePage in a second walk.

#include "engine/core/gbk_text.h"
#include "engine/model/export_filter.h"
#include "engine/model/font.h"
#include "engine/model/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nq {

struct TnqPreparedPage;

// One line of a text object, where drawing puts it (report units on the page).
struct ExportedLine {
    int X = 0;
    int Y = 0;
    std::string Text; // GBK
};

enum class ExportedKind : uint8_t { Text, Line, Picture, Other };

// An object of a page with what formats show of it.
struct ExportedObject {
    ExportedKind Kind = ExportedKind::Other;
    TnqRect Box;                     // report units on the page (Right and Bottom outside)
    std::vector<ExportedLine> Lines; // text objects: the printed lines in order
    TnqFont Font;
    uint32_t Alignment = 0;
    uint16_t FrameTyp = 0;
    float FrameWidth = 0;
    int32_t FrameColor = 0;
    uint16_t FrameStyle = 0;
    int32_t FillColor = 0;
    int32_t FormatCode = 0;
    int GapX = 0; // the space between frame and text, half the frame included

    // The printed lines joined by line feeds.
    std::string Text() const;
};

// A page handed to a format: its objects in reading order (top to bottom, then left to
// right) and its sheet in report units.
struct ExportedPage {
    int Index = 0; // 0-based
    int SheetWidth = 0;
    int SheetHeight = 0;
    // Where the page's units lie on the sheet: a page printed within its margins is
    // scaled into them and moved by them, as drawing places it.
    double ScaleX = 1;
    double ScaleY = 1;
    int OffsetX = 0;
    int OffsetY = 0;
    std::vector<ExportedObject> Objects;

    double SheetX(double x) const { return x * ScaleX + OffsetX; }
    double SheetY(double y) const { return y * ScaleY + OffsetY; }

    // Every text line of the page, in reading order, grouped into rows: lines whose
    // tops lie within a few units of one another share a row, ordered by X.
    std::vector<std::vector<const ExportedLine*>> TextRows() const;
};

class ExportFormat : public ExportFilter {
public:
    // Opens the file; throws nq::Error naming it when it cannot be created.
    virtual void BeginDocument(const std::string& title) = 0;
    // Whether every page is to be surveyed before any is written.
    virtual bool WantsSurvey() const { return false; }
    virtual void SurveyPage(const ExportedPage&) {}
    virtual void WritePage(const ExportedPage& page) = 0;
    // Every page is written: the file is completed (not yet in place).
    virtual void Finish() = 0;
    // Puts the finished file in place.
    virtual void Commit() = 0;
    // Drops the file: nothing of it is left.
    virtual void Abort() = 0;

    // Collecting one page from the hook, used by ExportReport.
    void beginCollecting(const TnqPreparedPage& page, int index);
    ExportedPage& collected() { return page_; }
    void finishCollecting();

    void ExportObject(TnqView& view) override;
    void ExportTextLine(TnqMemoView& view, int x, int y, std::string_view line) override;

private:
    ExportedPage page_;
};

// The object's colour as 0xRRGGBB; system colours and clNone give `fallback`.
uint32_t exportRgb(int32_t color, uint32_t fallback);

} // namespace nq
