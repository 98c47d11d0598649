/*
 * Loads the named constants scripts can use into the given variable table: the colour and object
 * constant lists from the model, a local table of dialog results and message-box flags, and the
 * text CRLF and Null values. Each entry is set by name with SetVariable, and the values are
 * wrapped in Variant.
 */
#include "engine/expr/script_constant_table.h"

#include "engine/core/variables.h"
#include "engine/model/script_constants.h"

#include <cstdint>

namespace nq {
namespace {

struct Constant {
    const char* name;
    int32_t value;
};

// messageBox in the standard library reads these flag values back (low four bits for buttons, next
// four for the icon) and returns these same result numbers.
constexpr Constant kDialog[] = {
    {"mrNone", 0},
    {"mrOk", 1},
    {"mrCancel", 2},
    {"mrYes", 6},
    {"mrNo", 7},
    {"mb_Ok", 0},
    {"mb_OkCancel", 1},
    {"mb_YesNo", 4},
    {"mb_YesNoCancel", 3},
    {"mb_IconError", 16},
    {"mb_IconQuestion", 32},
    {"mb_IconInformation", 64},
    {"mb_IconWarning", 48},
};

} // namespace

void LoadScriptConstants(TnqVariables& constants)
{
    for (const TnqScriptConstant& c : colourScriptConstants())
        constants.SetVariable(c.Name, Variant(c.Value));
    for (const Constant& c : kDialog)
        constants.SetVariable(c.name, Variant(c.value));
    constants.SetVariable("CRLF", Variant(std::string("\r\n")));
    constants.SetVariable("Null", Variant::null());
    // Font styles, frame and alignment bits, band alignments, line styles, picture kinds.
    for (const TnqScriptConstant& c : objectScriptConstants())
        constants.SetVariable(c.Name, Variant(c.Value));
}

} // namespace nq
