#pragma once
// A reference to a page of the same report, printed inside this object's band.

#include "engine/model/view.h"

namespace nq {

class TnqSubReportView : public TnqView {
public:
    TnqSubReportView();

    int32_t SubPageIndex = 0; // index of the page printed inside it

    void Draw(platform::Canvas& canvas) override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
};

} // namespace nq
