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
};

} // namespace

std::span<const TnqScriptConstant> objectScriptConstants()
{
    return kConstants;
}

} // namespace nq
