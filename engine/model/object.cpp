/*
 * Base behaviour for named properties: setting does nothing, reading and calling answer Null, and
 * registering leaves an empty property list.
 */
#include "engine/model/object.h"

namespace nq {

void TnqObject::SetProperty(std::string_view, const Variant&) {}

Variant TnqObject::GetProperty(std::string_view)
{
    return Variant::null();
}

Variant TnqObject::CallMethod(std::string_view, const Variant&, const Variant&, const Variant&)
{
    return Variant::null();
}

void TnqObject::RegisterProperties()
{
    PropertyList.clear();
}

} // namespace nq
