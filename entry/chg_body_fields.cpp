#include "entry/chg_body_fields.h"

namespace entry {

void defineChgBodyFields(platform::ClientDataSet& body)
{
    using platform::FieldKind;
    using platform::FieldType;
    struct Field {
        const char* name;
        FieldType type;
        int size;
        FieldKind kind;
    };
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
    for (const Field& f : fields)
        body.addField(f.name, f.type, f.size, f.kind);
}

} // namespace entry
