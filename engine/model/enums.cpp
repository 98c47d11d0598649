/*
 * Band captions follow the string table in type order; out-of-range codes take btNone's caption.
 */
#include "engine/model/enums.h"

#include "engine/core/string_table.h"

namespace nq {

const std::string& bandTypeCaption(int bandType)
{
    if (bandType < 0 || bandType >= kBandTypeCount)
        bandType = btNone;
    return text(TextId(int(TextId::BandReportTitle) + bandType));
}

} // namespace nq
