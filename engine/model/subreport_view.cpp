/*
 * Sets the name stem and object type of a new subreport reference.
 */
#include "engine/model/subreport_view.h"

namespace nq {

TnqSubReportView::TnqSubReportView()
{
    NameStem = "SubReport";
    ObjectType = otSubReport;
}

} // namespace nq
