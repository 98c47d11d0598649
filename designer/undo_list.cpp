/*
 * Keeps a bounded stack of undo entries and builds and applies them. Builders are called before a
 * change with the objects it touches, and they store ID records, records with list positions, or
 * full copies made by copyObject. applyUndoEntry finds objects by ID, turns the page back and
 * returns the entry that reverses its own work, which the caller can push onto the other list.
 */
#include "designer/undo_list.h"

#include "engine/model/page.h"
#include "engine/model/view.h"

#include <algorithm>

namespace nq {
namespace {

// Linear scan where the first object with the ID wins; -1 tells callers the object is gone from
// the page.
int indexOfId(const TnqPage& page, int32_t id)
{
    for (size_t i = 0; i < page.Objects.size(); ++i) {
        if (page.Objects[i]->ID == id)
            return int(i);
    }
    return -1;
}

// Names an object without copying it; a position of -1 means no list place.
ObjectCopy idRecord(const TnqView& view, int position = -1)
{
    ObjectCopy record;
    record.Id = view.ID;
    record.ObjectType = view.ObjectType;
    record.ClassName = view.ClassName;
    record.Position = position;
    return record;
}

} // namespace

void TnqUndoList::Add(UndoEntry entry)
{
    entries_.push_back(std::move(entry));
    // With 100 entries held, the 101st push drops the oldest.
    while (entries_.size() > kLimit)
        entries_.pop_front();
}

std::optional<UndoEntry> TnqUndoList::Take()
{
    if (entries_.empty())
        return std::nullopt;
    UndoEntry entry = std::move(entries_.back());
    entries_.pop_back();
    return entry;
}

UndoEntry insertedEntry(int pageIndex, const std::vector<TnqView*>& objects)
{
    UndoEntry entry{UndoKind::Inserted, pageIndex, {}};
    for (TnqView* view : objects)
        entry.Records.push_back(idRecord(*view));
    return entry;
}

UndoEntry deletedEntry(int pageIndex, TnqPage& page, const std::vector<TnqView*>& objects)
{
    UndoEntry entry{UndoKind::Deleted, pageIndex, {}};
    for (TnqView* view : objects)
        entry.Records.push_back(copyObject(*view, page.IndexOfObject(*view)));
    // Put back lowest place first, so that every object lands where it stood.
    std::sort(entry.Records.begin(), entry.Records.end(),
              [](const ObjectCopy& a, const ObjectCopy& b) { return a.Position < b.Position; });
    return entry;
}

UndoEntry changedEntry(int pageIndex, const std::vector<TnqView*>& objects)
{
    UndoEntry entry{UndoKind::Changed, pageIndex, {}};
    for (TnqView* view : objects)
        entry.Records.push_back(copyObject(*view));
    return entry;
}

UndoEntry zOrderEntry(int pageIndex, TnqPage& page, const std::vector<TnqView*>& objects)
{
    UndoEntry entry{UndoKind::ZOrder, pageIndex, {}};
    for (TnqView* view : objects)
        entry.Records.push_back(idRecord(*view, page.IndexOfObject(*view)));
    std::sort(entry.Records.begin(), entry.Records.end(),
              [](const ObjectCopy& a, const ObjectCopy& b) { return a.Position < b.Position; });
    return entry;
}

UndoEntry applyUndoEntry(TnqPage& page, const UndoEntry& entry)
{
    UndoEntry inverse{entry.Kind, entry.PageIndex, {}};
    switch (entry.Kind) {
    case UndoKind::Inserted: {
        // Taking the inserted objects out again: the redo entry keeps them whole.
        std::vector<TnqView*> present;
        for (const ObjectCopy& record : entry.Records) {
            const int index = indexOfId(page, record.Id);
            if (index >= 0)
                present.push_back(page.Objects[size_t(index)].get());
        }
        // Built before any deletion, because deletedEntry copies each object and reads its list
        // index, and the deletions would change those indexes.
        inverse = deletedEntry(entry.PageIndex, page, present);
        for (const ObjectCopy& record : entry.Records) {
            // Looked up again for each ID, since each deletion shifts the indexes of the objects
            // after it.
            const int index = indexOfId(page, record.Id);
            if (index >= 0)
                page.DeleteObject(index);
        }
        break;
    }
    case UndoKind::Deleted: {
        inverse.Kind = UndoKind::Inserted;
        for (const ObjectCopy& record : entry.Records) {
            std::unique_ptr<TnqView> view = restoreObject(record, true);
            inverse.Records.push_back(idRecord(*view));
            // Clamped to the page: position -1 inserts at 0, and position 9 on a page of 4 objects
            // appends at 4.
            const size_t at = std::min(size_t(std::max(record.Position, 0)), page.Objects.size());
            page.Objects.insert(page.Objects.begin() + std::ptrdiff_t(at), std::move(view));
        }
        break;
    }
    case UndoKind::Changed:
        for (const ObjectCopy& record : entry.Records) {
            const int index = indexOfId(page, record.Id);
            if (index < 0)
                continue;
            TnqView& view = *page.Objects[size_t(index)];
            // The current state is copied before the old one is restored, so redo can put the
            // change back.
            inverse.Records.push_back(copyObject(view));
            restoreInto(view, record);
        }
        break;
    case UndoKind::ZOrder: {
        // Take every named object out, then put each back at its old place, lowest first.
        std::vector<std::pair<int, std::unique_ptr<TnqView>>> moving;
        for (const ObjectCopy& record : entry.Records) {
            const int index = indexOfId(page, record.Id);
            if (index < 0)
                continue;
            // The index read here is taken after earlier objects of this loop were already erased.
            inverse.Records.push_back(idRecord(*page.Objects[size_t(index)], index));
            moving.emplace_back(record.Position, std::move(page.Objects[size_t(index)]));
            page.Objects.erase(page.Objects.begin() + index);
        }
        // Lowest first: old places 1 and 3, on a page left with 3 objects, insert at 1 and then at
        // 3; the other order would push the first insert to 4.
        std::sort(moving.begin(), moving.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [position, view] : moving) {
            const size_t at = std::min(size_t(std::max(position, 0)), page.Objects.size());
            page.Objects.insert(page.Objects.begin() + std::ptrdiff_t(at), std::move(view));
        }
        // Sorted like zOrderEntry's records, so redo also reinserts lowest first.
        std::sort(inverse.Records.begin(), inverse.Records.end(),
                  [](const ObjectCopy& a, const ObjectCopy& b) { return a.Position < b.Position; });
        break;
    }
    }
    return inverse;
}

} // namespace nq
