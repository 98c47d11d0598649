/*
 * Serves one document chosen by a remote call. callMethod accepts only TranPara2 with one argument
 * and stores the parsed document number. providerPacket then runs the body or header query for
 * that number through runProvider. Each field list must match its query's columns in count and
 * order, because runProvider pairs them by position and throws on a count mismatch. Without a
 * selected document, both providers return their fields with no rows instead of querying.
 */
#include "servers/transfer_server.h"

#include "engine/core/gbk_text.h"
#include "servers/provider_query.h"

#include <charconv>

namespace servers {
namespace {

using platform::FieldDef;
using platform::FieldType;

// The body rows of one document as they print: header columns repeated on every row,
// names looked up, the document's totals and its row count on every row.
const char* const kBodyQuery = R"sql(
SELECT h.dhao00, h.ywrq00, h.ywry00, h.ycckrq, h.ycckry, h.yrckrq, h.yrckry, h.cwrq00,
       h.cwry00, h.ycckdm, h.yrckdm, h.beizhu, h.fbbj00, h.pzny00, h.pzh000,
       b.spdm00, b.sl0000, b.djia00, b.je0000,
       fc.ckmc00, tc.ckmc00, ry.rymc00, sp.spmc00,
       t.slhj00, t.jehj00, sp.splb00, b.xhao00, t.hs0000
  FROM xstykfp1 h
  JOIN xstykfp2 b ON b.dhao00 = h.dhao00
  JOIN (SELECT dhao00, SUM(sl0000) AS slhj00, SUM(je0000) AS jehj00, COUNT(*) AS hs0000
          FROM xstykfp2 WHERE dhao00 = $1 GROUP BY dhao00) t ON t.dhao00 = h.dhao00
  LEFT JOIN ckdm fc ON fc.ckdm00 = h.ycckdm
  LEFT JOIN ckdm tc ON tc.ckdm00 = h.yrckdm
  LEFT JOIN rydm ry ON ry.rydm00 = h.ywry00
  LEFT JOIN spdm sp ON sp.spdm00 = b.spdm00
 WHERE h.dhao00 = $1
 ORDER BY b.xhao00
)sql";

// The header columns of the document whose dhao00 equals the parameter. They are the same fifteen
// columns, in the same order, as the start of kBodyQuery.
const char* const kHeaderQuery = R"sql(
SELECT dhao00, ywrq00, ywry00, ycckrq, ycckry, yrckrq, yrckry, cwrq00, cwry00,
       ycckdm, yrckdm, beizhu, fbbj00, pzny00, pzh000
  FROM xstykfp1
 WHERE dhao00 = $1
)sql";

} // namespace

// A first scan lets through only digits and dots, so signs, exponents and inner blanks are refused
// before parsing. from_chars must then consume every character, which rejects a second dot: " 7 "
// gives 7, "12.5" gives 12.5, and "1.2.3" or "-3" give nothing.
std::optional<double> parseDocumentNumber(std::string_view text)
{
    text = nq::trimmed(text);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

TransferServer::TransferServer(std::unique_ptr<platform::SqlDatabase> db) : db_(std::move(db)) {}

std::vector<FieldDef> TransferServer::bodyFields()
{
    // Twenty-eight fields matching kBodyQuery's select list by position. Joined columns get their
    // own names here: fc.ckmc00 arrives as YCCKMC, tc.ckmc00 as YRCKMC and t.hs0000 as COUNT.
    return {
        {"DHAO00", FieldType::Float},      {"YWRQ00", FieldType::DateTime},
        {"YWRY00", FieldType::String, 8},  {"YCCKRQ", FieldType::DateTime},
        {"YCCKRY", FieldType::String, 8},  {"YRCKRQ", FieldType::DateTime},
        {"YRCKRY", FieldType::String, 8},  {"CWRQ00", FieldType::DateTime},
        {"CWRY00", FieldType::String, 8},  {"YCCKDM", FieldType::String, 2},
        {"YRCKDM", FieldType::String, 2},  {"BEIZHU", FieldType::String, 50},
        {"FBBJ00", FieldType::String, 1},  {"PZNY00", FieldType::String, 6},
        {"PZH000", FieldType::Float},      {"SPDM00", FieldType::String, 8},
        {"SL0000", FieldType::Float},      {"DJIA00", FieldType::Float},
        {"JE0000", FieldType::Float},      {"YCCKMC", FieldType::String, 30},
        {"YRCKMC", FieldType::String, 30}, {"YWRYMC", FieldType::String, 8},
        {"SPMC00", FieldType::String, 30}, {"SLHJ00", FieldType::Float},
        {"JEHJ00", FieldType::Float},      {"SPLB00", FieldType::String, 2},
        {"XHAO00", FieldType::Float},      {"COUNT", FieldType::Float},
    };
}

std::vector<FieldDef> TransferServer::headerFields()
{
    // Fifteen fields in kHeaderQuery's column order, equal to the first fifteen body fields.
    return {
        {"DHAO00", FieldType::Float},     {"YWRQ00", FieldType::DateTime},
        {"YWRY00", FieldType::String, 8}, {"YCCKRQ", FieldType::DateTime},
        {"YCCKRY", FieldType::String, 8}, {"YRCKRQ", FieldType::DateTime},
        {"YRCKRY", FieldType::String, 8}, {"CWRQ00", FieldType::DateTime},
        {"CWRY00", FieldType::String, 8}, {"YCCKDM", FieldType::String, 2},
        {"YRCKDM", FieldType::String, 2}, {"BEIZHU", FieldType::String, 50},
        {"FBBJ00", FieldType::String, 1}, {"PZNY00", FieldType::String, 6},
        {"PZH000", FieldType::Float},
    };
}

nq::Variant TransferServer::callMethod(std::string_view name, std::vector<nq::Variant>& args)
{
    // Any other method name is rejected before the argument count is looked at.
    if (!nq::sameText(name, "TranPara2"))
        throw platform::DatabaseError("Unknown name: " + std::string(name));
    if (args.size() != 1)
        throw platform::DatabaseError("TranPara2: Invalid number of parameters");
    // A null argument becomes empty text and parses to no document, as does any unparsable text. A
    // bad call therefore clears an earlier selection instead of keeping it.
    document_ = parseDocumentNumber(args[0].isNull() ? std::string() : args[0].toText());
    return {};
}

platform::DataPacket TransferServer::providerPacket(std::string_view provider)
{
    const char* query = nullptr;
    std::vector<FieldDef> fields;
    if (nq::sameText(provider, "dsp_ChgBody_fr")) {
        query = kBodyQuery;
        fields = bodyFields();
    } else if (nq::sameText(provider, "dsp_ChgHeader")) {
        query = kHeaderQuery;
        fields = headerFields();
    } else {
        throw platform::DatabaseError("Provider not found: " + std::string(provider));
    }
    // With no selection, the field layout comes back with an empty row list and no query runs.
    if (!document_)
        return platform::DataPacket{std::move(fields), {}};
    // The number is the only bound parameter; kBodyQuery uses $1 twice, in the totals subquery and
    // in the outer WHERE.
    return runProvider(*db_, std::move(fields), query, {nq::Variant(*document_)});
}

} // namespace servers
