#pragma once
// The object records of a built page: a version byte, then for every object its type
// byte, an add-in's class name and its printing record, up to the end of the stream.

#include <cstdint>
#include <memory>
#include <string_view>

namespace nq {

class ByteReader;
class ByteWriter;
class TnqView;

inline constexpr uint8_t kPageStreamVersion = 24;

// Creates the objects of a page stream one by one, in stream order.
class PageObjectReader {
public:
    // Makes the stream's version byte the engine's StreamVersion, which the object
    // loaders consult. An empty stream (a page whose data could not be decompressed)
    // holds no objects.
    explicit PageObjectReader(std::string_view stream);
    ~PageObjectReader();

    bool atEnd() const;
    // The next object, loaded from its printing record. Throws StreamError for a record
    // that is cut short or of no known type, ClassNotFoundError for an add-in class that
    // is not registered.
    std::unique_ptr<TnqView> next();

private:
    std::unique_ptr<ByteReader> reader_;
};

// Appends `view` as a printing record. The text it carries is its Memo: what a live
// page shows is what its stream keeps.
void writePrintingRecord(TnqView& view, ByteWriter& stream);

} // namespace nq
