#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/rich_view.h"
#include "platform/rich_text_rtf.h"

namespace nq {

// After the data every object has: whether there is content, the stream position just
// after it, and the content in the rich text format. Templates and built pages alike.
void TnqRichView::LoadFromStream(ByteReader& stream)
{
    TnqStretcheable::LoadFromStream(stream);
    const uint8_t hasContent = stream.readByte();
    const uint32_t end = stream.readU32();
    if (end < stream.position() || end > stream.size())
        throw StreamError("Rich text " + Name + " ends outside its record");
    if (hasContent)
        RichEdit = platform::loadRichText(stream.viewBytes(end - stream.position()));
    else
        RichEdit = platform::RichDocument();
    stream.seek(end);
}

void TnqRichView::SaveToStream(ByteWriter& stream)
{
    TnqStretcheable::SaveToStream(stream);
    const platform::RichDocument& content = SaveShared ? sharedRichEditor() : RichEdit;
    stream.writeByte(content.empty() ? 0 : 1);
    const size_t endAt = stream.position();
    stream.writeI32(0); // the end, once it is known
    if (!content.empty())
        stream.writeBytes(platform::writeRtf(content));
    stream.patchI32(endAt, int32_t(stream.position()));
}

} // namespace nq
