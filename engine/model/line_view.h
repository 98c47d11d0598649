#pragma once
// The line object: a line along the left edge (vertical) or the top edge (horizontal)
// of its rectangle, drawn with the frame settings.

#include "engine/model/view.h"

namespace nq {

class TnqLineView : public TnqStretcheable {
public:
    TnqLineView();

    int32_t RemainingHeight = 0; // what a vertical line still has to print after a page break

    void RegisterProperties() override;

    void Draw(platform::Canvas& canvas) override;
    void WriteBuilt(ByteWriter& stream) override;
    TnqRect ClipRegion(bool extended) override;
    int32_t NeededHeight() override;
    int32_t FirstPartHeight() override;
    int32_t RestHeight() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
};

} // namespace nq
