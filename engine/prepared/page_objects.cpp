/*
 * Reads and writes the printing records of a page stream. The reader makes the stream's first byte
 * the engine-wide stream version, then creates one object per call. The writer appends one
 * object's type, an add-in's class name and its saved fields.
 */
#include "engine/prepared/page_objects.h"

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/model/object_factory.h"
#include "engine/model/view.h"

#include <string>

namespace nq {

PageObjectReader::PageObjectReader(std::string_view stream)
    : reader_(std::make_unique<ByteReader>(stream))
{
    if (!reader_->atEnd())
        engineState().StreamVersion = reader_->readByte();
}

PageObjectReader::~PageObjectReader() = default;

bool PageObjectReader::atEnd() const
{
    return reader_->atEnd();
}

std::unique_ptr<TnqView> PageObjectReader::next()
{
    const int version = engineState().StreamVersion;
    const uint8_t type = reader_->readByte();
    std::string className;
    if (type == otAddIn)
        className = reader_->readString(version);
    std::unique_ptr<TnqView> view = CreateObject(type, className);
    if (!view)
        throw StreamError("Unknown object type " + std::to_string(type) + " in a built page");
    // StoreMode 1 selects the printing record for the load and is reset to 0 afterwards. If the
    // load throws, the half-loaded object is discarded with its mode still at 1.
    view->StoreMode = 1;
    view->LoadFromStream(*reader_);
    view->StoreMode = 0;
    return view;
}

void writePrintingRecord(TnqView& view, ByteWriter& stream)
{
    // The caller's StoreMode is put back after the write, so a live object keeps its own mode.
    const uint8_t storeMode = view.StoreMode;
    view.StoreMode = 1;
    stream.writeByte(view.ObjectType);
    if (view.ObjectType == otAddIn)
        stream.writeString(view.ClassName);
    view.ExpandedText = view.Memo;
    view.SaveToStream(stream);
    view.StoreMode = storeMode;
}

} // namespace nq
