// nqreport template dump|convert: templates as readable JSON and back.

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/model/template_stream.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/commands.h"
#include "tools/nqreport/render_command.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <iostream>

namespace nqreport {
namespace {

bool looksLikeJson(std::string_view bytes)
{
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{';
    }
    return false;
}

// Reads a template file as stored; what the reader would tell a user becomes the error.
void loadBinary(const std::string& path, const std::string& bytes, nq::TnqReport& report)
{
    if (bytes.empty())
        throw nq::Error(path + ": the file is empty");
    platform::ScriptedUi ui;
    platform::Services services = platform::installedServices();
    services.ui = &ui;
    platform::Services previous = platform::installServices(services);
    try {
        nq::ByteReader stream(bytes);
        nq::loadTemplateAsStored(report, stream);
    } catch (...) {
        platform::installServices(previous);
        throw;
    }
    platform::installServices(previous);
    if (!ui.messages.empty())
        throw nq::Error(path + ": " + ui.messages.front().text);
}

void loadTemplate(const std::string& path, nq::TnqReport& report, bool& wasJson)
{
    const std::string bytes = readFile(path);
    wasJson = looksLikeJson(bytes);
    if (!wasJson) {
        loadBinary(path, bytes, report);
        return;
    }
    try {
        templateFromJson(Json::parse(bytes), report);
    } catch (const JsonError& e) {
        throw nq::Error(path + ": " + e.what());
    }
}

std::string binaryForm(nq::TnqReport& report)
{
    nq::ByteWriter stream;
    nq::writeTemplate(report, stream, report.PrinterName);
    return stream.take();
}

int usage()
{
    std::cerr << "usage: nqreport template dump FILE | convert IN OUT | render FILE.nqf [--page N] -o "
                 "OUT.png [--zoom Z]\n";
    return 2;
}

int dump(const Arguments& args)
{
    if (args.size() != 2)
        return usage();
    nq::TnqReport report;
    bool wasJson = false;
    loadTemplate(args[1], report, wasJson);
    std::cout << templateToJson(report).dump();
    return 0;
}

int convert(const Arguments& args)
{
    if (args.size() != 3)
        return usage();
    nq::TnqReport report;
    bool wasJson = false;
    loadTemplate(args[1], report, wasJson);
    writeFile(args[2], wasJson ? binaryForm(report) : templateToJson(report).dump());
    return 0;
}

} // namespace

int runTemplateCommand(const Arguments& args)
{
    if (!args.empty() && args[0] == "dump")
        return dump(args);
    if (!args.empty() && args[0] == "convert")
        return convert(args);
    if (!args.empty() && args[0] == "render")
        return runTemplateRender(Arguments(args.begin() + 1, args.end()));
    return usage();
}

} // namespace nqreport
