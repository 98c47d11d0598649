/*
 * Each helper tests one designer restriction flag in a view's Restrictions bits and returns true
 * when that flag is clear, so a view whose Restrictions is zero allows everything. The helpers
 * only read the view and change nothing.
 */
#pragma once
// What an object's designer restrictions allow.

#include "engine/model/enums.h"
#include "engine/model/view.h"

namespace nq {

inline bool mayMove(const TnqView& v)
{
    return (v.Restrictions & nqrfDontMove) == 0;
}
inline bool maySize(const TnqView& v)
{
    return (v.Restrictions & nqrfDontSize) == 0;
}
inline bool mayDelete(const TnqView& v)
{
    return (v.Restrictions & nqrfDontDelete) == 0;
}
// Edits of its properties, font and frame.
inline bool mayModify(const TnqView& v)
{
    return (v.Restrictions & nqrfDontModify) == 0;
}
inline bool mayEditMemo(const TnqView& v)
{
    return (v.Restrictions & nqrfDontEditMemo) == 0;
}
inline bool mayEditScript(const TnqView& v)
{
    return (v.Restrictions & nqrfDontEditScript) == 0;
}
inline bool mayEditContents(const TnqView& v)
{
    return (v.Restrictions & nqrfDontEditContents) == 0;
}

} // namespace nq
