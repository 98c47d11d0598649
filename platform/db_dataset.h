#pragma once
// The database dataset the report datasets drive: a cursor over rows of typed fields,
// with bookmarks, and editing of the current row. Field names compare ASCII
// case-insensitively; texts are GBK; binary fields are byte strings.

#include "engine/core/errors.h"
#include "engine/core/variant.h"
#include "platform/components.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FieldType {
    Unknown,
    String,
    Integer,
    Float,
    Currency,
    Boolean,
    DateTime,
    // The binary-large-object kinds.
    Blob,
    Memo,
    Graphic,
    FmtMemo,
    ParadoxOle,
    DBaseOle,
    TypedBinary,
};

bool isBlobType(FieldType type);
const char* fieldTypeName(FieldType type); // "string", "integer", ...

// Data fields come from the rows the dataset was filled with; internal fields are held
// by the dataset only and start out null in every row.
enum class FieldKind { Data, Internal };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0; // bytes, for string fields
    FieldKind kind = FieldKind::Data;
};

// A position in a dataset, valid until released. The null bookmark is "none".
class Bookmark {
public:
    Bookmark() = default;
    explicit Bookmark(uint64_t handle) : handle_(handle) {}
    bool isSet() const { return handle_ != 0; }
    uint64_t handle() const { return handle_; }
    friend bool operator==(Bookmark a, Bookmark b) = default;

private:
    uint64_t handle_ = 0;
};

class DbDataSet : public Component {
public:
    using Component::Component;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool active() const = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    // True after moving past the last row, and right after first() on an empty set.
    virtual bool eof() const = 0;
    // True after moving before the first row.
    virtual bool bof() const = 0;
    virtual int recordCount() const = 0;

    virtual Bookmark bookmark() = 0;
    virtual void gotoBookmark(Bookmark bookmark) = 0;
    virtual void freeBookmark(Bookmark bookmark) = 0;
    // 0 when both name the same row.
    virtual int compareBookmarks(Bookmark a, Bookmark b) const = 0;

    virtual int fieldCount() const = 0;
    virtual const FieldDef& field(int index) const = 0;
    // The field of that name, or -1.
    int fieldIndex(std::string_view name) const;
    // As fieldIndex, but a missing field is an error: "Field 'NAME' not found".
    int requireField(std::string_view name) const;
    std::vector<std::string> fieldNames() const;

    // The current row's value; a field without a value is null.
    virtual nq::Variant value(int field) const = 0;
    nq::Variant value(std::string_view name) const { return value(requireField(name)); }
    // The value as text: empty for null, otherwise the value's own text.
    std::string text(int field) const;
    // A binary field's content as bytes (any other field: its text).
    virtual std::string blob(int field) const = 0;

    // Editing of the current row: edit, set values, post (or cancel). Moving the cursor
    // or closing while editing posts first.
    virtual void edit() = 0;
    virtual bool editing() const = 0;
    virtual void setValue(int field, const nq::Variant& value) = 0;
    void setValue(std::string_view name, const nq::Variant& value)
    {
        setValue(requireField(name), value);
    }
    virtual void post() = 0;
    virtual void cancel() = 0;
};

// A data-source link: it only yields its dataset.
class DbDataSource : public Component {
public:
    explicit DbDataSource(Component* owner = nullptr, std::string name = {});
    DbDataSet* dataSet() const { return dataSet_; }
    void setDataSet(DbDataSet* dataSet);

protected:
    void notifyRemoved(Component* removed) override;

private:
    DbDataSet* dataSet_ = nullptr;
};

// The error of the database layer.
class DatabaseError : public nq::Error {
public:
    using nq::Error::Error;
};

} // namespace platform
