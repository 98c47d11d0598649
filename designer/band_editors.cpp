/*
 * Holds the decisions behind the band windows: which band types a page may still take, how a
 * band's FormatString maps to a data-source list entry and back, and how the cross data band's
 * per-band sources are read and written. Item lists start with "[无]" and the virtual dataset at
 * rows 0 and 1, followed by the datasets under their aliases. openDataSource turns a stored text
 * into a row and count, and storedDataSource turns a row back into text. crossSources splits
 * "Name=Source;" text into one entry per listed band, and composeCrossSources joins the entries
 * again. storeBandText is the only write and records undo first.
 */
#include "designer/band_editors.h"

#include "designer/designer_document.h"
#include "engine/expr/dictionary.h"
#include "engine/model/band_view.h"
#include "engine/model/enums.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "platform/gbk_codec.h"

#include <algorithm>

namespace nq {
namespace {

// Bands a page holds at most once.
bool oncePerPage(int type)
{
    // Relies on the order of the band type enum: every type before btMasterHeader, and the range
    // from btCrossHeader to btCrossFooter, are single.
    return type < btMasterHeader || type == btOverlay || type == btColumnHeader ||
           type == btColumnFooter || (type >= btCrossHeader && type <= btCrossFooter);
}

// Bands that make no sense on a page printed inside another page's band.
bool refusedOnSubReportPage(int type)
{
    // Also relies on the enum order: everything up to btPageFooter, and the range from
    // btColumnHeader to btGroupFooter.
    return type <= btPageFooter || (type >= btColumnHeader && type <= btGroupFooter);
}

// Texts that name no dataset and show as "[无]".
bool namesNoDataSource(std::string_view text)
{
    // "0" also counts as none; crossSourceOf returns it for a band the text does not name.
    return text.empty() || text == "0" || text == noDataSourceItem();
}

std::string trimmedText(std::string_view s)
{
    return std::string(trimmed(s));
}

} // namespace

bool pagePrintedBySubReport(const TnqReport& report, int pageIndex)
{
    // Scans every page, including the page asked about, for a subreport pointing at it.
    for (int p = 0; p < report.Pages.Count(); ++p) {
        for (const auto& object : report.Pages[p].Objects) {
            const auto* sub = dynamic_cast<const TnqSubReportView*>(object.get());
            if (sub && sub->SubPageIndex == pageIndex)
                return true;
        }
    }
    return false;
}

std::array<bool, kChoosableBandTypes> enabledBandTypes(const TnqReport& report, int pageIndex)
{
    std::array<bool, kChoosableBandTypes> present{};
    for (const auto& object : report.Pages[pageIndex].Objects) {
        // Types at or above kChoosableBandTypes are skipped, so the index stays inside the array.
        if (const auto* band = dynamic_cast<const TnqBandView*>(object.get());
            band && band->bandType() < kChoosableBandTypes)
            present[band->bandType()] = true;
    }
    const bool subReportPage = pagePrintedBySubReport(report, pageIndex);
    std::array<bool, kChoosableBandTypes> enabled{};
    for (int type = 0; type < kChoosableBandTypes; ++type) {
        // A once-per-page type already present is disabled. A repeatable type stays enabled unless
        // the page is printed by a subreport and refuses it.
        enabled[size_t(type)] = (!oncePerPage(type) || !present[size_t(type)]) &&
                                !(subReportPage && refusedOnSubReportPage(type));
    }
    return enabled;
}

std::optional<int> firstEnabledBandType(const std::array<bool, kChoosableBandTypes>& enabled)
{
    const auto it = std::find(enabled.begin(), enabled.end(), true);
    if (it == enabled.end())
        return std::nullopt;
    return int(it - enabled.begin());
}

const std::string& noDataSourceItem()
{
    // Built once, in GBK, so that it compares equal to the GBK texts stored on bands and shown in
    // lists.
    static const std::string item = platform::utf8ToGbk("[无]");
    return item;
}

const std::string& virtualDataSetItem()
{
    static const std::string item = platform::utf8ToGbk("虚拟数据集");
    return item;
}

bool isVirtualCount(std::string_view dataSource)
{
    // A leading digit from 1 to 9 marks a record count for the virtual dataset, so "25" is a
    // count. "0" is not, and names no dataset.
    return !dataSource.empty() && dataSource[0] >= '1' && dataSource[0] <= '9';
}

std::string bandSourceAlias(const TnqReport& report, std::string_view name)
{
    for (const TnqNameValue& e : report.Dictionary.BandDatasources) {
        if (sameText(e.Name, name))
            return e.Value.empty() ? std::string(name) : e.Value; // listed under its name
    }
    return std::string(name);
}

std::string bandSourceName(const TnqReport& report, std::string_view alias)
{
    for (const TnqNameValue& e : report.Dictionary.BandDatasources) {
        if (sameText(e.Value, alias))
            return e.Name;
    }
    // An alias with no dictionary entry is stored as it stands.
    return std::string(alias);
}

StringList dataSourceItems(const TnqReport& report, const StringList& present)
{
    // Sources already in use but not among the dictionary's datasets are appended under their
    // aliases, so they can still be shown. The list is re-sorted only when something was appended;
    // otherwise the dictionary's order is kept.
    StringList datasets = DictionaryBandDatasources(report.Dictionary, report.owner());
    bool added = false;
    for (const std::string& source : present) {
        if (namesNoDataSource(source) || isVirtualCount(source))
            continue;
        const std::string alias = bandSourceAlias(report, source);
        const bool listed = std::any_of(datasets.begin(), datasets.end(),
                                        [&](const std::string& d) { return sameText(d, alias); });
        if (!listed) {
            datasets.push_back(alias);
            added = true;
        }
    }
    if (added) {
        std::sort(datasets.begin(), datasets.end(),
                  [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    }
    // Rows 0 and 1 are fixed; openDataSource and both dialogs depend on these positions.
    StringList items{noDataSourceItem(), virtualDataSetItem()};
    items.insert(items.end(), datasets.begin(), datasets.end());
    return items;
}

DataSourceSelection openDataSource(const TnqReport& report, const StringList& items,
                                   std::string_view dataSource)
{
    // Example: "25" opens as {1, "25"}, the virtual dataset with count 25.
    if (isVirtualCount(dataSource))
        return {1, std::string(dataSource)};
    if (namesNoDataSource(dataSource))
        return {0, {}};
    const std::string alias = bandSourceAlias(report, dataSource);
    // Starts at 2 to skip the fixed rows. Falling through opens on "[无]".
    for (size_t i = 2; i < items.size(); ++i) {
        if (sameText(items[i], alias))
            return {int(i), {}};
    }
    return {0, {}};
}

std::string storedDataSource(const TnqReport& report, std::string_view item, std::string_view count)
{
    // The count text is stored verbatim, even when it is empty.
    if (item == virtualDataSetItem())
        return std::string(count);
    // Stored as its own GBK text, which namesNoDataSource reads back as no dataset.
    if (item == noDataSourceItem())
        return std::string(item);
    return bandSourceName(report, item);
}

std::vector<TnqBandView*> crossListedBands(TnqPage& page)
{
    std::vector<TnqBandView*> bands;
    for (const auto& object : page.Objects) {
        auto* band = dynamic_cast<TnqBandView*>(object.get());
        if (!band)
            continue;
        const int type = band->bandType();
        // Bands placed by the page (types up to btPageFooter, and overlays) and cross bands are
        // not listed.
        const bool pagePlaced = type <= btPageFooter || type == btOverlay;
        const bool cross = type >= btCrossHeader && type <= btCrossFooter;
        if (!pagePlaced && !cross)
            bands.push_back(band);
    }
    return bands;
}

std::string crossBandLabel(const TnqBandView& band)
{
    return band.Name + ": " + bandTypeCaption(band.bandType());
}

std::string crossSourceOf(std::string_view text, std::string_view bandName)
{
    // Text without ';' is one source for every band: "Cust" gives each band "Cust".
    if (text.find(';') == std::string_view::npos)
        return std::string(text);
    // Names are compared trimmed and upper-cased. Example: "Master1=Cust;Detail1=25;" gives "25"
    // for " detail1". Pairs without '=' are skipped, and text after the last ';' is never read.
    const std::string wanted = upperCase(trimmed(bandName));
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string_view::npos;
         start = end + 1, end = text.find(';', start)) {
        const std::string_view pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (upperCase(trimmed(pair.substr(0, eq))) == wanted)
            return trimmedText(pair.substr(eq + 1));
    }
    // A band the text does not name gets "0", which reads as no dataset.
    return "0";
}

std::vector<CrossBandSource> crossSources(TnqPage& page, std::string_view text)
{
    std::vector<CrossBandSource> sources;
    for (const TnqBandView* band : crossListedBands(page))
        sources.push_back({band->Name, crossSourceOf(text, band->Name)});
    return sources;
}

std::string composeCrossSources(const std::vector<CrossBandSource>& sources)
{
    std::string text;
    for (const CrossBandSource& s : sources)
        text += s.Band + "=" + s.Source + ";";
    return text;
}

bool storeBandText(DesignerDocument& doc, TnqBandView& band, const std::string& text)
{
    // An unchanged text returns false and adds no undo entry.
    if (band.FormatString == text)
        return false;
    // Recorded before the write, so undo restores the old text.
    doc.RecordChange({&band});
    band.FormatString = text;
    return true;
}

} // namespace nq
