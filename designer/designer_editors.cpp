#include "designer/designer_editors.h"

#include "designer/designer_windows.h"

namespace nq {

void registerDesignerEditors()
{
    // Each window registers itself here, one line each.
}

} // namespace nq
