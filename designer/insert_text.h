#pragma once
// What the text, group, highlight and tag editors put into their text when the user asks
// for a data field or an expression: the choosers' results, bracketed as the expression
// language reads them. Without a registered chooser nothing is inserted.

#include <optional>
#include <string>

namespace nq {

class TnqReport;

// "[" + the field chooser's result + "]"; empty when it was cancelled or gave nothing.
std::string insertField(TnqReport& report);

// The expression builder's text, bracketed by bracketExpression; empty when it was
// cancelled or left empty.
std::string insertExpression(TnqReport& report);

// The builder's text as it was left, for editors that put it back into a field whole;
// nothing when it was cancelled.
std::optional<std::string> editExpression(TnqReport& report, const std::string& text);

// An expression enclosed in "[" and "]" unless it already is one bracketed expression:
// "[Qty]" stays, "[Qty] * 2" becomes "[[Qty] * 2]", "Qty * 2" becomes "[Qty * 2]".
std::string bracketExpression(const std::string& text);

// A name inserted by the builder: bracketed when, upper-cased, it holds anything but ".",
// digits, "A" to "Z" and "_" (a field's quotes, Chinese letters, PAGE#).
std::string bracketName(const std::string& name);

} // namespace nq
