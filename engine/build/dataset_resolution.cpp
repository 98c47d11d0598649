/*
 * Turns a band's data-source text into a report dataset and finds components by dotted path.
 * ResolveDataset reads text starting with 1..9 as a record count and creates a counting dataset
 * that the result owns. Any other text goes through FindComponentByPath and must name a
 * TnqDataset. ResolveBandDataset adds the band-type rules on top of ResolveDataset. DefaultDataSet
 * reads the engine's active band and page to pick the database dataset of the matching data band.
 */
#include "engine/build/dataset_resolution.h"

#include "engine/build/report_db_dataset.h"
#include "engine/build/user_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/band.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

#include <charconv>

namespace nq {
namespace {

int32_t recordCount(std::string_view text)
{
    int32_t count = 0;
    // The whole text must parse as an int32. Text like "12a", or a count too large for int32,
    // raises the error instead of using a prefix.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc() || end != text.data() + text.size())
        throw Error("'" + std::string(text) + "' is not a valid integer value");
    return count;
}

// The band type whose first band on the page supplies the default dataset for a band
// of `type`, or -1 when there is none.
int dataBandFor(int type)
{
    // Page-level, master and group bands take the master data band. Detail and sub-detail bands
    // pair with their own level, and any type not listed gives -1.
    switch (type) {
    case btReportTitle:
    case btReportSummary:
    case btPageHeader:
    case btPageFooter:
    case btMasterHeader:
    case btMasterData:
    case btMasterFooter:
    case btGroupHeader:
    case btGroupFooter:
        return btMasterData;
    case btDetailData:
    case btDetailFooter:
        return btDetailData;
    case btSubDetailData:
    case btSubDetailFooter:
        return btSubDetailData;
    case btCrossData:
    case btCrossFooter:
        return btCrossData;
    default:
        return -1;
    }
}

} // namespace

platform::Component* FindComponentByPath(const platform::Component* owner, std::string_view name)
{
    // Any std::exception from the lookup becomes "Missing NAME". A match with a leftover path
    // looks up the rest inside the found component.
    try {
        platform::ComponentPath found = platform::findComponentByPath(owner, name);
        if (!found.component || found.rest.empty())
            return found.component;
        return found.component->findComponent(found.rest);
    } catch (const std::exception&) {
        throw Error("Missing " + std::string(name));
    }
}

ResolvedDataset ResolveDataset(const platform::Component* owner, std::string_view description)
{
    ResolvedDataset result;
    // Only a first character of 1..9 marks a count, so "0" or "05" is looked up as a component
    // name.
    if (!description.empty() && description[0] >= '1' && description[0] <= '9') {
        int32_t count = recordCount(description);
        result.owned = std::make_unique<TnqUserDataset>();
        result.owned->RangeEnd = reCount;
        result.owned->RangeEndCount = count;
        // dataset points into owned, so it stays valid only as long as the ResolvedDataset holding
        // owned.
        result.dataset = result.owned.get();
    } else if (platform::Component* c = FindComponentByPath(owner, description)) {
        result.dataset = dynamic_cast<TnqDataset*>(c);
        if (!result.dataset)
            throw Error("Invalid class typecast: " + c->name() + " is not a report dataset");
    }
    if (result.dataset)
        result.dataset->Init();
    return result;
}

ResolvedDataset ResolveBandDataset(const TnqReport& report, int bandType,
                                   std::string_view dataSource)
{
    ResolvedDataset result;
    // A group header's text is its condition, and a text with ";" is a cross-tab list. Neither
    // gets a dataset.
    if (bandType == btGroupHeader || dataSource.find(';') != std::string_view::npos)
        return result;
    result = ResolveDataset(report.owner(), dataSource);
    // The fallback applies only when the text resolved to no dataset.
    if (!result.dataset && bandType == btMasterData && report.ReportType == rtSimple)
        result.dataset = report.Dataset();
    return result;
}

platform::DbDataSet* DefaultDataSet()
{
    const EngineState& state = engineState();
    if (!state.ActiveBand || !state.ActivePage || state.ActivePage->isDialog())
        return nullptr;
    // A band without a view counts as btNone.
    int type = state.ActiveBand->View ? int(state.ActiveBand->View->bandType()) : int(btNone);
    int source = dataBandFor(type);
    if (source < 0)
        return nullptr;
    TnqBand* band = state.ActivePage->Bands[size_t(source)];
    // Only database-backed datasets count, so a band with a counting dataset gives nullptr.
    auto* dataset = band ? dynamic_cast<TnqDBDataSet*>(band->DataSet) : nullptr;
    return dataset ? &dataset->GetDataSet() : nullptr;
}

} // namespace nq
