/*
 * Maps a record's object type code to a new view: built-in types are constructed directly, while
 * add-in types are looked up by class name in the add-in registry.
 */
#include "engine/model/object_factory.h"

#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/line_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"
#include "engine/model/subreport_view.h"

namespace nq {
namespace {

std::unique_ptr<TnqView> createAddIn(std::string_view className)
{
    const TnqAddInEntry* entry = addInRegistry().Find(className);
    // Before throwing, the unknown name is added to the engine state, so every missing class met
    // while loading can be listed together.
    if (!entry) {
        EngineState& state = engineState();
        state.MissingClasses = true;
        state.MissingClassesText.append(className);
        state.MissingClassesText += '\r';
        throw ClassNotFoundError("Class " + std::string(className) + " not found");
    }
    std::unique_ptr<TnqView> view = entry->Create();
    // A registry entry whose factory returns null is treated as an error, not as an empty object.
    if (!view)
        throw Error("Add-in class " + entry->ClassName + " created no object");
    // The type and class name come from the registry entry, so the view carries the registered
    // spelling of its class name.
    view->ObjectType = otAddIn;
    view->ClassName = entry->ClassName;
    return view;
}

} // namespace

std::unique_ptr<TnqView> CreateObject(uint8_t objectType, std::string_view className)
{
    switch (objectType) {
    case otMemo:
        return std::make_unique<TnqMemoView>();
    case otPicture:
        return std::make_unique<TnqPictureView>();
    case otBand:
        return std::make_unique<TnqBandView>();
    case otSubReport:
        return std::make_unique<TnqSubReportView>();
    case otLine:
        return std::make_unique<TnqLineView>();
    case otAddIn:
        return createAddIn(className);
    // Unknown codes return nullptr; callers must check.
    default:
        return nullptr;
    }
}

} // namespace nq
