#pragma once
// A copy of a report object as its design record: what undo keeps of a changed or
// deleted object and what the clipboard carries. Restoring builds the object again (or
// overwrites a living one) from the record, so every stored field comes back.

#include <cstdint>
#include <memory>
#include <string>

namespace nq {

class TnqView;

struct ObjectCopy {
    int32_t Id = 0;
    uint8_t ObjectType = 0;
    std::string ClassName; // add-in objects only
    int Position = -1;     // index in the page's list when it was copied
    std::string Record;    // the design record
};

ObjectCopy copyObject(TnqView& view, int position = -1);
// A new object from the copy; it keeps the copy's ID when `keepId`, else takes a new one.
std::unique_ptr<TnqView> restoreObject(const ObjectCopy& copy, bool keepId);
// Overwrites `view` with the copy's stored fields; its ID and list place stay.
void restoreInto(TnqView& view, const ObjectCopy& copy);

} // namespace nq
