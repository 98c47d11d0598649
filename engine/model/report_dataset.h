#pragma once
// The cursor protocol that drives repeating bands and reports: Init, Exit, First, Next,
// Prior, Eof and a record counter. This base counts records and lets event handlers
// steer it; datasets bound to database cursors derive from it.

#include "platform/components.h"

#include <cstdint>
#include <functional>

namespace nq {

enum TRangeBegin : uint8_t { rbFirst, rbCurrent };
enum TRangeEnd : uint8_t { reLast, reCurrent, reCount };

class TnqDataset : public platform::Component {
public:
    explicit TnqDataset(platform::Component* owner = nullptr, std::string name = {});

    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    int32_t RangeEndCount = 0;
    std::function<void(TnqDataset& sender)> OnFirst;
    std::function<void(TnqDataset& sender)> OnNext;
    std::function<void(TnqDataset& sender)> OnPrior;
    std::function<void(TnqDataset& sender, bool& eof)> OnCheckEOF;
    int32_t RecNo = 0;

    virtual void Init();
    virtual void Exit();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
};

} // namespace nq
