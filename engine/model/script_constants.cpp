#include "engine/model/script_constants.h"

#include "engine/model/enums.h"

namespace nq {
namespace {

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

} // namespace

std::span<const TnqScriptConstant> objectScriptConstants()
{
    return kConstants;
}

} // namespace nq
