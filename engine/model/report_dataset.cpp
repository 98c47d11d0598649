/*
 * Counts records and defers to event handlers. With `RangeEnd` set to reCount, `RecNo` reaching
 * `RangeEndCount` ends the range. Init and Exit do nothing here.
 */
#include "engine/model/report_dataset.h"

namespace nq {

TnqDataset::TnqDataset(platform::Component* owner, std::string name)
    : platform::Component(owner, std::move(name))
{
}

void TnqDataset::Init() {}

void TnqDataset::Exit() {}

void TnqDataset::First()
{
    RecNo = 0;
    if (OnFirst)
        OnFirst(*this);
}

void TnqDataset::Next()
{
    ++RecNo;
    // `RecNo` is incremented before the check. With a `RangeEndCount` of 3, the Next that reaches
    // 3 does not call `OnNext`.
    if (RangeEnd == reCount && RecNo >= RangeEndCount)
        return;
    if (OnNext)
        OnNext(*this);
}

void TnqDataset::Prior()
{
    --RecNo;
    if (OnPrior)
        OnPrior(*this);
}

bool TnqDataset::Eof()
{
    bool eof = RangeEnd == reCount && RecNo >= RangeEndCount;
    // The handler may overturn the count-based result either way.
    if (OnCheckEOF)
        OnCheckEOF(*this, eof);
    return eof;
}

} // namespace nq
