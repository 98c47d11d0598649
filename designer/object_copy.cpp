/*
 * Captures a report object as its serialized design record, together with the ID, type and class
 * name needed to build it again. A copy can then be restored into a new object or over an existing
 * one. Writing and reading both go through the view's own stream methods with StoreMode set to 0,
 * and reading also runs under CurrentVersionScope.
 */
#include "designer/object_copy.h"

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/object_factory.h"
#include "engine/model/template_stream.h"
#include "engine/model/view.h"

namespace nq {
namespace {

// Object records read with the current stream version, whatever was read before.
class CurrentVersionScope {
public:
    // Saves the engine-wide stream version and sets kTemplateVersion. The destructor puts the
    // saved value back, even when loading throws.
    CurrentVersionScope() : previous_(engineState().StreamVersion)
    {
        engineState().StreamVersion = kTemplateVersion;
    }
    ~CurrentVersionScope() { engineState().StreamVersion = previous_; }
    CurrentVersionScope(const CurrentVersionScope&) = delete;
    CurrentVersionScope& operator=(const CurrentVersionScope&) = delete;

private:
    uint8_t previous_;
};

void load(TnqView& view, const ObjectCopy& copy)
{
    CurrentVersionScope version;
    // StoreMode is 0 here just as in copyObject, so a record is read under the same mode it was
    // written with.
    const uint8_t storeMode = view.StoreMode;
    view.StoreMode = 0;
    ByteReader reader(copy.Record);
    view.LoadFromStream(reader);
    view.StoreMode = storeMode;
}

} // namespace

ObjectCopy copyObject(TnqView& view, int position)
{
    ObjectCopy copy;
    copy.Id = view.ID;
    copy.ObjectType = view.ObjectType;
    copy.ClassName = view.ClassName;
    copy.Position = position;
    const uint8_t storeMode = view.StoreMode;
    view.StoreMode = 0;
    ByteWriter writer;
    view.SaveToStream(writer);
    view.StoreMode = storeMode;
    copy.Record = writer.take();
    return copy;
}

std::unique_ptr<TnqView> restoreObject(const ObjectCopy& copy, bool keepId)
{
    std::unique_ptr<TnqView> view = CreateObject(copy.ObjectType, copy.ClassName);
    // CreateObject returning null for an unknown type or class name becomes an Error instead of a
    // null result.
    if (!view)
        throw Error("no object of type " + std::to_string(copy.ObjectType));
    load(*view, copy);
    // When keepId is false, the ID is whatever CreateObject and the loaded record left on the new
    // object.
    if (keepId)
        view->ID = copy.Id;
    return view;
}

void restoreInto(TnqView& view, const ObjectCopy& copy)
{
    load(view, copy);
}

} // namespace nq
