#include "tools/nqreport/expr_commands.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/display_format.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/function_library.h"
#include "engine/expr/text_expansion.h"
#include "tools/nqreport/cli_text.h"

#include <climits>
#include <cstdint>
#include <iostream>
#include <optional>

namespace nqreport {
namespace {

struct Definition {
    std::string name;
    std::string text;
};

std::optional<Definition> splitDefinition(const std::string& arg)
{
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    return Definition{fromTerminal(arg.substr(0, eq)), fromTerminal(arg.substr(eq + 1))};
}

struct ExpressionOptions {
    nq::TnqVariables variables; // name -> expression text
    std::vector<Definition> globals;
    std::string expression;
    nq::ObjectFormat format;
};

bool readInteger(const std::string& text, int32_t& value)
{
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used, 0);
        if (used != text.size() || v < INT32_MIN || v > UINT32_MAX)
            return false;
        value = int32_t(uint32_t(v));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

enum class Allowed { Globals, Formats };

// Reads [--var NAME=EXPR]... and the options of the command, then TEXT; false on a
// usage error.
bool readOptions(const Arguments& args, ExpressionOptions& options, Allowed allowed)
{
    bool haveText = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (allowed == Allowed::Formats) {
            if (a == "--hide-zeros") {
                options.format.HideZeros = true;
                continue;
            }
            if (a == "--format" || a == "--pattern") {
                if (i + 1 == args.size())
                    return false;
                const std::string& value = args[++i];
                if (a == "--pattern")
                    options.format.FormatString = fromTerminal(value);
                else if (!readInteger(value, options.format.FormatCode))
                    return false;
                continue;
            }
        }
        bool isVar = a == "--var";
        bool isGlobal = allowed == Allowed::Globals && a == "--global";
        if (isVar || isGlobal) {
            if (i + 1 == args.size())
                return false;
            auto d = splitDefinition(args[++i]);
            if (!d)
                return false;
            if (isVar)
                options.variables.SetVariable(d->name, nq::Variant(d->text));
            else
                options.globals.push_back(*d);
            continue;
        }
        if (haveText)
            return false;
        options.expression = fromTerminal(a);
        haveText = true;
    }
    return haveText;
}

void printValueLine(const nq::Variant& v)
{
    std::string text = v.isNull() ? std::string() : v.toText();
    std::cout << nq::variantKindName(v.kind()) << '\t' << toTerminal(text) << '\n';
}

void pointParserAt(const nq::TnqVariables& variables)
{
    nq::TnqGlobals& g = nq::exprGlobals();
    g.Parser.OnGetValue = [&variables, &g](const std::string& name, nq::Variant& value) {
        if (const nq::TVariable* v = g.GlobalVariables.Find(name)) {
            value = v->Value;
            return;
        }
        if (const nq::TVariable* v = variables.Find(name)) {
            value = g.Parser.Calc(v->Value.string());
            return;
        }
        if (name != g.EvaluatingName) {
            g.EvaluatingName = name;
            value = g.Parser.Calc(name);
            g.EvaluatingName.clear();
            return;
        }
        throw nq::Error(nq::text(nq::TextId::SymbolNotDefined) + " \"" + name + "\"");
    };
    nq::registerStandardFunctionLibraries();
    g.Parser.OnFunction = [](const std::string& name, const nq::Variant& p1, const nq::Variant& p2,
                             const nq::Variant& p3, nq::Variant& val) {
        val = nq::Variant("0");
        nq::callFunctionLibraries(name, p1, p2, p3, val);
    };
}

} // namespace

int runEval(const Arguments& args)
{
    ExpressionOptions options;
    if (!readOptions(args, options, Allowed::Globals)) {
        std::cerr << "usage: nqreport eval [--var NAME=EXPR]... [--global NAME=VALUE]... EXPR\n";
        return 2;
    }
    nq::TnqGlobals& g = nq::exprGlobals();
    pointParserAt(options.variables);
    try {
        for (const auto& d : options.globals)
            g.GlobalVariables.SetVariable(d.name, g.Parser.Calc(d.text));
        g.EvaluatingName.clear();
        printValueLine(g.Parser.Calc(options.expression));
        return 0;
    } catch (const std::exception& e) {
        std::cout << "error\t" << toTerminal(e.what()) << '\n';
        return 1;
    }
}

int runExpand(const Arguments& args)
{
    ExpressionOptions options;
    if (!readOptions(args, options, Allowed::Formats)) {
        std::cerr << "usage: nqreport expand [--var NAME=EXPR]... [--format CODE] [--pattern TEXT] "
                     "[--hide-zeros] LINE\n";
        return 2;
    }
    nq::TnqGlobals& g = nq::exprGlobals();
    pointParserAt(options.variables);
    try {
        std::string line = options.expression;
        nq::ExpandBrackets([&g](const std::string& name, nq::Variant& value) { g.Parser.OnGetValue(name, value); },
                           options.format, line);
        std::cout << toTerminal(line) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cout << "error\t" << toTerminal(e.what()) << '\n';
        return 1;
    }
}

} // namespace nqreport
