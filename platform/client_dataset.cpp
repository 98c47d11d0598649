/*
 * Holds an in-memory table of field definitions and rows of Variants, with a cursor (pos_, bof_,
 * eof_), an edit buffer and bookmarks tagged with a generation number. Rows arrive through
 * appendRow or from a DataPacket, fetched from a PacketProvider on open(). Every stored value
 * passes through fieldValue, which converts it to its field's type. Fields can only change while
 * the dataset is closed and empty. Each reload or clear bumps the generation, which invalidates
 * older bookmarks. edit() copies the current row into a buffer that reads see, and any navigation
 * posts that buffer first.
 */
#include "platform/client_dataset.h"

#include "engine/core/gbk_text.h"

namespace platform {
namespace {

// Cuts a GBK text to at most `size` bytes without splitting a double-byte character.
std::string cutToBytes(std::string text, size_t size)
{
    // Whole characters are added while they fit. For example, with a limit of 3 and the text "a"
    // followed by two double-byte characters, the walk stops at 3 bytes: the second character
    // would end at byte 5.
    if (text.size() <= size)
        return text;
    size_t end = 0;
    while (end < text.size()) {
        size_t next = end + nq::gbkCharLength(text, end);
        if (next > size)
            break;
        end = next;
    }
    text.resize(end);
    return text;
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Currency;
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// A packet column can fill a field when both hold the same kind of value.
bool compatible(FieldType field, FieldType column)
{
    // For example, an Integer field accepts a Currency column and a String field accepts a Memo
    // column. Blob kinds pair as isBlobType decides; any other pairing needs the same type.
    if (field == column)
        return true;
    if (isNumericType(field) && isNumericType(column))
        return true;
    if (isTextType(field) && isTextType(column))
        return true;
    return isBlobType(field) && isBlobType(column);
}

} // namespace

nq::Variant fieldValue(const FieldDef& field, const nq::Variant& value)
{
    // Null and empty values become null whatever the field's type. A conversion error below is
    // thrown again as a DatabaseError naming the field.
    if (value.isNull() || value.isEmpty())
        return nq::Variant::null();
    try {
        switch (field.type) {
        case FieldType::String:
            return field.size > 0 ? nq::Variant(cutToBytes(value.toText(), size_t(field.size)))
                                  : nq::Variant(value.toText());
        case FieldType::Integer:
            return nq::Variant(value.toInteger());
        case FieldType::Float:
            return nq::Variant(value.toFloat());
        case FieldType::Currency:
            return nq::Variant(value.toCurrency());
        case FieldType::Boolean:
            return nq::Variant(value.toBoolean());
        case FieldType::DateTime:
            return nq::Variant::dateTime(value.toDateTime());
        case FieldType::Unknown:
            return value;
        default: // the binary kinds and memos hold bytes
            return nq::Variant(value.toText());
        }
    } catch (const nq::Error& e) {
        throw DatabaseError("Field '" + field.name + "': " + e.what());
    }
}

ClientDataSet::ClientDataSet(Component* owner, std::string name) : DbDataSet(owner, std::move(name))
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::requireActive() const
{
    if (!active_)
        throw DatabaseError(name() + ": Cannot perform this operation on a closed dataset");
}

void ClientDataSet::requireFieldsChangeable() const
{
    if (active_)
        throw DatabaseError(name() + ": Cannot perform this operation on an open dataset");
}

void ClientDataSet::addField(FieldDef def)
{
    // The checks come in order: the dataset must be closed, the name unused and no rows held.
    // Clearing fieldsFromPacket_ makes later packets fill these fields by name instead of
    // replacing them.
    requireFieldsChangeable();
    if (fieldIndex(def.name) >= 0)
        throw DatabaseError(name() + ": Duplicate field name '" + def.name + "'");
    if (!rows_.empty())
        throw DatabaseError(name() + ": Fields cannot change while the dataset holds rows");
    fields_.push_back(std::move(def));
    fieldsFromPacket_ = false;
}

void ClientDataSet::clearFields()
{
    requireFieldsChangeable();
    clearRows();
    fields_.clear();
    fieldsFromPacket_ = false;
}

void ClientDataSet::appendRow(const std::vector<nq::Variant>& dataValues)
{
    // The values fill only the Data fields, in order, and every other field stays null. For
    // example, fields [Data, internal, Data] with values [a, b] give the row [a, null, b]. Surplus
    // values throw before anything is stored.
    Row row(fields_.size(), nq::Variant::null());
    size_t next = 0;
    for (size_t i = 0; i < fields_.size() && next < dataValues.size(); ++i)
        if (fields_[i].kind == FieldKind::Data)
            row[i] = fieldValue(fields_[i], dataValues[next++]);
    if (next < dataValues.size())
        throw DatabaseError(name() + ": More values than data fields");
    // A pending edit is posted to its own row before the append. When the first row arrives while
    // the dataset is open, first() clears eof.
    postIfEditing();
    bool wasEmpty = rows_.empty();
    rows_.push_back(std::move(row));
    if (active_ && wasEmpty)
        first();
}

void ClientDataSet::clearRows()
{
    // A pending edit is dropped here without being posted.
    editing_ = false;
    rows_.clear();
    invalidatePositions();
}

void ClientDataSet::invalidatePositions()
{
    // Bumping the generation makes every earlier bookmark fail in gotoBookmark. bof stays true,
    // and eof is cleared only when the dataset is open and holds rows.
    ++generation_;
    pos_ = 0;
    eof_ = bof_ = true;
    if (active_ && !rows_.empty())
        eof_ = false;
}

void ClientDataSet::loadPacket(const DataPacket& packet)
{
    loadRows(packet, nullptr);
}

void ClientDataSet::loadPacket(DataPacket&& packet)
{
    // This overload releases each source row of the packet as soon as it is converted.
    loadRows(packet, &packet.rows);
}

void ClientDataSet::loadRows(const DataPacket& packet,
                             std::vector<std::vector<nq::Variant>>* consumed)
{
    // The work is done on copies and fields_ and rows_ are assigned only after every check and
    // conversion has passed, so a packet that throws leaves the dataset unchanged.
    std::vector<FieldDef> fields = fields_;
    // The packet's fields are taken when none are defined or the current ones came from an earlier
    // packet; defined fields are matched by name through nq::sameText.
    bool fromPacket = fields.empty() || fieldsFromPacket_;
    if (fromPacket)
        fields = packet.fields;

    // Where each field's value comes from in a packet row (-1: an internal field).
    std::vector<int> source(fields.size(), -1);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != FieldKind::Data)
            continue;
        for (size_t c = 0; c < packet.fields.size(); ++c)
            if (nq::sameText(packet.fields[c].name, fields[i].name)) {
                source[i] = int(c);
                break;
            }
        if (source[i] < 0)
            throw DatabaseError(name() + ": Field '" + fields[i].name + "' not found");
        FieldType column = packet.fields[size_t(source[i])].type;
        if (!compatible(fields[i].type, column))
            throw DatabaseError("Type mismatch for field '" + fields[i].name +
                                "', expecting: " + fieldTypeName(fields[i].type) +
                                " actual: " + fieldTypeName(column));
    }

    std::vector<Row> rows;
    rows.reserve(packet.rows.size());
    for (size_t r = 0; r < packet.rows.size(); ++r) {
        const std::vector<nq::Variant>& in = packet.rows[r];
        // Every packet row must hold exactly one value per packet field, or the load throws.
        if (in.size() != packet.fields.size())
            throw DatabaseError(name() + ": A packet row does not match its fields");
        Row row(fields.size(), nq::Variant::null());
        for (size_t i = 0; i < fields.size(); ++i)
            if (source[i] >= 0)
                row[i] = fieldValue(fields[i], in[size_t(source[i])]);
        rows.push_back(std::move(row));
        if (consumed)
            std::vector<nq::Variant>().swap((*consumed)[r]);
    }

    editing_ = false;
    fields_ = std::move(fields);
    fieldsFromPacket_ = fromPacket;
    rows_ = std::move(rows);
    invalidatePositions();
}

void ClientDataSet::setRemoteServer(PacketProvider* server)
{
    // Pairing unwatch and watch keeps the dataset registered with the current server only, so
    // notifyRemoved can clear the pointer when that server goes away.
    if (remoteServer_ == server)
        return;
    if (remoteServer_)
        unwatch(remoteServer_);
    remoteServer_ = server;
    if (remoteServer_)
        watch(remoteServer_);
}

void ClientDataSet::notifyRemoved(Component* removed)
{
    if (removed == remoteServer_)
        remoteServer_ = nullptr;
}

void ClientDataSet::open()
{
    if (active_)
        return;
    // With a server, a provider name is required and its packet is loaded; a provider name without
    // a server is an error; without either, the dataset needs its own fields.
    if (remoteServer_) {
        if (providerName_.empty())
            throw DatabaseError(name() + ": Missing data provider or data packet");
        loadPacket(remoteServer_->fetchPacket(providerName_));
    } else if (!providerName_.empty()) {
        throw DatabaseError(name() + ": Remote server not assigned");
    } else if (fields_.empty()) {
        throw DatabaseError(name() + ": Missing data provider or data packet");
    }
    active_ = true;
    first();
}

void ClientDataSet::close()
{
    if (!active_)
        return;
    // A pending edit is posted first. Rows from a server, and fields taken from a packet, are
    // dropped so that the next open() loads them again; local rows stay.
    postIfEditing();
    active_ = false;
    if (remoteServer_) {
        rows_.clear();
        if (fieldsFromPacket_)
            fields_.clear();
    }
    invalidatePositions();
}

void ClientDataSet::postIfEditing()
{
    if (editing_)
        post();
}

void ClientDataSet::first()
{
    requireActive();
    postIfEditing();
    pos_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void ClientDataSet::next()
{
    requireActive();
    postIfEditing();
    // Past the last row only eof is set and pos_ stays where it was. For example, with 3 rows and
    // pos_ 2, next() sets eof and pos_ stays 2.
    if (pos_ + 1 < rows_.size()) {
        ++pos_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void ClientDataSet::prior()
{
    requireActive();
    postIfEditing();
    // At the first row only bof is set.
    if (pos_ > 0 && !rows_.empty()) {
        --pos_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

bool ClientDataSet::eof() const
{
    return !active_ || eof_;
}

bool ClientDataSet::bof() const
{
    return !active_ || bof_;
}

int ClientDataSet::recNo() const
{
    // Gives -1 while the dataset is closed or empty.
    return active_ && !rows_.empty() ? int(pos_) : -1;
}

const ClientDataSet::Row* ClientDataSet::currentRow() const
{
    if (!active_ || rows_.empty())
        return nullptr;
    // During an edit, reads see the uncommitted buffer.
    return editing_ ? &editBuffer_ : &rows_[pos_];
}

Bookmark ClientDataSet::bookmark()
{
    if (!active_ || rows_.empty())
        return {};
    // Handles only grow, so none is reused. Each one keeps the generation and the row it was taken
    // at.
    uint64_t handle = nextBookmark_++;
    bookmarks_[handle] = Mark{generation_, pos_};
    return Bookmark(handle);
}

const ClientDataSet::Mark& ClientDataSet::mark(Bookmark bookmark) const
{
    auto it = bookmarks_.find(bookmark.handle());
    if (it == bookmarks_.end())
        throw DatabaseError(name() + ": Invalid bookmark");
    return it->second;
}

void ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    if (!bookmark.isSet())
        return;
    requireActive();
    const Mark& m = mark(bookmark);
    // A reload or clear since the bookmark was taken, or a row that no longer exists, throws
    // "Record not found".
    if (m.generation != generation_ || m.row >= rows_.size())
        throw DatabaseError(name() + ": Record not found");
    postIfEditing();
    pos_ = m.row;
    eof_ = bof_ = false;
}

void ClientDataSet::freeBookmark(Bookmark bookmark)
{
    if (bookmark.isSet())
        bookmarks_.erase(bookmark.handle());
}

int ClientDataSet::compareBookmarks(Bookmark a, Bookmark b) const
{
    // An unset bookmark sorts before a set one, and bookmarks from different generations are
    // ordered by generation before row.
    if (!a.isSet() || !b.isSet())
        return a.isSet() ? 1 : (b.isSet() ? -1 : 0);
    const Mark& x = mark(a);
    const Mark& y = mark(b);
    if (x.generation != y.generation)
        return x.generation < y.generation ? -1 : 1;
    return x.row == y.row ? 0 : (x.row < y.row ? -1 : 1);
}

const FieldDef& ClientDataSet::field(int index) const
{
    if (index < 0 || size_t(index) >= fields_.size())
        throw DatabaseError(name() + ": Field index out of range");
    return fields_[size_t(index)];
}

nq::Variant ClientDataSet::value(int index) const
{
    // Called only for its range check, so a bad index is reported before a closed dataset is.
    field(index);
    requireActive();
    const Row* row = currentRow();
    return row ? (*row)[size_t(index)] : nq::Variant::null();
}

std::string ClientDataSet::blob(int index) const
{
    nq::Variant v = value(index);
    if (v.isNull())
        return {};
    return v.isString() ? v.string() : v.toText();
}

void ClientDataSet::edit()
{
    requireActive();
    if (editing_)
        return;
    if (rows_.empty())
        throw DatabaseError(name() + ": Cannot edit: the dataset is empty");
    // A second edit() keeps the existing buffer instead of copying the row again.
    editBuffer_ = rows_[pos_];
    editing_ = true;
}

void ClientDataSet::setValue(int index, const nq::Variant& value)
{
    const FieldDef& def = field(index);
    if (!editing_)
        throw DatabaseError(name() + ": Dataset not in edit or insert mode");
    // The value goes through the same conversion as loaded values; if the conversion throws, the
    // buffer stays as it was.
    editBuffer_[size_t(index)] = fieldValue(def, value);
}

void ClientDataSet::post()
{
    if (!editing_)
        return;
    // The buffer is written to the cursor's row and then cleared.
    rows_[pos_] = std::move(editBuffer_);
    editBuffer_.clear();
    editing_ = false;
}

void ClientDataSet::cancel()
{
    // The buffer is dropped, so the stored row keeps its earlier values.
    editBuffer_.clear();
    editing_ = false;
}

} // namespace platform
