// nqreport template dump|convert: templates as readable JSON and back.

#include "tools/nqreport/template_command.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/model/template_stream.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/commands.h"
#include "tools/nqreport/render_command.h"
#include "tools/nqreport/template_json.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace nqreport {
namespace {

// The JSON text of a template file, without the byte-order mark an editor may put
// before it; nothing for a binary template.
std::optional<std::string_view> jsonText(std::string_view bytes)
{
    // The three bytes are dropped before the test below, so a marked JSON file still starts with
    // '{'.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // A file counts as JSON only if its first byte that is not whitespace is '{'. All-whitespace
    // or anything else goes to the binary reader. The returned view keeps any leading whitespace.
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || bytes[first] != '{')
        return std::nullopt;
    return bytes;
}

// Whatever the reader would tell a user becomes the error, naming the file.
class ReaderMessages {
public:
    // Only the first message the reader produced becomes the error. If there were none, nothing
    // happens.
    void check(const std::string& path) const
    {
        if (!ui_.messages.empty())
            throw fileError(path, ui_.messages.front().text);
    }

private:
    // ui_ is declared before scope_, so it is built first and destroyed last, and the scope made
    // from it never outlives it.
    platform::ScriptedUi ui_;
    platform::UiScope scope_{ui_};
};

std::string readTemplateBytes(const std::string& path)
{
    std::string bytes = readFile(path);
    // An empty file is refused before any format is guessed.
    if (bytes.empty())
        throw fileError(path, "the file is empty");
    return bytes;
}

void readJson(const std::string& path, std::string_view text, nq::TnqReport& report)
{
    try {
        // Parse errors pass through fromTerminal, while model errors from templateFromJson are
        // used as they are. Either way the message is prefixed with the path.
        templateFromJson(Json::parse(text), report);
    } catch (const JsonError& e) {
        throw fileError(path, fromTerminal(e.what()));
    } catch (const nq::Error& e) {
        throw fileError(path, e.what());
    }
}

// Reads a template file as stored.
void loadTemplate(const std::string& path, nq::TnqReport& report, bool& wasJson)
{
    nq::registerDialogControls();
    const std::string bytes = readTemplateBytes(path);
    const std::optional<std::string_view> json = jsonText(bytes);
    // Tells convert which form was read, so it can write the other one.
    wasJson = json.has_value();
    if (json) {
        readJson(path, *json, report);
        return;
    }
    // Created before the binary reader runs, so that whatever the reader would tell a user while
    // loading is there for check afterwards.
    ReaderMessages messages;
    try {
        nq::ByteReader stream(bytes);
        nq::loadTemplateAsStored(report, stream);
    } catch (const nq::Error& e) {
        throw fileError(path, e.what());
    }
    messages.check(path);
}

std::string binaryForm(nq::TnqReport& report)
{
    nq::ByteWriter stream;
    // The report's own printer name is written into the binary form, so a JSON template keeps its
    // printer.
    nq::writeTemplate(report, stream, report.PrinterName);
    return stream.take();
}

int usage()
{
    std::cerr
        << "usage: nqreport template dump FILE | convert IN OUT | render FILE.nqf [--page N] -o "
           "OUT.png [--zoom Z]\n";
    return 2;
}

int dump(const Arguments& args)
{
    // Exactly "dump FILE"; args[0] is still the word "dump".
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
    // Converting flips the form: JSON in gives binary out, and binary in gives JSON out.
    writeFile(args[2], wasJson ? binaryForm(report) : templateToJson(report).dump());
    return 0;
}

} // namespace

void loadTemplateFile(nq::TnqReport& report, const std::string& path)
{
    nq::registerRichObject();
    // Templates may hold dialog pages with their controls.
    nq::registerDialogControls();
    std::string bytes = readTemplateBytes(path);
    // JSON is parsed into a scratch report, then written as binary and loaded from that, so both
    // forms reach the report through the same LoadFromStream path.
    if (const std::optional<std::string_view> json = jsonText(bytes)) {
        nq::TnqReport parsed;
        readJson(path, *json, parsed);
        bytes = binaryForm(parsed);
    }
    ReaderMessages messages;
    try {
        nq::ByteReader stream(bytes);
        report.LoadFromStream(stream);
    } catch (const nq::Error& e) {
        throw fileError(path, e.what());
    }
    messages.check(path);
}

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
