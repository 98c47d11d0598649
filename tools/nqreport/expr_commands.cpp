#include "tools/nqreport/expr_commands.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/expr_globals.h"
#include "tools/nqreport/cli_text.h"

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
};

// Reads [--var NAME=EXPR]... [--global NAME=VALUE]... TEXT; false on a usage error.
bool readOptions(const Arguments& args, ExpressionOptions& options, bool allowGlobals)
{
    bool haveText = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool isVar = a == "--var";
        bool isGlobal = allowGlobals && a == "--global";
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
}

} // namespace

int runEval(const Arguments& args)
{
    ExpressionOptions options;
    if (!readOptions(args, options, true)) {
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

} // namespace nqreport
