#pragma once
// The decisions of the band editors without a window: which band types a page may still
// take, what the data-source chooser lists and stores, the cross data band's per-band
// sources ("Band=Source;" texts) and the group editor's store. Texts are GBK bytes, as
// the model keeps them.

#include "engine/core/gbk_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class DesignerDocument;
class TnqBandView;
class TnqPage;
class TnqReport;

inline constexpr int kChoosableBandTypes = 22; // types 0 to 21; "none" is not offered

// ---- band type chooser ("插入新 band") ----

// Some sub-report object of the report prints this page.
bool pagePrintedBySubReport(const TnqReport& report, int pageIndex);

// Per band type 0 to 21: whether a band of that type may be inserted on the page.
// Data, header, footer, group and child bands are always allowed; the page-placed and
// cross types once per page; a page that a sub-report prints takes no report title,
// summary, page header or footer, column header or footer and no group band.
std::array<bool, kChoosableBandTypes> enabledBandTypes(const TnqReport& report, int pageIndex);

// The type preselected: the first enabled one, or nothing.
std::optional<int> firstEnabledBandType(const std::array<bool, kChoosableBandTypes>& enabled);

// ---- data-source chooser ("Band 数据源") ----

// "[无]" and "虚拟数据集", the two entries ahead of the datasets.
const std::string& noDataSourceItem();
const std::string& virtualDataSetItem();

// A text that makes a count dataset: a first character from "1" to "9".
bool isVirtualCount(std::string_view dataSource);

// The entries of the chooser: "[无]", "虚拟数据集", then the report datasets of the
// module under their band data-source aliases, sorted. A present source that is none of
// them (a dataset of a form the designer cannot see) is listed too, so that accepting
// the window unchanged keeps it.
StringList dataSourceItems(const TnqReport& report, const StringList& present = {});

// What the chooser shows for a band's data-source text.
struct DataSourceSelection {
    int Item = 0;      // index into the entries
    std::string Count; // the number of records ("虚拟数据集" only)
};
DataSourceSelection openDataSource(const TnqReport& report, const StringList& items,
                                   std::string_view dataSource);

// The text stored for the chosen entry: the count for "虚拟数据集", the dataset name an
// alias stands for, else the entry itself ("[无]" names no dataset).
std::string storedDataSource(const TnqReport& report, std::string_view item,
                             std::string_view count);

// Band data-source aliases in both directions; a name without one stays as it is.
std::string bandSourceAlias(const TnqReport& report, std::string_view name);
std::string bandSourceName(const TnqReport& report, std::string_view alias);

// ---- cross data band ----

// The bands whose columns the cross data band drives: every band object of the page but
// the page-placed ones (title, summary, page header and footer, overlay) and the cross
// bands, in list order.
std::vector<TnqBandView*> crossListedBands(TnqPage& page);
// "MasterData1: 主项数据"
std::string crossBandLabel(const TnqBandView& band);

// The source the cross data band's text gives a band: from a "Name=Source;" pair (names
// compared upper-cased), the whole text when it holds no ";", else "0" (no dataset).
std::string crossSourceOf(std::string_view text, std::string_view bandName);

struct CrossBandSource {
    std::string Band;
    std::string Source;
};
// Each listed band's source, then the text that stores them: "Name=Source;" per band.
std::vector<CrossBandSource> crossSources(TnqPage& page, std::string_view text);
std::string composeCrossSources(const std::vector<CrossBandSource>& sources);

// ---- storing ----

// Writes a band's data-source text or group condition (kept in FormatString), recording
// the undo entry first; false (and nothing recorded) when the text is unchanged.
bool storeBandText(DesignerDocument& doc, TnqBandView& band, const std::string& text);

} // namespace nq
