/*
 * Gives the field-type helpers and the non-virtual parts of DbDataSet, all built on the virtual
 * fieldCount, field and value that a concrete dataset supplies. Name lookups scan the field list
 * on each call, and requireField, with the by-name value and setValue overloads, turns a missing
 * name into a DatabaseError. DbDataSource holds a plain pointer to its dataset and clears it when
 * that dataset is reported removed.
 */
#include "platform/db_dataset.h"

#include "engine/core/gbk_text.h"

namespace platform {

bool isBlobType(FieldType type)
{
    switch (type) {
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
        return true;
    default:
        return false;
    }
}

// The trailing return covers values outside the listed enumerators, which the switch does not
// reach.
const char* fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown:
        return "unknown";
    case FieldType::String:
        return "string";
    case FieldType::Integer:
        return "integer";
    case FieldType::Float:
        return "float";
    case FieldType::Currency:
        return "currency";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Blob:
        return "blob";
    case FieldType::Memo:
        return "memo";
    case FieldType::Graphic:
        return "graphic";
    case FieldType::FmtMemo:
        return "fmtmemo";
    case FieldType::ParadoxOle:
        return "paradoxole";
    case FieldType::DBaseOle:
        return "dbaseole";
    case FieldType::TypedBinary:
        return "typedbinary";
    }
    return "unknown";
}

// A linear scan with nq::sameText; when names repeat, the first matching index wins.
int DbDataSet::fieldIndex(std::string_view name) const
{
    for (int i = 0, n = fieldCount(); i < n; ++i)
        if (nq::sameText(field(i).name, name))
            return i;
    return -1;
}

int DbDataSet::requireField(std::string_view name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError("Field '" + std::string(name) + "' not found");
    return i;
}

std::vector<std::string> DbDataSet::fieldNames() const
{
    std::vector<std::string> names;
    for (int i = 0, n = fieldCount(); i < n; ++i)
        names.push_back(field(i).name);
    return names;
}

std::string DbDataSet::text(int field) const
{
    nq::Variant v = value(field);
    return v.isNull() ? std::string() : v.toText();
}

DbDataSource::DbDataSource(Component* owner, std::string name) : Component(owner, std::move(name))
{
}

// Returning early on the same dataset keeps it from being watched twice; the old dataset is
// unwatched before the pointer changes.
void DbDataSource::setDataSet(DbDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        unwatch(dataSet_);
    dataSet_ = dataSet;
    if (dataSet_)
        watch(dataSet_);
}

// Clearing the pointer when its dataset goes away keeps dataSet() from yielding a removed object.
void DbDataSource::notifyRemoved(Component* removed)
{
    if (removed == dataSet_)
        dataSet_ = nullptr;
}

} // namespace platform
