// Writing an object into a page being built: its printing record, with the text,
// tag and position it has at that moment of the run.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/band.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/report.h"
#include "engine/model/view.h"

namespace nq {

// Uses only the engine's ActiveBand and does nothing without one. baWidth changes Width only for
// band types from btCrossHeader through btCrossFooter.
void TnqView::applyBuildBandAlign()
{
    const TnqBand* band = engineState().ActiveBand;
    if (!band)
        return;
    if (BandAlign == baBottom)
        Top = band->Top + band->Height - Height;
    else if (BandAlign == baTop)
        Top = band->Top;
    else if (BandAlign == baWidth && band->BandType >= btCrossHeader &&
             band->BandType <= btCrossFooter)
        Width = band->Width;
}

void TnqView::writeBuiltRecord(ByteWriter& stream)
{
    stream.writeByte(ObjectType);
    if (ObjectType == otAddIn)
        stream.writeString(ClassName);
    // StoreMode 1 makes SaveToStream write ExpandedText and leave out the design-only fields. The
    // previous mode is put back even when SaveToStream throws.
    const uint8_t storeMode = StoreMode;
    StoreMode = 1;
    try {
        SaveToStream(stream);
    } catch (...) {
        StoreMode = storeMode;
        throw;
    }
    StoreMode = storeMode;
}

void TnqView::expandTag()
{
    if (Tag.find('[') != std::string::npos)
        expandBrackets(*this, Tag);
}

// The steps run in a set order. The text is aligned, Memo is copied into ExpandedText, and then
// the before-print hook and the script may change that copy or hide the object. A hidden object
// writes nothing.
void TnqView::WriteBuilt(ByteWriter& stream)
{
    EngineState& state = engineState();
    state.ActiveView = this;
    ApplyBandAlign();
    ExpandedText = Memo;
    if (state.ActiveReport && state.ActiveReport->OnBeforePrint)
        state.ActiveReport->OnBeforePrint(ExpandedText, *this);
    runScript(*this, Script);
    if (!isVisible())
        return;
    // Tag is expanded only for the written record and then set back, so the next pass expands the
    // template again.
    const std::string tag = Tag;
    expandTag();
    applyBuildBandAlign();
    writeBuiltRecord(stream);
    Tag = tag;
}

} // namespace nq
