#pragma once
// The root of everything that answers named properties: report objects and pages.

#include "engine/core/variant.h"
#include "engine/model/property_list.h"

#include <string_view>

namespace nq {

class TnqObject {
public:
    TnqObject() = default;
    virtual ~TnqObject() = default;
    TnqObject(const TnqObject&) = delete;
    TnqObject& operator=(const TnqObject&) = delete;

    // Rebuilt by RegisterProperties.
    TnqPropertyList PropertyList;

    // Names are matched after upper-casing. A class first lets its base handle a name,
    // then handles its own, so a name both know is applied by both. Unknown names do
    // nothing and read as Null.
    virtual void SetProperty(std::string_view name, const Variant& value);
    virtual Variant GetProperty(std::string_view name);
    virtual Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                               const Variant& p3);
    virtual void RegisterProperties();
};

} // namespace nq
