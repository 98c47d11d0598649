/*
 * Provides two constant tables of name and value pairs for scripts: object constants and colour
 * constants. The object table covers frames, text and band alignments, pen and font styles,
 * picture kinds and dialog control values. The named entries take their values from enums.h, while
 * the dialog entries are written as plain numbers. Both tables are constexpr arrays with static
 * storage, so the spans handed out stay valid for the whole run.
 */
#include "engine/model/script_constants.h"

#include "engine/model/enums.h"

namespace nq {
namespace {

// The dialog entries are literal numbers, not enums, so they must be kept equal to the values
// those controls expect.
constexpr TnqScriptConstant kConstants[] = {
    {"nqftNone", nqftNone},
    {"nqftRight", nqftRight},
    {"nqftBottom", nqftBottom},
    {"nqftLeft", nqftLeft},
    {"nqftTop", nqftTop},

    {"nqtaLeft", nqtaLeft},
    {"nqtaRight", nqtaRight},
    {"nqtaCenter", nqtaCenter},
    {"nqtaVertical", nqtaVertical},
    {"nqtaMiddle", nqtaMiddle},
    {"nqtaDown", nqtaDown},

    {"baNone", baNone},
    {"baLeft", baLeft},
    {"baRight", baRight},
    {"baCenter", baCenter},
    {"baWidth", baWidth},
    {"baBottom", baBottom},
    {"baTop", baTop},

    {"psSolid", psSolid},
    {"psDash", psDash},
    {"psDot", psDot},
    {"psDashDot", psDashDot},
    {"psDashDotDot", psDashDotDot},
    {"psDouble", psDouble},

    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},

    {"btBMP", btBMP},
    {"btJPG", btJPG},
    {"btICO", btICO},
    {"btWMF", btWMF},

    // Dialog controls: label alignment, combo box style, date picker format.
    {"taLeftJustify", 0},
    {"taRightJustify", 1},
    {"taCenter", 2},
    {"csDropDown", 0},
    {"csDropDownList", 2},
    {"csLookup", 3},
    {"dfShort", 0},
    {"dfLong", 1},
};

// Adds the index to the top bit. Index 24 for clInfoBk gives 0x80000018, which as int32_t is
// -2147483624, so every system colour is negative and apart from the non-negative colour
// references.
constexpr int32_t systemColour(int index)
{
    return int32_t(0x80000000u + uint32_t(index));
}

// Colour references (red in the low byte), then the system colours in index order.
constexpr TnqScriptConstant kColours[] = {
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
    {"clScrollBar", systemColour(0)},
    {"clBackground", systemColour(1)},
    {"clActiveCaption", systemColour(2)},
    {"clInactiveCaption", systemColour(3)},
    {"clMenu", systemColour(4)},
    {"clWindow", systemColour(5)},
    {"clWindowFrame", systemColour(6)},
    {"clMenuText", systemColour(7)},
    {"clWindowText", systemColour(8)},
    {"clCaptionText", systemColour(9)},
    {"clActiveBorder", systemColour(10)},
    {"clInactiveBorder", systemColour(11)},
    {"clAppWorkSpace", systemColour(12)},
    {"clHighlight", systemColour(13)},
    {"clHighlightText", systemColour(14)},
    {"clBtnFace", systemColour(15)},
    {"clBtnShadow", systemColour(16)},
    {"clGrayText", systemColour(17)},
    {"clBtnText", systemColour(18)},
    {"clInactiveCaptionText", systemColour(19)},
    {"clBtnHighlight", systemColour(20)},
    {"cl3DDkShadow", systemColour(21)},
    {"cl3DLight", systemColour(22)},
    {"clInfoText", systemColour(23)},
    {"clInfoBk", systemColour(24)},
};

} // namespace

std::span<const TnqScriptConstant> colourScriptConstants()
{
    // The array converts to a span over all its entries.
    return kColours;
}

std::span<const TnqScriptConstant> objectScriptConstants()
{
    // The span covers the whole object table in declaration order.
    return kConstants;
}

} // namespace nq
