/*
 * Implements eval, expand and script. Each reads its arguments with readOptions, then builds a
 * Session that gives the expression engine a report dictionary holding the --var definitions and
 * sets the --global variables. Then it evaluates one expression, expands the brackets of one line,
 * or prepares and runs a script file and lists the global variables. Text typed in UTF-8 is
 * converted to GBK before it reaches the engine, and results are converted back. Bad arguments
 * print the usage and return 2; failures during evaluation print an "error" line on stdout and
 * return 1.
 */
#include "tools/nqreport/expr_commands.h"

#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "tools/nqreport/cli_text.h"

#include <cstdint>
#include <iostream>
#include <optional>

namespace nqreport {
namespace {

struct Definition {
    std::string name;
    std::string text;
};

// Splits at the first '=', so "A=B=C" gives name A and text "B=C", and "A=" gives an empty text.
// No '=' at all, or an empty name such as "=5", is refused. Both parts are converted to GBK.
std::optional<Definition> splitDefinition(const std::string& arg)
{
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    return Definition{fromTerminal(arg.substr(0, eq)), fromTerminal(arg.substr(eq + 1))};
}

// What the three commands accept: dictionary variables (--var NAME=EXPR), global
// variables (--global NAME=VALUE, VALUE evaluated once as a script assignment would),
// the display format of the text object (expand), and one text.
struct Options {
    std::vector<Definition> variables;
    std::vector<Definition> globals;
    // Left empty when --format is absent, so the text object's own default code is kept.
    std::optional<int32_t> formatCode;
    std::optional<std::string> pattern;
    bool hideZeros = false;
    std::string text;
};

// Base 0 accepts "0x1F" as hex and "017" as octal. The range is INT32_MIN to UINT32_MAX, and
// values above INT32_MAX wrap through uint32_t, so "0xFFFFFFFF" gives -1. Trailing text such as
// "12a" is refused; empty or non-numeric text makes stoll throw, which is caught.
bool readInteger(const std::string& text, int32_t& value)
{
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used, 0);
        if (used != text.size() || v < INT32_MIN || v > int64_t(UINT32_MAX))
            return false;
        value = int32_t(uint32_t(v));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Only expand passes formats = true; for eval and script, --format, --pattern and --hide-zeros are
// not options and would be taken as the text. Options may come before or after the text. A
// repeated --format or --pattern keeps the last one. Exactly one other argument is required.
bool readOptions(const Arguments& args, Options& options, bool formats)
{
    bool haveText = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (formats && a == "--hide-zeros") {
            options.hideZeros = true;
            continue;
        }
        bool takesValue =
            a == "--var" || a == "--global" || (formats && (a == "--format" || a == "--pattern"));
        if (takesValue) {
            // An option that takes a value but is the last argument fails the whole command line.
            if (i + 1 == args.size())
                return false;
            const std::string& value = args[++i];
            if (a == "--format") {
                int32_t code = 0;
                if (!readInteger(value, code))
                    return false;
                options.formatCode = code;
            } else if (a == "--pattern") {
                options.pattern = fromTerminal(value);
            } else {
                auto d = splitDefinition(value);
                if (!d)
                    return false;
                (a == "--var" ? options.variables : options.globals).push_back(*d);
            }
            continue;
        }
        if (haveText)
            return false;
        // Kept in UTF-8; each command converts it, and runScript uses it as a file path.
        options.text = a;
        haveText = true;
    }
    return haveText;
}

// An empty report whose dictionary holds the --var variables, with the parser pointed
// at it and the --global variables set.
class Session {
public:
    // The engine is started before anything is pointed at it. The " Variables" entry is added
    // ahead of the definitions, and only when there is at least one. --var texts are stored
    // unevaluated. --global values are evaluated here, in the order given, after the parser points
    // at report_.
    explicit Session(const Options& options)
    {
        nq::StartExpressionEngine();
        if (!options.variables.empty()) {
            report_.Dictionary.Variables.push_back({" Variables", ""});
            for (const Definition& d : options.variables)
                report_.Dictionary.Variables.push_back({d.name, d.text});
        }
        nq::PointParserAt(&report_);
        nq::TnqGlobals& g = nq::exprGlobals();
        for (const Definition& d : options.globals)
            g.GlobalVariables.SetVariable(d.name, g.Parser.Calc(d.text));
        g.EvaluatingName.clear();
    }
    // Detaches the parser before report_ is destroyed, so it is never left pointing at a dead
    // report.
    ~Session() { nq::PointParserAt(nullptr); }

private:
    nq::TnqReport report_;
};

// A null value prints as nothing, giving a line such as "kind" followed by a tab and no text.
std::string valueText(const nq::Variant& v)
{
    return v.isNull() ? std::string() : v.toText();
}

// Errors go to stdout in the same tab-separated form as results. Returning 1 lets callers write
// return printError(e).
int printError(const std::exception& e)
{
    std::cout << "error\t" << toTerminal(e.what()) << '\n';
    return 1;
}

} // namespace

int runEval(const Arguments& args)
{
    Options options;
    if (!readOptions(args, options, false)) {
        std::cerr << "usage: nqreport eval [--var NAME=EXPR]... [--global NAME=VALUE]... EXPR\n";
        return 2;
    }
    try {
        Session session(options);
        nq::Variant v = nq::exprGlobals().Parser.Calc(fromTerminal(options.text));
        std::cout << nq::variantKindName(v.kind()) << '\t' << toTerminal(valueText(v)) << '\n';
        return 0;
    } catch (const std::exception& e) {
        return printError(e);
    }
}

int runExpand(const Arguments& args)
{
    Options options;
    if (!readOptions(args, options, true)) {
        std::cerr << "usage: nqreport expand [--var NAME=EXPR]... [--global NAME=VALUE]... "
                     "[--format CODE] [--pattern TEXT] [--hide-zeros] LINE\n";
        return 2;
    }
    try {
        Session session(options);
        nq::TnqMemoView view;
        // value_or keeps the view's own defaults for anything not given on the command line.
        view.FormatCode = options.formatCode.value_or(view.FormatCode);
        view.FormatString = options.pattern.value_or(view.FormatString);
        view.setFlag(nq::flHideZeros, options.hideZeros);
        std::string line = fromTerminal(options.text);
        // Rewrites line in place; the expanded text is what gets printed.
        nq::ExpandBrackets(view, line);
        std::cout << toTerminal(line) << '\n';
        return 0;
    } catch (const std::exception& e) {
        return printError(e);
    }
}

int runScript(const Arguments& args)
{
    Options options;
    if (!readOptions(args, options, false)) {
        std::cerr << "usage: nqreport script [--var NAME=EXPR]... [--global NAME=VALUE]... FILE\n";
        return 2;
    }
    // Outside the try, so a file that cannot be read escapes as the nq::Error naming it instead of
    // an "error" line. The file's bytes are treated as UTF-8 and converted before being split into
    // lines.
    nq::StringList source = nq::splitLines(fromTerminal(readFile(options.text)));
    try {
        Session session(options);
        nq::TnqGlobals& g = nq::exprGlobals();
        nq::StringList compiled, errors;
        // Only the first error is printed, and nothing runs when there is one.
        g.Interpreter.PrepareScript(source, compiled, errors);
        if (!errors.empty()) {
            std::cout << toTerminal(errors.front()) << '\n';
            return 1;
        }
        g.Interpreter.DoScript(compiled);
        // Lists every global variable after the run, which includes those set by --global as well
        // as those the script assigned.
        for (int i = 0; i < g.GlobalVariables.Count(); ++i) {
            nq::Variant v = g.GlobalVariables.Value(i);
            std::cout << toTerminal(g.GlobalVariables.Name(i)) << '\t'
                      << nq::variantKindName(v.kind()) << '\t' << toTerminal(valueText(v)) << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        return printError(e);
    }
}

} // namespace nqreport
