#pragma once
// Undo and redo of the designer: two lists of at most 100 entries each. An entry says
// what kind of change happened on which page and keeps what it needs to turn it back:
// the IDs of inserted objects, copies of deleted ones with their places, copies of
// changed ones as they were, or the places objects had before the z-order changed.
// Applying an entry turns the page back and gives the entry that turns it forward again.

#include "designer/object_copy.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace nq {

class TnqPage;
class TnqView;

enum class UndoKind : uint8_t {
    Inserted = 0, // Records hold IDs
    Deleted = 1,  // Records hold copies and list positions
    Changed = 2,  // Records hold copies of the previous state
    ZOrder = 3,   // Records hold IDs and previous positions
};

struct UndoEntry {
    UndoKind Kind = UndoKind::Changed;
    int PageIndex = 0;
    std::vector<ObjectCopy> Records;
};

// One bounded list: adding beyond the limit drops the oldest entry.
class TnqUndoList {
public:
    static constexpr size_t kLimit = 100;

    void Add(UndoEntry entry);
    // The newest entry, taken off the list; nothing when empty.
    std::optional<UndoEntry> Take();
    const UndoEntry* Last() const { return entries_.empty() ? nullptr : &entries_.back(); }
    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::deque<UndoEntry> entries_;
};

// Entries describing a change about to happen to `objects` of `page` (index `pageIndex`).
UndoEntry insertedEntry(int pageIndex, const std::vector<TnqView*>& objects);
UndoEntry deletedEntry(int pageIndex, TnqPage& page, const std::vector<TnqView*>& objects);
UndoEntry changedEntry(int pageIndex, const std::vector<TnqView*>& objects);
UndoEntry zOrderEntry(int pageIndex, TnqPage& page, const std::vector<TnqView*>& objects);

// Turns `page` back as `entry` says and returns the entry that redoes it. Objects the
// entry names that are no longer on the page are passed over.
UndoEntry applyUndoEntry(TnqPage& page, const UndoEntry& entry);

} // namespace nq
