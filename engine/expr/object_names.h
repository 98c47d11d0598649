#pragma once
// Names that reach report objects: "Object.Property", "PAGEn.Property" (the report's
// page n), or a property of the object being printed ("Left", "FONT.NAME").

#include <string>
#include <string_view>

namespace nq {

class TnqObject;
class TnqReport;

struct TnqObjectName {
    TnqObject* Object = nullptr; // nullptr when the name reaches no object
    std::string Property;
};

TnqObjectName ResolveObjectName(TnqReport* report, std::string_view name);

// The object registers a property of that name (any letter case).
bool HasProperty(TnqObject& object, std::string_view property);

} // namespace nq
