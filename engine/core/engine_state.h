#pragma once
// The engine-wide run state: one instance for the module, set and read by loading,
// building and drawing instead of being passed along. Tests reset it between cases.

#include <cstdint>
#include <string>
#include <vector>

namespace nq {

class TnqReport;
class TnqPage;
class TnqView;
class TnqBand;

enum class DocumentModeKind : int { Designing = 0, Printing = 1 };

struct EngineState {
    DocumentModeKind DocumentMode = DocumentModeKind::Designing;
    TnqReport* ActiveReport = nullptr;
    TnqReport* OuterReport = nullptr;
    TnqPage* ActivePage = nullptr;
    TnqBand* ActiveBand = nullptr;
    TnqView* ActiveView = nullptr;
    uint8_t StreamVersion = 24;

    // Page state of a report run.
    int PageNo = 0;
    int TotalPages = 0;
    int CurY = 0;
    int CurBottomY = 0; // lowest position bands may reach on the active page
    int ColPos = 1;     // cross-tab column number (COLUMN#)
    int CurPos = 1;     // running record number (CURRENT#)
    double RunDate = 0; // DATE and TIME: taken once when a run starts
    double RunTime = 0;
    bool FinalPass = false; // the outer report is in its final pass (FINALPASS)

    // Aggregate calls are being registered with their data bands, not evaluated;
    // AggregateBand is the data band being prepared.
    bool PreparingAggregates = false;
    TnqBand* AggregateBand = nullptr;
    // Blank rows are appended to a data band: only brackets with "#" are evaluated.
    bool FillingBlankRows = false;

    // Background and frame drawing do nothing (the preview only measures).
    bool SuppressDrawing = false;

    // Every object created gets the next number.
    int32_t LastObjectId = 0;

    // Add-in classes met while reading a template that are not registered.
    bool MissingClasses = false;
    std::string MissingClassesText;

    // What drawing could not show, each message naming its object (a picture whose
    // data was refused): drawing goes on without it, and whoever drew tells the user.
    std::vector<std::string> DrawingErrors;

    bool printing() const { return DocumentMode == DocumentModeKind::Printing; }
};

// Inline: every object, band and text asks for it, many times a record.
inline EngineState& engineState()
{
    static EngineState state;
    return state;
}
void resetEngineState();

// Adds a message to DrawingErrors once: a page drawn again (the preview repaints) adds
// nothing new, and the list stops growing at a hundred messages.
void reportDrawingError(std::string message);

} // namespace nq
