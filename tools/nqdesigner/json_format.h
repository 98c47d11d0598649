#pragma once
// The JSON form of templates as a file format of the designer: read as nqreport reads
// templates, written whole as `nqreport template convert` writes them.

#include "designer/designer_form.h"

namespace nqdesigner {

nq::TnqDesignerForm::TemplateFormat jsonTemplateFormat();

} // namespace nqdesigner
