/*
 * Supplies the designer's JSON template format and the loader for the template named at start-up.
 * Both read through nqreport's template loader, and saving serialises the whole report to JSON and
 * commits the staged file only after all of the text is written.
 */
#include "tools/nqdesigner/json_format.h"

#include "engine/model/report.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"
#include "tools/nqreport/cli_text.h"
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

void openStartTemplate(nq::TnqReport& report, const std::string& path)
{
    int replaced = 0;
    std::string name = platform::utf8ToGbk(path, replaced);
    // `replaced` counts characters that had no GBK form, so any such name is refused before the
    // template is even read.
    if (replaced > 0)
        throw nqreport::fileError(path, "the name holds characters the designer cannot keep");
    nqreport::loadTemplateFile(report, path);
    // Set only after loading succeeds, so a load that throws leaves the report's previous name in
    // place.
    report.FileName = std::move(name);
}

} // namespace nqdesigner
