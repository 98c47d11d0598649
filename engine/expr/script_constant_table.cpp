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

// Colour references: red in the low byte.
constexpr Constant kColours[] = {
    {"clWhite", 16777215},
    {"clBlack", 0},
    {"clMaroon", 128},
    {"clGreen", 32768},
    {"clOlive", 32896},
    {"clNavy", 8388608},
    {"clPurple", 8388736},
    {"clTeal", 8421376},
    {"clGray", 8421504},
    {"clSilver", 12632256},
    {"clRed", 255},
    {"clLime", 65280},
    {"clYellow", 65535},
    {"clBlue", 16711680},
    {"clFuchsia", 16711935},
    {"clAqua", 16776960},
    {"clTransparent", 536870911},
};

// System colours: the index with the top bit set, in index order.
constexpr const char* kSystemColours[] = {
    "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
    "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
    "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
    "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
    "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
    "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
    "clInfoBk",
};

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
    for (const Constant& c : kColours)
        constants.SetVariable(c.name, Variant(c.value));
    int32_t index = 0;
    for (const char* name : kSystemColours)
        constants.SetVariable(name, Variant(int32_t(INT32_MIN + index++)));
    for (const Constant& c : kDialog)
        constants.SetVariable(c.name, Variant(c.value));
    constants.SetVariable("CRLF", Variant(std::string("\r\n")));
    constants.SetVariable("Null", Variant::null());
    // Font styles, frame and alignment bits, band alignments, line styles, picture kinds.
    for (const TnqScriptConstant& c : objectScriptConstants())
        constants.SetVariable(c.Name, Variant(c.Value));
}

} // namespace nq
