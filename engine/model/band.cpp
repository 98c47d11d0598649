#include "engine/model/band.h"

namespace nq {

TnqBandHooks& bandHooks()
{
    static TnqBandHooks hooks;
    return hooks;
}

} // namespace nq
