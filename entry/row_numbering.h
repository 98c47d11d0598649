#pragma once
// Numbers the body rows of the transfer documents into printed pages of eight rows.
// Rows of one document are consecutive; a document is known by the text of DHAO00.
// Each row gets: flag (document text + 0-based page index, cut to the field's size),
// pnum (page number within the document), pcount (pages of the document, from the
// COUNT column the server delivers), slsum and jesum (running sums of SL0000 and
// JE0000 over the rows of the page so far). The edits stay in the dataset; nothing
// goes back to the server.

#include "platform/db_dataset.h"

namespace entry {

inline constexpr int kRowsPerPage = 8;

// Walks the dataset from its first row to its end; it is left at its end.
void numberRows(platform::DbDataSet& body);

} // namespace entry
