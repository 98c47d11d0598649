/*
 * Declares the columns of three client datasets of the print form from static tables of name,
 * type, size and kind. Each table goes to addFields, which adds the columns in table order. The
 * body table and its alternative view share column names but differ in size and in case, and the
 * header repeats the body's leading columns. Each table is declared on its own, so a change to one
 * does not reach the others.
 */
#include "entry/chg_body_fields.h"

namespace entry {
namespace {

using platform::FieldKind;
using platform::FieldType;

// size is the length of a String field and 0 for other types; a few internal String fields also
// carry 0.
struct Field {
    const char* name;
    FieldType type;
    int size;
    FieldKind kind;
};

// The array length is a template parameter, so rows added to a table need no count kept in step.
template <size_t N> void addFields(platform::ClientDataSet& table, const Field (&fields)[N])
{
    for (const Field& f : fields)
        table.addField(f.name, f.type, f.size, f.kind);
}

} // namespace

void defineChgBodyFields(platform::ClientDataSet& body)
{
    // The table is built on the first call. Of these rows, only flag, slsum, jesum, pnum and
    // pcount are internal. flag is 15 long here but 10 long in the alternative view.
    static const Field fields[] = {
        {"DHAO00", FieldType::Float, 0, FieldKind::Data},
        {"YWRQ00", FieldType::DateTime, 0, FieldKind::Data},
        {"YWRY00", FieldType::String, 8, FieldKind::Data},
        {"YCCKRQ", FieldType::DateTime, 0, FieldKind::Data},
        {"YCCKRY", FieldType::String, 8, FieldKind::Data},
        {"YRCKRQ", FieldType::DateTime, 0, FieldKind::Data},
        {"YRCKRY", FieldType::String, 8, FieldKind::Data},
        {"CWRQ00", FieldType::DateTime, 0, FieldKind::Data},
        {"CWRY00", FieldType::String, 8, FieldKind::Data},
        {"YCCKDM", FieldType::String, 2, FieldKind::Data},
        {"YRCKDM", FieldType::String, 2, FieldKind::Data},
        {"BEIZHU", FieldType::String, 50, FieldKind::Data},
        {"FBBJ00", FieldType::String, 1, FieldKind::Data},
        {"PZNY00", FieldType::String, 6, FieldKind::Data},
        {"PZH000", FieldType::Float, 0, FieldKind::Data},
        {"SPDM00", FieldType::String, 8, FieldKind::Data},
        {"SL0000", FieldType::Float, 0, FieldKind::Data},
        {"DJIA00", FieldType::Float, 0, FieldKind::Data},
        {"JE0000", FieldType::Float, 0, FieldKind::Data},
        {"YCCKMC", FieldType::String, 30, FieldKind::Data},
        {"YRCKMC", FieldType::String, 30, FieldKind::Data},
        {"YWRYMC", FieldType::String, 8, FieldKind::Data},
        {"SPMC00", FieldType::String, 30, FieldKind::Data},
        {"SLHJ00", FieldType::Float, 0, FieldKind::Data},
        {"JEHJ00", FieldType::Float, 0, FieldKind::Data},
        {"flag", FieldType::String, 15, FieldKind::Internal},
        {"SPLB00", FieldType::String, 2, FieldKind::Data},
        {"XHAO00", FieldType::Float, 0, FieldKind::Data},
        {"COUNT", FieldType::Float, 0, FieldKind::Data},
        {"slsum", FieldType::Float, 0, FieldKind::Internal},
        {"jesum", FieldType::Float, 0, FieldKind::Internal},
        {"pnum", FieldType::Integer, 0, FieldKind::Internal},
        {"pcount", FieldType::Integer, 0, FieldKind::Internal},
    };
    addFields(body, fields);
}

void defineChgHeaderFields(platform::ClientDataSet& header)
{
    // The first thirteen rows repeat the body table's first thirteen, with the same types and
    // sizes.
    static const Field fields[] = {
        {"DHAO00", FieldType::Float, 0, FieldKind::Data},
        {"YWRQ00", FieldType::DateTime, 0, FieldKind::Data},
        {"YWRY00", FieldType::String, 8, FieldKind::Data},
        {"YCCKRQ", FieldType::DateTime, 0, FieldKind::Data},
        {"YCCKRY", FieldType::String, 8, FieldKind::Data},
        {"YRCKRQ", FieldType::DateTime, 0, FieldKind::Data},
        {"YRCKRY", FieldType::String, 8, FieldKind::Data},
        {"CWRQ00", FieldType::DateTime, 0, FieldKind::Data},
        {"CWRY00", FieldType::String, 8, FieldKind::Data},
        {"YCCKDM", FieldType::String, 2, FieldKind::Data},
        {"YRCKDM", FieldType::String, 2, FieldKind::Data},
        {"BEIZHU", FieldType::String, 50, FieldKind::Data},
        {"FBBJ00", FieldType::String, 1, FieldKind::Data},
        // Lookups of the clerk's and the warehouses' names, without a lookup table.
        {"YWRY01", FieldType::String, 10, FieldKind::Internal},
        {"ycckmc", FieldType::String, 0, FieldKind::Internal},
        {"yrckmc", FieldType::String, 0, FieldKind::Internal},
        {"PZNY00", FieldType::String, 6, FieldKind::Data},
        {"PZH000", FieldType::Float, 0, FieldKind::Data},
        // The nested body table: the header provider delivers none.
        {"tbl_ChgBody", FieldType::Blob, 0, FieldKind::Internal},
    };
    addFields(header, fields);
}

void defineChgBodyXFields(platform::ClientDataSet& body)
{
    // The names stand as written, some in lower case (ywrq00, beizhu) where the body table uses
    // upper case. The warehouse and clerk names are 15 long here, against 30 and 8 in the body
    // table.
    static const Field fields[] = {
        {"DHAO00", FieldType::Float, 0, FieldKind::Data},
        {"SPDM00", FieldType::String, 8, FieldKind::Data},
        {"SL0000", FieldType::Float, 0, FieldKind::Data},
        {"DJIA00", FieldType::Float, 0, FieldKind::Data},
        {"JE0000", FieldType::Float, 0, FieldKind::Data},
        {"spmc", FieldType::String, 0, FieldKind::Internal}, // lookup without a lookup table
        {"splb", FieldType::String, 2, FieldKind::Internal}, // calculated, by nothing
        {"ywrq00", FieldType::DateTime, 0, FieldKind::Data},
        {"beizhu", FieldType::String, 50, FieldKind::Data},
        {"ycckmc", FieldType::String, 15, FieldKind::Data},
        {"yrckmc", FieldType::String, 15, FieldKind::Data},
        {"flag", FieldType::String, 10, FieldKind::Internal},
        {"slhj00", FieldType::Float, 0, FieldKind::Data},
        {"jehj00", FieldType::Float, 0, FieldKind::Data},
        {"ywrymc", FieldType::String, 15, FieldKind::Data},
    };
    addFields(body, fields);
}

} // namespace entry
