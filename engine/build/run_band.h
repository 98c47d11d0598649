#pragma once
// A band while a report builds. Page set-up makes one from every band object of a
// report page (and a placeholder for every band type the page lacks); the band then
// prints itself when the data loop or the page formation shows it: it runs its script,
// measures, keeps itself together or splits over pages, writes its objects into the
// current built page, prints its child band and keeps its counters and accumulators.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"
#include "engine/model/band.h"
#include "engine/model/enums.h"

#include <exception>
#include <memory>
#include <vector>

namespace nq {

class TnqPageRun;
class TnqReportRunner;
class TnqStretcheable;

class TnqRunBand : public TnqBand {
public:
    TnqRunBand(TnqPageRun& run, uint8_t bandType);
    ~TnqRunBand();
    TnqRunBand(const TnqRunBand&) = delete;
    TnqRunBand& operator=(const TnqRunBand&) = delete;

    TnqPageRun& Run; // the run state of the band's page

    uint16_t Flags = 0;
    TnqRunBand* Next = nullptr;
    TnqRunBand* NextGroup = nullptr;  // group headers: the next inner group
    TnqRunBand* PrevGroup = nullptr;  // group headers: the next outer group
    TnqRunBand* FirstGroup = nullptr; // data bands: the outermost group header
    TnqRunBand* LastGroup = nullptr;  // data bands: the innermost group header
    TnqRunBand* HeaderBand = nullptr;
    TnqRunBand* FooterBand = nullptr;
    TnqRunBand* DataBand = nullptr;    // headers and footers: their data band
    TnqRunBand* LastInChain = nullptr; // kept on the first band of a chain
    int32_t SubIndex = 0;
    bool SubReportsDone = true;
    std::vector<bool> SubReportEnded; // per object from SubIndex on
    int32_t SubReportsBottom = 0;     // lowest position the finished sub-reports reached
    Variant LastGroupValue;
    bool Repeating = false;
    int32_t CalculatedHeight = -1;
    int32_t ColumnNo = 1;
    int32_t ColumnStartX = 0;
    int32_t UsedHeight = 0;
    bool PrintIfSubsetEmpty = false;
    bool FormNewPage = false;
    bool Stretched = false;
    bool Breaked = false;
    bool PrintChildIfInvisible = false;
    StringList Memo;
    StringList Script;
    bool IsVirtual = false; // the band owns DataSet
    TnqDataset* CrossDataSet = nullptr;
    bool IsVirtualCross = false;

    TnqRunBand* child() const { return static_cast<TnqRunBand*>(ChildBand); }
    TnqRunBand* prev() const { return static_cast<TnqRunBand*>(Prev); }

    // Gives the band its dataset; an owned one (a record count) lives as long as the
    // band. The previous dataset is released.
    void SetDataSet(TnqDataset* dataSet, std::unique_ptr<TnqDataset> owned);
    void SetCrossDataSet(TnqDataset* dataSet, std::unique_ptr<TnqDataset> owned);

    // A band exists when it has a band object, or when it is the none band holding
    // objects. A placeholder never prints.
    bool exists() const;
    bool isDataType() const;
    bool isGroupHeader() const { return BandType == btGroupHeader; }
    bool hasFlag(uint16_t flag) const { return (Flags & flag) != 0; }

    // The full print of the band; true when it did not fit on the current page or its
    // sub-reports need another page.
    bool Draw();
    // Places the band and prints its objects, without script or events.
    void DrawBody();
    int32_t CalcHeight();
    int32_t ObjectsHeight();
    // Prints the objects in order; true when sub-reports were printed.
    bool DrawObjects();
    // Records the page of every visible sub-report object from SubIndex on and places
    // it at its object.
    void PrepareSubReports();
    // Plays the recorded sub-report pages side by side, page by page, until all ended;
    // the position then lies below the tallest. On a page that is itself printed as a
    // sub-report, a sub-report that needs another page leaves the band pending on it.
    void RunSubReports();
    void DrawObject(TnqView& object);
    // Whether a strip of `height` at band position `y` does not fit; unless only
    // testing, a band that does not fit moves on to the next column or page.
    bool CheckPageBreak(int32_t y, int32_t height, bool testOnly);
    void DrawSplit();
    void StretchObjects(int32_t height);
    void UnstretchObjects();
    // Moves by `delta` every other object whose top lies below the object, taken as
    // `objectHeight` high, and whose left edge lies within its width; the indices of the
    // objects moved.
    std::vector<size_t> ShiftObjectsBelow(const TnqView& object, int32_t objectHeight,
                                          int32_t delta);
    bool HasCrossObjects() const;

    // After a print: a group header stores its group values, any other band resets the
    // accumulators it shows.
    void ResetValues();
    // Accumulates the current record into the band's aggregate values. A value that
    // cannot be totalled is reported like an object error and stops the run. A band
    // holding cross-tab cells keeps its column totals apart: they take the current
    // cross column's record (`crossColumn`), its other totals the record once.
    void Aggregate(bool crossColumn = false);

    // The tallest of the band's cross-tab columns.
    int32_t CrossTabHeight();
    // The cells where the cross bands meet this row band, column by column.
    void DrawCrossTab();
    // Every accumulator of this data band starts again (a new pass).
    void ResetAllValues();

    // Repeated values of the band's text objects are forgotten (a new group or run).
    void ForgetRepeatedValues();

private:
    TnqReportRunner& runner() const;
    TnqPageRun& subReportPage(size_t objectIndex) const;
    // A picture or text linked to a binary field takes the field's content.
    void loadLinkedField(TnqView& object);
    void drawBandColumns();
    void keepObjectHeights();
    static bool liesBelow(const TnqView& other, const TnqView& object, int32_t objectHeight);
    void storeGroupValues();
    // The dataset whose records are this row band's cross columns, or nullptr.
    TnqDataset* crossColumns() const;
    // A cross band's cells print with the row's counters; the cross data band shows the
    // row band's column totals.
    void enterCrossBand(TnqRunBand& cross);
    // Columns past the sheet's right edge go on on the next built page at the same height.
    void crossColumnBreak(int32_t& x, int32_t width, int rowPageNo);
    void drawCrossCells(TnqRunBand& cross, int32_t x);
    void resetShownAccumulators();
    void reportTotallingError(int keyIndex, const std::exception& error);

    std::unique_ptr<TnqDataset> ownedDataSet_;
    std::unique_ptr<TnqDataset> ownedCrossDataSet_;
    std::vector<int32_t> keptHeights_; // object heights while stretched or measured
    bool brokeInDraw_ = false;         // this print already moved to a new column or page
    bool breaking_ = false;            // the band's own page break is under way
    bool printedInOwnBreak_ = false;   // that break printed the band on its new page
};

inline TnqRunBand* runBand(TnqBand* band)
{
    return static_cast<TnqRunBand*>(band);
}

} // namespace nq
