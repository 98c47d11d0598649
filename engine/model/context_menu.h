#pragma once
// Entries an object adds to the designer's context menu; the designer turns them into
// menu items.

#include <functional>
#include <string>
#include <vector>

namespace nq {

struct TnqMenuItem {
    std::string Caption;
    bool Checkable = false;
    bool Checked = false;
    std::function<void()> OnClick;
};

using TnqContextMenu = std::vector<TnqMenuItem>;

} // namespace nq
