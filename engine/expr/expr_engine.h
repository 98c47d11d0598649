#pragma once
// The expression engine as the rest of the report engine uses it: starting it, pointing
// the shared parser at the report being prepared or run, and expanding the text of the
// object being printed.

#include <string>
#include <string_view>

namespace nq {

class TnqReport;
class TnqView;

// Reads the user's locale from the settings store, registers the function libraries
// and lets the object model evaluate expressions (done once at engine start).
void StartExpressionEngine();

// The shared parser's callbacks lead to the report's value lookup and function handler;
// the report becomes the active report scripts read and assign through.
void PointParserAt(TnqReport* report);

// One bracket of the object being printed (the engine state's ActiveView) under its
// display format or the bracket's own; `displayText` is returned untouched while
// aggregates are being prepared.
std::string ExpandExpression(TnqReport* report, std::string_view bracketText,
                             std::string displayText = {});

// Every bracket of a line of `view`, evaluated through the active report.
void ExpandBrackets(TnqView& view, std::string& line);

} // namespace nq
