// Page set-up: run-time bands from the band objects of a report page, objects assigned
// to the bands whose strips hold them, headers, footers, groups and child bands linked,
// page columns computed; and the registration of the page's aggregate calls.

#include "engine/build/dataset_resolution.h"
#include "engine/build/db_field_operations.h"
#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/expr/aggregate_calls.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

#include <algorithm>

namespace nq {
namespace {

// Gives the object as a band view only when its object type is otBand, and nullptr otherwise, so
// callers can skip every other object with one test.
TnqBandView* bandObject(TnqView& object)
{
    return object.ObjectType == otBand ? static_cast<TnqBandView*>(&object) : nullptr;
}

// The cross-tab types are set up by SetUpCrossBands before the row bands, so SetUp's loop over
// band types leaves them out; setUpBandsOfType copies Left and Width only for them.
bool isCrossType(int type)
{
    return type == btCrossHeader || type == btCrossData || type == btCrossFooter;
}

// Scripts run compiled; the source comes back when the template is restored. A syntax
// error leaves what was compiled before it, which the designer already reported.
void compileInPlace(StringList& script)
{
    // An empty script is left untouched, and the interpreter is not called for it.
    if (script.empty())
        return;
    StringList errors;
    // Source and destination are the same list, so the compiled form replaces the source. The
    // errors are gathered into a local list and dropped.
    exprGlobals().Interpreter.PrepareScript(script, script, errors);
}

} // namespace

// Only binds the references; no band exists until SetUp runs.
TnqPageRun::TnqPageRun(TnqReportRunner& runner, TnqReport& report, TnqPage& page)
    : Runner(runner), Report(report), Page(page)
{
}

TnqPageRun::~TnqPageRun()
{
    // Clears the page's band slots and every object's Parent along with the bands, so the template
    // page keeps no pointers to freed run bands.
    FreeBands();
}

// Unlike existing(), never returns an empty slot. An empty slot gets a new placeholder of that
// type, stored in the slot and returned. The first placeholder made since the last
// FreePlaceholders is reported to the runner with NotePlaceholders. The const_casts let this query
// create on demand, which is why placeholders_ is mutable.
TnqRunBand* TnqPageRun::band(int bandType) const
{
    TnqBand*& first = Page.Bands[size_t(bandType)];
    if (!first) {
        if (placeholders_.empty())
            Runner.NotePlaceholders(const_cast<TnqPageRun&>(*this));
        placeholders_.push_back(
            std::make_unique<TnqRunBand>(const_cast<TnqPageRun&>(*this), uint8_t(bandType)));
        first = placeholders_.back().get();
    }
    return runBand(first);
}

// Never creates anything: nullptr when the page has no band of the type.
TnqRunBand* TnqPageRun::existing(int bandType) const
{
    return runBand(Page.Bands[size_t(bandType)]);
}

// Goes through band(), so asking for the height on a page without a column footer can create a
// placeholder.
int32_t TnqPageRun::columnFooterHeight() const
{
    const TnqRunBand* footer = columnFooter();
    return footer ? footer->Height : 0;
}

int32_t TnqPageRun::leftMargin() const
{
    return Page.leftMargin();
}

int32_t TnqPageRun::topMargin() const
{
    return Page.topMargin();
}

int32_t TnqPageRun::rightEdge() const
{
    return Page.rightEdge();
}

int32_t TnqPageRun::bottomEdge() const
{
    return Page.bottomEdge();
}

// The bands are held by unique_ptr, so their addresses stay put as bands_ grows. Slots, chains,
// Parent pointers and pending_ all point at them.
TnqRunBand& TnqPageRun::addBand(uint8_t bandType)
{
    bands_.push_back(std::make_unique<TnqRunBand>(*this, bandType));
    return *bands_.back();
}

// Placeholders go first, so their references are cleared one by one. All slots and every object's
// Parent are cleared before bands_ is emptied, because they point into it.
void TnqPageRun::FreeBands()
{
    FreePlaceholders();
    for (TnqBand*& first : Page.Bands)
        first = nullptr;
    for (const auto& object : Page.Objects)
        object->Parent = nullptr;
    LastColumnBand = nullptr;
    pending_.clear();
    fieldLinks_.clear();
    bands_.clear();
    BandsReady = false;
}

// A placeholder can be referenced from its page slot, LastColumnBand, the engine state's
// ActiveBand and AggregateBand, and pending_. Each reference is cleared only when it names that
// placeholder, and all of this happens before the placeholders are freed.
void TnqPageRun::FreePlaceholders()
{
    if (placeholders_.empty())
        return;
    EngineState& state = engineState();
    for (const auto& placeholder : placeholders_) {
        TnqBand* gone = placeholder.get();
        TnqBand*& first = Page.Bands[placeholder->BandType];
        if (first == gone)
            first = nullptr;
        if (LastColumnBand == gone)
            LastColumnBand = nullptr;
        if (state.ActiveBand == gone)
            state.ActiveBand = nullptr;
        if (state.AggregateBand == gone)
            state.AggregateBand = nullptr;
        std::erase(pending_, gone);
    }
    placeholders_.clear();
}

void TnqPageRun::SetUp()
{
    // A repeated set-up starts from empty slots and no parents. isFree then marks the non-band
    // objects that no band has taken yet.
    FreeBands();

    TnqReportRunner& runner = Runner;
    std::vector<bool> isFree(Page.Objects.size(), false);
    for (size_t i = 0; i < Page.Objects.size(); ++i) {
        TnqView& object = *Page.Objects[i];
        object.StoreMode = 1;
        if (auto* memo = dynamic_cast<TnqMemoView*>(&object)) {
            if (!memo->HighlightCondition.empty())
                memo->HighlightCondition = exprGlobals().Parser.ToPostfix(memo->HighlightCondition);
        }
        if (object.hasFlag(flWantHook))
            runner.State.HookList.push_back(&object);
        // Band objects are never free: they become the bands that take the others.
        isFree[i] = object.ObjectType != otBand;
        // Cleared before any band collects, so only the parents set during this set-up count.
        object.Parent = nullptr;
        compileInPlace(object.Script);
    }
    compileInPlace(Page.Script);

    // Cross bands come first: their cells get their cross band as Parent, so the row bands'
    // collectObjects lists them without taking them over.
    SetUpCrossBands(isFree);
    for (int type = 0; type < btNone; ++type) {
        if (!isCrossType(type))
            setUpBandsOfType(uint8_t(type), isFree);
    }

    // Objects in no band's strip print with the none band, on the first built page. A
    // cross band's cell that no row band holds prints nowhere: it has no row.
    for (size_t i = 0; i < Page.Objects.size(); ++i) {
        if (!isFree[i] || Page.Objects[i]->Parent)
            continue;
        // The none band is made only when a leftover object needs it.
        if (!existing(btNone))
            Page.Bands[btNone] = &addBand(btNone);
        TnqRunBand& none = *existing(btNone);
        Page.Objects[i]->Parent = &none;
        none.Objects.push_back(Page.Objects[i].get());
        isFree[i] = false;
    }

    pairHeadersAndFooters(btMasterHeader, btMasterData, btMasterFooter);
    pairHeadersAndFooters(btDetailHeader, btDetailData, btDetailFooter);
    pairHeadersAndFooters(btSubDetailHeader, btSubDetailData, btSubDetailFooter);
    pairGroupFooters();
    SetUpCrossDataSets();
    linkChildBands();
    // Group headers are attached only when the page has a master data band, even those that name
    // their Master.
    if (existing(btMasterData))
        attachGroups();

    // The page's columns share its print width. A page built in code holds what it was
    // given: the count is kept to what a sheet shows and the width is figured in 64 bits.
    Page.Columns = std::max(1, clampColumns(Page.Columns));
    // Computed in 64 bits, so very large margins or edges cannot overflow the subtraction.
    const int64_t printWidth = int64_t(rightEdge()) - leftMargin();
    // For example, a print width of 1000 with 3 columns and a gap of 50 gives (1000 - 2*50) / 3 =
    // 300.
    ColumnWidth =
        clampGeometry((printWidth - int64_t(Page.Columns - 1) * Page.ColumnGap) / Page.Columns);
    engineState().ColPos = 1;
    engineState().CurPos = 1;
    BandsReady = true;
}

void TnqPageRun::setUpBandsOfType(uint8_t bandType, std::vector<bool>& isFree)
{
    // Makes one run band for each band view of the type, in Page.Objects order. The first goes
    // into the page slot, and each later one is appended to the end of the chain.
    bool first = true;
    for (const auto& object : Page.Objects) {
        TnqBandView* view = bandObject(*object);
        if (!view || view->bandType() != bandType)
            continue;
        TnqRunBand& band = addBand(bandType);
        if (first) {
            Page.Bands[bandType] = &band;
        } else {
            // Chained in Top order below; until then the chain is the order of creation.
            TnqRunBand* last = existing(bandType);
            while (last->Next)
                last = last->Next;
            last->Next = &band;
        }
        first = false;
        band.View = view;
        band.Memo = view->Memo;
        band.Script = view->Script;
        band.Top = view->Top;
        band.Height = view->Height;
        band.Flags = view->Flags;
        band.Visible = view->isVisible();
        band.Name = view->Name;
        // Only cross bands keep a horizontal position and width of their own.
        if (isCrossType(bandType)) {
            band.Left = view->Left;
            band.Width = view->Width;
        }
        ResolvedDataset resolved = ResolveBandDataset(Report, bandType, view->dataSource());
        band.SetDataSet(resolved.dataset, std::move(resolved.owned));
        band.Stretched = band.hasFlag(flBandStretched);
        band.PrintIfSubsetEmpty = band.hasFlag(flBandPrintIfSubsetEmpty);
        band.PrintChildIfInvisible = band.hasFlag(flBandPrintChildIfInvisible);
        // A page used as a sub-report never forms new pages or breaks bands, whatever the flags
        // say, so UsedAsSubReport must be set before SetUp.
        band.FormNewPage = !UsedAsSubReport && band.hasFlag(flBandFormNewPage);
        band.Breaked = !UsedAsSubReport && band.hasFlag(flBandBreaked);
        // A group header's data source holds its group condition, which is parsed to postfix here.
        if (bandType == btGroupHeader)
            band.GroupCondition = exprGlobals().Parser.ToPostfix(view->dataSource());
        // linkChildBands and attachGroups find a band object's run band through this Parent.
        view->Parent = &band;
        collectObjects(band, isFree);
    }
    orderAndChain(bandType);
}

void TnqPageRun::collectObjects(TnqRunBand& band, std::vector<bool>& isFree)
{
    // The strip includes both ends, so an object lying on the border of two bands goes to
    // whichever band collects first.
    auto inStrip = [&](const TnqView& object) {
        return band.Top <= object.Top && object.Top <= band.Top + band.Height;
    };
    auto take = [&](size_t i, bool becomesParent) {
        TnqView& object = *Page.Objects[i];
        // Top becomes relative to the band: a band at 100 with height 40 takes an object at 140,
        // and that object's Top becomes 40.
        object.Top -= band.Top;
        if (becomesParent)
            object.Parent = &band;
        isFree[i] = false;
        band.Objects.push_back(&object);
    };
    const size_t count = Page.Objects.size();
    for (size_t i = 0; i < count; ++i) {
        const TnqView& object = *Page.Objects[i];
        // The first pass takes free objects that have no parent and are not sub-reports, so
        // sub-reports end up after the other objects in band.Objects.
        if (isFree[i] && !object.Parent && object.ObjectType != otSubReport && inStrip(object))
            take(i, true);
    }
    // Cross-tab cells stay with their cross band; the row band lists them too.
    for (size_t i = 0; i < count; ++i) {
        const TnqView& object = *Page.Objects[i];
        // These are cross cells: still free, but with their cross band as Parent, which is kept.
        if (isFree[i] && object.Parent && inStrip(object))
            take(i, false);
    }
    for (size_t i = 0; i < count; ++i) {
        const TnqView& object = *Page.Objects[i];
        if (isFree[i] && !object.Parent && object.ObjectType == otSubReport && inStrip(object))
            take(i, true);
    }
}

void TnqPageRun::orderAndChain(uint8_t bandType)
{
    // Every band of the type ends up with Prev and Next links in Top order. Only the first band's
    // LastInChain is set, pointing at the last band (itself when the chain has only one band).
    std::vector<TnqRunBand*> chain;
    for (TnqRunBand* b = existing(bandType); b; b = b->Next)
        chain.push_back(b);
    if (chain.empty())
        return;
    // A selection sort: on equal tops the band already in place, then the earliest, wins.
    for (size_t i = 0; i < chain.size(); ++i) {
        size_t smallest = i;
        for (size_t j = i + 1; j < chain.size(); ++j) {
            // The strict less-than keeps ties in place. Bands A, B, C with tops 50, 20, 20 go to
            // B, A, C and then to B, C, A.
            if (chain[j]->Top < chain[smallest]->Top)
                smallest = j;
        }
        std::swap(chain[i], chain[smallest]);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i]->Prev = i > 0 ? chain[i - 1] : nullptr;
        chain[i]->Next = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        chain[i]->LastInChain = nullptr;
    }
    Page.Bands[bandType] = chain.front();
    chain.front()->LastInChain = chain.back();
}

void TnqPageRun::pairHeadersAndFooters(uint8_t headerType, uint8_t dataType, uint8_t footerType)
{
    // Headers and footers are paired only when the level has a data band, and only if they
    // exist().
    TnqRunBand* firstData = existing(dataType);
    if (!firstData)
        return;
    for (TnqRunBand* header = existing(headerType); header; header = header->Next) {
        if (!header->exists())
            continue;
        for (TnqRunBand* data = firstData; data; data = data->Next) {
            // A header pairs with the first data band that starts at or below its bottom. A header
            // at 10 with height 20 looks for Top >= 30. If that band already has a header, this
            // one stays unpaired.
            if (data->Top >= header->Top + header->Height) {
                if (!data->HeaderBand) {
                    data->HeaderBand = header;
                    header->DataBand = data;
                }
                break;
            }
        }
    }
    for (TnqRunBand* footer = existing(footerType); footer; footer = footer->Next) {
        if (!footer->exists())
            continue;
        // Without an overlapping data band, the footer belongs to the last data band of the chain.
        TnqRunBand* owner = firstData->LastInChain ? firstData->LastInChain : firstData;
        for (TnqRunBand* data = firstData; data; data = data->Next) {
            if (data->Top + data->Height > footer->Top) {
                // The footer goes to the data band before the first one whose bottom passes the
                // footer's Top. With data bands at 30 and 100 (height 20 each) and a footer at 60,
                // it goes to the band at 30. If the first data band already overlaps, prev() gives
                // no owner.
                owner = data->prev();
                break;
            }
        }
        if (owner && !owner->FooterBand) {
            owner->FooterBand = footer;
            footer->DataBand = owner;
        }
    }
}

void TnqPageRun::pairGroupFooters()
{
    TnqRunBand* firstHeader = existing(btGroupHeader);
    TnqRunBand* footer = existing(btGroupFooter);
    if (!firstHeader || !footer)
        return;
    // Headers are walked from last to first and footers from first to last, which nests them.
    // Headers H1, H2, H3 and footers F1, F2 pair as H3-F1 and H2-F2; H1 gets no footer.
    TnqRunBand* header = firstHeader->LastInChain ? firstHeader->LastInChain : firstHeader;
    for (; header && footer; header = header->prev(), footer = footer->Next)
        header->FooterBand = footer;
}

void TnqPageRun::linkChildBands()
{
    for (const auto& bandPtr : bands_) {
        TnqRunBand& b = *bandPtr;
        const auto* view = static_cast<const TnqBandView*>(b.View);
        if (!view || view->ChildBand.empty())
            continue;
        for (const auto& object : Page.Objects) {
            if (object->ObjectType == otBand && sameText(object->Name, view->ChildBand)) {
                // The child is the run band that setUpBandsOfType put in the named band object's
                // Parent.
                b.ChildBand = object->Parent;
                break;
            }
        }
    }
    // A chain of child bands that comes back to one of its bands would print forever:
    // such a link is dropped where the chain closes.
    for (const auto& bandPtr : bands_) {
        // Walking from each band, a link whose child was already seen is cut. With A to B to A,
        // starting at A, B's link is dropped; a band that names itself loses its link.
        std::vector<const TnqRunBand*> seen{bandPtr.get()};
        for (TnqRunBand* b = bandPtr.get(); b->child(); b = b->child()) {
            if (std::find(seen.begin(), seen.end(), b->child()) != seen.end()) {
                b->ChildBand = nullptr;
                break;
            }
            seen.push_back(b->child());
        }
    }
}

void TnqPageRun::attachGroups()
{
    TnqRunBand* firstMaster = existing(btMasterData);
    for (TnqRunBand* header = existing(btGroupHeader); header; header = header->Next) {
        if (!header->exists())
            continue;
        const auto* view = static_cast<const TnqBandView*>(header->View);
        TnqRunBand* data = firstMaster;
        // A header with a Master name attaches to that band. A name that matches no band object
        // leaves the header unattached; without a name it attaches to the first master data band.
        if (!view->Master.empty()) {
            data = nullptr;
            for (const auto& object : Page.Objects) {
                if (object->ObjectType == otBand && sameText(object->Name, view->Master)) {
                    data = runBand(object->Parent);
                    break;
                }
            }
        }
        if (!data)
            continue;
        // A data band's groups form a doubly linked list in header chain (Top) order, running from
        // FirstGroup to LastGroup.
        if (data->LastGroup) {
            data->LastGroup->NextGroup = header;
            header->PrevGroup = data->LastGroup;
        } else {
            data->FirstGroup = header;
        }
        data->LastGroup = header;
    }
}

void TnqPageRun::PrepareFieldLinks()
{
    EngineState& state = engineState();
    for (const auto& object : Page.Objects) {
        // Band objects and text-only memos never print a linked field.
        if (object->ObjectType == otBand ||
            (object->ObjectType == otMemo && object->hasFlag(flTextOnly)))
            continue;
        std::string text = joinLines(object->Memo);
        // Trailing line breaks are trimmed, and at least three characters starting with '[' are
        // required. The name is taken up to the last ']', so "[Orders.Total]" gives
        // "Orders.Total".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.size() <= 2 || text.front() != '[')
            continue;
        const size_t close = text.rfind(']');
        if (close == std::string::npos || close < 1)
            continue;
        // The object's own band is the context, so the name resolves the way that object's
        // expressions would.
        state.ActivePage = &Page;
        state.ActiveBand = object->Parent;
        std::optional<TnqFieldRef> ref = ResolveDatasetField(
            std::string_view(text).substr(1, close - 1), DefaultDataSet(), Report.owner());
        // A link is kept only when the resolved dataset really has the field.
        if (ref && ref->DataSet && ref->DataSet->fieldIndex(ref->Field) >= 0)
            fieldLinks_[object.get()] = {ref->DataSet, ref->Field};
    }
    // ActiveBand is cleared afterwards; ActivePage stays set to this page.
    state.ActiveBand = nullptr;
}

const TnqFieldLink* TnqPageRun::fieldLink(const TnqView& object) const
{
    auto found = fieldLinks_.find(&object);
    return found == fieldLinks_.end() ? nullptr : &found->second;
}

void TnqPageRun::PrepareAggregates()
{
    // Each data level's totals are read by the bands listed for it: its own footers and those of
    // the levels above, the page and group footers, and the summary.
    static const std::vector<uint8_t> kShownByMaster = {btPageFooter, btMasterFooter, btGroupFooter,
                                                        btReportSummary};
    static const std::vector<uint8_t> kShownByDetail = {
        btPageFooter, btMasterFooter, btDetailFooter, btGroupFooter, btReportSummary};
    static const std::vector<uint8_t> kShownBySubDetail = {btPageFooter,   btMasterFooter,
                                                           btDetailFooter, btSubDetailFooter,
                                                           btGroupFooter,  btReportSummary};
    static const std::vector<uint8_t> kShownByCross = {btCrossFooter};

    EngineState& state = engineState();
    // The flag is cleared after the catch, so an std::exception during the scan still leaves it
    // off.
    state.PreparingAggregates = true;
    try {
        const std::pair<uint8_t, const std::vector<uint8_t>*> levels[] = {
            {btMasterData, &kShownByMaster},
            {btDetailData, &kShownByDetail},
            {btSubDetailData, &kShownBySubDetail}};
        for (const auto& [dataType, shownBy] : levels) {
            if (!existing(dataType)) {
                // Totals of a level the page has no data band for stay at their starting
                // values, kept by a placeholder; a page that shows none keeps no band.
                TnqRunBand& placeholder = addBand(dataType);
                Page.Bands[dataType] = &placeholder;
                scanAggregatesOf(placeholder, *shownBy);
                // The placeholder is kept only if some total was registered on it.
                if (placeholder.Values.Count() == 0) {
                    Page.Bands[dataType] = nullptr;
                    std::erase_if(bands_, [&](const auto& b) { return b.get() == &placeholder; });
                }
                continue;
            }
            for (TnqRunBand* data = existing(dataType); data;) {
                scanAggregatesOf(*data, *shownBy);
                // A chain of data bands of one level is scanned only as far as the bands that have
                // a dataset.
                data = data->Next && data->Next->DataSet ? data->Next : nullptr;
            }
        }
        if (TnqRunBand* cross = existing(btCrossData))
            scanAggregatesOf(*cross, kShownByCross);
    } catch (const std::exception& error) {
        Runner.ReportError(error);
    }
    state.PreparingAggregates = false;
    state.AggregateBand = nullptr;
}

void TnqPageRun::ResetAggregates()
{
    // Covers bands_, which includes the placeholders PrepareAggregates kept; placeholders made by
    // band() are not reset.
    for (const auto& band : bands_)
        band->ResetAllValues();
}

void TnqPageRun::scanAggregatesOf(TnqRunBand& dataBand, const std::vector<uint8_t>& shownBy)
{
    // Every call evaluated while this is set counts toward this data band.
    engineState().AggregateBand = &dataBand;
    for (uint8_t type : shownBy) {
        TnqRunBand* first = existing(type);
        if (!first)
            continue;
        // Only the first band of each showing type has its child bands scanned too; the later
        // bands of the chain are scanned without their children.
        for (TnqRunBand* b = first; b; b = b->child())
            scanAggregateCalls(*b);
        for (TnqRunBand* b = first->Next; b; b = b->Next)
            scanAggregateCalls(*b);
    }
}

void TnqPageRun::scanAggregateCalls(TnqRunBand& band)
{
    EngineState& state = engineState();
    StringList calls;
    // The splitter appends the aggregate calls it finds in a script or memo to `calls`.
    TAggregateFunctionsSplitter splitter(calls, &Report.Dictionary);
    // Each call registers with the object that holds it (for the band's own script, the
    // band object), so that a value that cannot be totalled names that object.
    auto registerCalls = [&](TnqView* holder) {
        for (const std::string& call : calls) {
            state.ActiveBand = &band;
            state.ActiveView = holder;
            exprGlobals().Parser.Calc(call);
        }
        // Cleared after each holder, so no call is evaluated twice or under another object.
        calls.clear();
    };
    splitter.SplitScript(band.Script);
    registerCalls(band.View);
    for (TnqView* object : band.Objects) {
        // Only memo objects have their text split; every object has its script split.
        if (object->ObjectType == otMemo)
            splitter.SplitMemo(object->Memo);
        splitter.SplitScript(object->Script);
        registerCalls(object);
    }
    // ActiveView is reset here, while ActiveBand is left on this band.
    state.ActiveView = nullptr;
}

} // namespace nq
