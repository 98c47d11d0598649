#pragma once
// An in-memory table: typed fields, rows held in memory, a cursor with bookmarks and
// editing. Filled from rows directly or from a data packet that a provider of an
// application server delivers; the table then is the module's own copy of the data.

#include "platform/db_dataset.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

// Rows as a provider delivers them: field definitions and one value per field and row.
struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<std::vector<nq::Variant>> rows;
};

// Something that delivers a named provider's rows (a connection to an application server).
class PacketProvider : public Component {
public:
    using Component::Component;
    virtual DataPacket fetchPacket(const std::string& providerName) = 0;
};

// The value as a field of that definition holds it: converted to the field's type, a
// string cut to the field's size in bytes (never inside a double-byte character).
// Null and empty become null. An unconvertible value raises DatabaseError.
nq::Variant fieldValue(const FieldDef& field, const nq::Variant& value);

class ClientDataSet : public DbDataSet {
public:
    explicit ClientDataSet(Component* owner = nullptr, std::string name = {});
    ~ClientDataSet() override;

    // Field definitions; they can change only while the dataset is closed. A dataset
    // opened from a packet without definitions of its own takes the packet's fields.
    void addField(FieldDef def);
    void addField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data)
    {
        addField(FieldDef{std::move(name), type, size, kind});
    }
    void clearFields();

    // Appends a row: values for the data fields in their order (missing ones stay null);
    // internal fields start null.
    void appendRow(const std::vector<nq::Variant>& dataValues);
    void clearRows();
    // Replaces the rows by the packet's. Every data field must be in the packet with a
    // compatible type; packet columns the dataset does not define are left out.
    void loadPacket(const DataPacket& packet);
    // The same, dropping each row of the packet once it is taken: a large packet is
    // not held twice while it loads.
    void loadPacket(DataPacket&& packet);

    // Where open() fetches the rows from; without a provider open() shows the rows held.
    void setRemoteServer(PacketProvider* server);
    PacketProvider* remoteServer() const { return remoteServer_; }
    void setProviderName(std::string name) { providerName_ = std::move(name); }
    const std::string& providerName() const { return providerName_; }

    void open() override;
    // With a provider the rows are dropped and fetched again on the next open().
    void close() override;
    bool active() const override { return active_; }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    int recordCount() const override { return int(rows_.size()); }
    // Index of the current row (0-based), or -1 on an empty or closed dataset.
    int recNo() const;

    Bookmark bookmark() override;
    void gotoBookmark(Bookmark bookmark) override;
    void freeBookmark(Bookmark bookmark) override;
    int compareBookmarks(Bookmark a, Bookmark b) const override;

    int fieldCount() const override { return int(fields_.size()); }
    const FieldDef& field(int index) const override;

    nq::Variant value(int field) const override;
    std::string blob(int field) const override;

    void edit() override;
    bool editing() const override { return editing_; }
    void setValue(int field, const nq::Variant& value) override;
    void post() override;
    void cancel() override;

    using DbDataSet::setValue;
    using DbDataSet::value;

protected:
    void notifyRemoved(Component* removed) override;

private:
    using Row = std::vector<nq::Variant>;
    struct Mark {
        uint64_t generation;
        size_t row;
    };

    void requireActive() const;
    void requireFieldsChangeable() const;
    void postIfEditing();
    void invalidatePositions();
    const Row* currentRow() const;
    const Mark& mark(Bookmark bookmark) const;

    std::vector<FieldDef> fields_;
    std::vector<Row> rows_;
    // loadPacket; rows of `consumed` (the packet's own) are dropped as they are taken.
    void loadRows(const DataPacket& packet, std::vector<std::vector<nq::Variant>>* consumed);
    size_t pos_ = 0;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool editing_ = false;
    Row editBuffer_;
    bool fieldsFromPacket_ = false;

    PacketProvider* remoteServer_ = nullptr;
    std::string providerName_;

    uint64_t generation_ = 1; // changes whenever the rows are replaced
    uint64_t nextBookmark_ = 1;
    std::map<uint64_t, Mark> bookmarks_;
};

} // namespace platform
