#pragma once
// The JSON form of templates as a file format of the designer: read as nqreport reads
// templates, written whole as `nqreport template convert` writes them.

#include "designer/designer_form.h"

namespace nqdesigner {

nq::TnqDesignerForm::TemplateFormat jsonTemplateFormat();

// Loads the template named on the command line (the file system's name, binary or JSON)
// and gives the report that name as the designer keeps names (GBK). A name GBK cannot
// hold is refused: saving under it would write another file.
void openStartTemplate(nq::TnqReport& report, const std::string& path);

} // namespace nqdesigner
