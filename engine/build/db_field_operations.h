#pragma once
// The few database operations the engine uses beyond moving a cursor.

#include "engine/core/gbk_text.h"
#include "platform/db_dataset.h"

#include <string>

namespace nq {

// True when a field is given (index >= 0) and holds one of the binary-large-object kinds.
bool IsBlobField(const platform::DbDataSet& dataSet, int field);

// The field's content as a stream's bytes, to be read from position 0 (pictures and
// other objects load themselves from it).
std::string AssignBlobField(const platform::DbDataSet& dataSet, int field);

// Fills `names` with the dataset's field names. Any failure leaves the list as it was:
// callers list fields for the user to choose from, where a dataset that cannot tell
// simply offers none.
void GetFieldNames(const platform::DbDataSet* dataSet, StringList& names);

// Bookmark sameness: the comparison gives 0.
bool SameBookmarks(const platform::DbDataSet& dataSet, platform::Bookmark a, platform::Bookmark b);

} // namespace nq
