#pragma once
// A report page while a report builds: its run-time bands, its page columns and the
// operations bands call on their page (show a band, new page, new column, page
// footers), the formation of built pages from it and the data loop that drives its
// data bands. The current position (CurY, CurBottomY) is the engine state's: it
// belongs to the page being formed.

#include "engine/model/enums.h"
#include "platform/db_dataset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqDataset;
class TnqPage;
class TnqReport;
class TnqReportRunner;
class TnqRunBand;
class TnqView;

// An object whose whole text names a database field prints that field's content.
struct TnqFieldLink {
    platform::DbDataSet* DataSet = nullptr;
    std::string Field;
    mutable int FieldIndex = -1; // where the field was found last
};

class TnqPageRun {
public:
    TnqPageRun(TnqReportRunner& runner, TnqReport& report, TnqPage& page);
    ~TnqPageRun();
    TnqPageRun(const TnqPageRun&) = delete;
    TnqPageRun& operator=(const TnqPageRun&) = delete;

    TnqReportRunner& Runner;
    TnqReport& Report; // the report the page belongs to (one of a composite report's list)
    TnqPage& Page;

    bool UsedAsSubReport = false;
    bool BandsReady = false;
    int32_t CurColumn = 0;
    int32_t ColumnTop = 0;
    int32_t XAdjust = 0;
    int32_t ColumnWidth = 0;
    TnqRunBand* LastColumnBand = nullptr;
    bool FinalColumnFooter = false;
    // Sub-report pages record their band steps instead of printing them.
    bool RecordMode = false;

    // What a sub-report page recorded: draw a band, move its dataset to the first or the
    // next record, or start a new group of a data band (its LINE# counts from 1 again).
    // The play position is the next step to play; the pending band is a band of this
    // page whose own sub-reports wait for the next page.
    enum class Step : uint8_t { Draw = 0, First = 1, Next = 2, NewGroup = 3 };
    struct Recorded {
        TnqRunBand* Band;
        Step What;
    };
    std::vector<Recorded> Records;
    size_t PlayPosition = 0;
    TnqRunBand* PendingBand = nullptr;
    // A sub-report page's own position, kept while the page that prints it is formed.
    int32_t SubCurY = 0;
    int32_t SubCurBottomY = 0;
    // Where a dataset stood: a sub-report page notes the datasets it walks when its play
    // stops for a new page, since a sub-report beside it may walk the same ones
    // meanwhile; a page printing sub-reports notes the datasets they walk before they
    // start, and they leave them there when they end.
    struct DatasetPlace {
        TnqDataset* DataSet = nullptr;
        int32_t RecNo = 0;
        bool EndReached = false;
        platform::DbDataSet* Cursor = nullptr; // its database cursor, when it has one
        platform::Bookmark Row;                // the cursor's row; none in an empty table
        bool PastEnd = false;                  // the cursor had gone past its last row
    };
    std::vector<DatasetPlace> PausedPlaces;
    std::vector<DatasetPlace> PlacesBeforeSubReports;
    // The datasets this page's recording moves to their first or next record, each once.
    std::vector<TnqDataset*> RecordedDatasets() const;
    // Every dataset the page's bands walk: their own and their cross-tab columns'.
    std::vector<TnqDataset*> BandDatasets() const;

    // The first band of a type's chain: a placeholder when the page has no band object
    // of that type. Only valid while the bands exist. Placeholders are made when a page
    // that is being formed first asks for them and go with FreePlaceholders, so that a
    // run over many pages holds the bands of its band objects and one page's placeholders.
    TnqRunBand* band(int bandType) const;
    TnqRunBand* columnFooter() const { return band(btColumnFooter); }
    int32_t columnFooterHeight() const;

    int32_t leftMargin() const;
    int32_t topMargin() const;
    int32_t rightEdge() const;
    int32_t bottomEdge() const;

    // Page set-up: bands from band objects, objects assigned to bands, headers, footers,
    // groups and child bands linked, page columns computed.
    void SetUp();
    // Links the objects whose whole text is one bracketed field name to that field.
    void PrepareFieldLinks();
    // Registers every aggregate call of the page with its data band.
    void PrepareAggregates();
    // Every total of the page starts from zero again: the final pass of a two-pass run
    // reuses the bands of the first and must not add its totals to the first pass's.
    void ResetAggregates();
    // The object's field link, or nullptr.
    const TnqFieldLink* fieldLink(const TnqView& object) const;
    // Releases the bands and their datasets.
    void FreeBands();
    // Releases the placeholders made while the page was formed; the bands of band
    // objects stay for the rest of the run.
    void FreePlaceholders();

    // Page formation: one template page into built pages.
    void FormPage();

    // Page operations of bands and scripts.
    void ShowBand(TnqRunBand* band);
    // SHOWBAND: the first band, by type and then in chain order, whose band object has
    // that name; false when there is none.
    bool ShowBandByName(std::string_view name);
    void NewPage();
    void NewColumn(TnqRunBand* band);
    void DrawPageFooters();

    // The current page or column holds nothing below its page furniture (overlay, page
    // and column headers, repeated headers) yet.
    bool onEmptyPage() const;

    // The data loop of one level (1 master, 2 detail, 3 sub-detail).
    void DataLoop(int level);

    // The row band drawing its cross-tab columns is at work on this page.
    bool DrawingCrossTab = false;

    // Plays the recorded steps from the play position, with the page's own position in
    // the engine state; true when a band did not fit and the rest waits for a new page.
    bool PlayRecords();
    // A sub-report page starts on a fresh page at `y`: a band too tall for any page
    // prints there rather than waiting for a page with more room.
    void markEmptyAt(int pageNo, int32_t y);

private:
    TnqRunBand& addBand(uint8_t bandType);
    // Cross header, data and footer bands and their cells, before the row bands.
    void SetUpCrossBands(std::vector<bool>& isFree);
    // The cross data band's "band=dataset;" pairs give those row bands their columns.
    void SetUpCrossDataSets();
    // The first band of the type's chain, or nullptr when the page has no band of it.
    TnqRunBand* existing(int bandType) const;
    void setUpBandsOfType(uint8_t bandType, std::vector<bool>& isFree);
    void collectObjects(TnqRunBand& band, std::vector<bool>& isFree);
    void orderAndChain(uint8_t bandType);
    void pairHeadersAndFooters(uint8_t headerType, uint8_t dataType, uint8_t footerType);
    void pairGroupFooters();
    void linkChildBands();
    void attachGroups();
    void scanAggregatesOf(TnqRunBand& dataBand, const std::vector<uint8_t>& shownBy);
    void scanAggregateCalls(TnqRunBand& band);

    void addBuiltPage();
    // The current position is where the first band of an empty page or column starts.
    void markEmptyPage();
    int maxDataLevel() const;
    void queuePending(TnqRunBand* band);
    void dropLastPending();
    void showPendingBands();
    bool groupChange(TnqRunBand& dataBand);
    void fillBlankRows(TnqRunBand& dataBand, int32_t reservedHeight);

    std::vector<std::unique_ptr<TnqRunBand>> bands_;
    // Made on demand by band(), which stays a query for the page formation's callers.
    mutable std::vector<std::unique_ptr<TnqRunBand>> placeholders_;
    std::map<const TnqView*, TnqFieldLink> fieldLinks_;
    // Headers, group headers and data bands waiting for a record of the deepest level.
    std::vector<TnqRunBand*> pending_;
    int maxLevel_ = 0;
    // Where the first band of the last page or column started empty.
    int emptyPageNo_ = -1;
    int32_t emptyColumn_ = 0;
    int32_t emptyY_ = 0;
};

} // namespace nq
