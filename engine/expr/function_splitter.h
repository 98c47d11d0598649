#pragma once
// Finds the calls of a given set of functions inside expression text, following names
// of variables into their expressions. Used to find the aggregate calls of a band
// before a report runs.

#include "engine/core/gbk_text.h"
#include "engine/expr/parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqVariables;

class TnqFunctionSplitter {
public:
    // The lists are the caller's and must outlive the splitter; `variables` may be null.
    TnqFunctionSplitter(const StringList& MatchFuncs, const TnqVariables* variables,
                        StringList& SplitTo);

    // Appends to SplitTo the source text of every matching call found in `expression`.
    // The search stops at the first operator outside a call's arguments.
    void Split(std::string_view expression);

protected:
    TnqParser& parser() { return parser_; }

private:
    void split(std::string_view expression);
    void splitVariable(std::string_view name, const std::string& expression);
    bool matches(std::string_view name) const;

    const StringList& matchFuncs_;
    const TnqVariables* variables_;
    StringList& splitTo_;
    TnqParser parser_;
    // Variables being followed, so that one naming itself cannot loop.
    std::vector<std::string> following_;
    int depth_ = 0;
};

} // namespace nq
