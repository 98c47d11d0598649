// nqreport: the engine on the command line, for template authors, batch printing,
// tests and benchmarks.

#include "engine/core/errors.h"
#include "engine/model/rich_view.h"
#include "platform/qt/qt_rich_text.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/commands.h"
#include "tools/nqreport/export_command.h"
#include "tools/nqreport/expr_commands.h"
#include "tools/nqreport/prepared_commands.h"
#include "tools/nqreport/print_commands.h"
#include "tools/nqreport/template_command.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace nqreport {

const std::vector<Command>& commands()
{
    static const std::vector<Command> list = {
        {"eval", "eval [--var NAME=EXPR]... [--global NAME=VALUE]... EXPR", runEval},
        {"expand",
         "expand [--var NAME=EXPR]... [--format CODE] [--pattern TEXT] [--hide-zeros] LINE",
         runExpand},
        {"script", "script [--var NAME=EXPR]... [--global NAME=VALUE]... FILE", runScript},
        {"template",
         "template dump FILE | template convert IN OUT | template render FILE.nqf [--page N] -o "
         "OUT.png [--zoom Z]",
         runTemplateCommand},
        {"prepared", "prepared dump FILE.nqp", runPrepared},
        {"print",
         "print FILE.nqp [--printer NAME] [--pages RANGES] [--copies N] [--collate|--no-collate] "
         "[--odd|--even] [--pdf OUT.pdf]",
         runPrint},
        {"printers", "printers", runPrinters},
        {"build",
         "build TEMPLATE.nqf [MORE.nqf]... [--data NAME=SOURCE]... [--link "
         "NAME.FIELD=MASTER.FIELD]... [--answer CONTROL.PROPERTY=VALUE]... [-o OUT.nqp] [--pdf "
         "OUT.pdf] [--png DIR] [--zoom Z] "
         "[--export OUT.EXT]... [--dpi N] [--encoding utf-8|gbk] [--sheet-per-page] [--table]",
         runBuild},
        {"export",
         "export FILE.nqp OUT.xlsx|.html|.csv|.txt|.png|.svg|.pdf [--dpi N] [--encoding "
         "utf-8|gbk] [--sheet-per-page] [--table]",
         runExport},
    };
    return list;
}

} // namespace nqreport

namespace {

void printUsage(std::ostream& out)
{
    out << "usage: nqreport COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& c : nqreport::commands())
        out << "  " << c.usage << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    nqreport::Arguments args(argv + 2, argv + argc);
    // Rich text objects are laid out over the fonts the commands draw with.
    static platform::QtRichTextEngine richText;
    platform::installRichTextEngine(&richText);
    nq::registerRichObject();
    for (const auto& c : nqreport::commands()) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            nqreport::printError(e.what());
            return 1;
        }
    }
    std::cerr << "nqreport: unknown command '" << argv[1] << "'\n";
    printUsage(std::cerr);
    return 2;
}
