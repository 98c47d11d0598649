#pragma once
// The readable JSON form of templates: every stored field of the report header, the
// pages, their objects and the dictionary, so that templates can live in git as text and
// be compiled to their binary form losslessly. Texts are UTF-8 in the JSON, GBK in the
// report; a text that is not valid GBK is kept as its bytes in hex.

#include "tools/nqreport/json.h"

namespace nq {
class TnqReport;
}

namespace nqreport {

Json templateToJson(const nq::TnqReport& report);
// Fills an empty report; throws JsonError naming the place of a missing, unknown or
// mistyped field.
void templateFromJson(const Json& json, nq::TnqReport& report);

} // namespace nqreport
