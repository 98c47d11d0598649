/*
 * Thin wrappers over platform::DbDataSet: a range-checked blob test, blob content, bookmark
 * equality, and a field-name listing that swallows exceptions.
 */
#include "engine/build/db_field_operations.h"

namespace nq {

bool IsBlobField(const platform::DbDataSet& dataSet, int field)
{
    // An out-of-range index gives false instead of reaching field().
    return field >= 0 && field < dataSet.fieldCount() &&
           platform::isBlobType(dataSet.field(field).type);
}

std::string AssignBlobField(const platform::DbDataSet& dataSet, int field)
{
    return dataSet.blob(field);
}

void GetFieldNames(const platform::DbDataSet* dataSet, StringList& names)
{
    if (!dataSet)
        return;
    try {
        StringList found = dataSet->fieldNames();
        // The list is replaced only after fieldNames succeeds.
        names = std::move(found);
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

bool SameBookmarks(const platform::DbDataSet& dataSet, platform::Bookmark a, platform::Bookmark b)
{
    return dataSet.compareBookmarks(a, b) == 0;
}

} // namespace nq
