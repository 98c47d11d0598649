#pragma once
// Editing one built page in the designer (the preview's "编辑页"): the page's objects
// become the report's only design page while the designer is open; the template comes
// back afterwards whatever happens.

namespace nq {

class TnqReport;

// Opens the designer in prepared-page mode on page `index` of the report's built pages
// and, when the page was changed, asks "保存变动?": Yes writes the page back, No leaves
// its records as they were.
void EditPreparedPage(TnqReport& report, int index);

} // namespace nq
