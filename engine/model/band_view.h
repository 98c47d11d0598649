#pragma once
// A band object: a horizontal strip of a page in design form. It keeps its band type in
// FrameTyp and its dataset text (or a group header's condition) in FormatString.

#include "engine/model/view.h"

namespace nq {

class TnqBandView : public TnqView {
public:
    explicit TnqBandView(uint8_t bandType = btReportTitle);

    std::string ChildBand; // name of the band printed right after this one
    std::string Master;    // name of a master data band (group headers)
    int32_t Columns = 1;
    int32_t ColumnWidth = 200;
    int32_t ColumnGap = 20;
    int32_t NewColumnAfter = 1;

    uint8_t bandType() const { return uint8_t(FrameTyp & 0x7F); }
    void setBandType(uint8_t type) { FrameTyp = uint16_t((FrameTyp & ~0x7F) | (type & 0x7F)); }
    // The data-source text of a data band; the same text is a group header's Condition.
    const std::string& dataSource() const { return FormatString; }

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;

    void Draw(platform::Canvas& canvas) override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;

private:
    // The run-time band while a report is built, otherwise nullptr.
    TnqBand* runningBand() const;
    // The run-time band of the active page's band object named by ChildBand, or nullptr.
    TnqBand* linkedChildBand() const;
};

bool isDataBandType(int bandType);

} // namespace nq
