#include "tools/nqdesigner/json_format.h"

#include "engine/model/report.h"
#include "platform/staged_file.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

namespace nqdesigner {

nq::TnqDesignerForm::TemplateFormat jsonTemplateFormat()
{
    return {".json", "JSON (*.json)|*.json",
            [](nq::TnqReport& report, const std::string& path) {
                nqreport::loadTemplateFile(report, path);
            },
            [](nq::TnqReport& report, const std::string& path) {
                platform::StagedFile file(path);
                file.write(nqreport::templateToJson(report).dump());
                file.commit();
            }};
}

} // namespace nqdesigner
