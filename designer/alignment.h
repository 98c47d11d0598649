#pragma once
// The alignment tools of the designer, on the selection in the order it was made (the
// first is the leading object). Objects that must not move or size are left as they are.

#include <vector>

namespace nq {

class TnqPage;
class TnqView;

enum class AlignTool : int {
    Left,          // "左边缘对齐"
    HCentre,       // "水平中心对齐"
    HCentreWindow, // "窗口水平中心对齐"
    HSpread,       // "水平均匀分布"
    Right,         // "右边缘对齐"
    Top,           // "顶端对齐"
    VCentre,       // "垂向中心对齐"
    VCentreWindow, // "窗口垂向中心对齐"
    VSpread,       // "垂向均匀分布"
    Bottom,        // "底端对齐"
    Chain,         // "水平首尾相接"
    MinWidth,      // "最小宽度对齐"
    MaxWidth,      // "最大宽度对齐"
    MinHeight,     // "最小高度对齐"
    MaxHeight,     // "最大高度对齐"
};
inline constexpr int kAlignToolCount = 15;

// The objects `tool` may change: the ones an undo entry must keep before it runs.
std::vector<TnqView*> alignTargets(AlignTool tool, const std::vector<TnqView*>& selection,
                                   const TnqPage& page);

// Applies the tool; `pageWidth` and `pageHeight` are the panel's, for centring in the
// window. Answers whether anything could change.
bool applyAlignment(AlignTool tool, const std::vector<TnqView*>& selection, const TnqPage& page,
                    int pageWidth, int pageHeight);

} // namespace nq
