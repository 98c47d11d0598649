/*
 * Resolves a name from an expression into an object and the property still to be read from it. A
 * name without a dot is a property of the active view. Otherwise the part before the first dot
 * picks the object: "PAGE" with a number gives that page of the report, else the report's object
 * of that name. If neither applies and the active view has a property of that name, the whole name
 * stays a property path of the active view.
 */
#include "engine/expr/object_names.h"

#include "engine/core/engine_state.h"
#include "engine/core/gbk_text.h"
#include "engine/model/object.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"

namespace nq {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "PAGE" followed by a page number: the report's page of that number (1-based).
TnqObject* pageNamed(TnqReport* report, std::string_view part)
{
    if (part.size() < 5 || !sameText(part.substr(0, 4), "PAGE") || !isDigit(part[4]))
        return nullptr;
    long number = 0;
    for (char c : part.substr(4)) {
        // Stops once the number passes 100000, so a long digit string cannot overflow `long`;
        // "PAGE03" still reads as page 3.
        if (!isDigit(c) || number > 100000)
            return nullptr;
        number = number * 10 + (c - '0');
    }
    if (!report || number < 1 || number > report->Pages.Count())
        return nullptr;
    return &report->Pages[int(number - 1)];
}

} // namespace

bool HasProperty(TnqObject& object, std::string_view property)
{
    // Properties are registered on the first query, while the list is still empty.
    if (object.PropertyList.empty())
        object.RegisterProperties();
    return object.PropertyList.Find(property) != nullptr;
}

TnqObjectName ResolveObjectName(TnqReport* report, std::string_view name)
{
    TnqView* active = engineState().ActiveView;
    size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return {active, std::string(name)};
    std::string_view objectPart = name.substr(0, dot);
    std::string property(name.substr(dot + 1));
    bool isPage = objectPart.size() >= 5 && sameText(objectPart.substr(0, 4), "PAGE") &&
                  isDigit(objectPart[4]);
    // A name that looks like a page but reaches no page gives no object; the other lookups are not
    // tried for it.
    if (isPage)
        return {pageNamed(report, objectPart), property};
    if (TnqView* object = report ? report->FindObject(objectPart) : nullptr)
        return {object, property};
    if (active && HasProperty(*active, objectPart))
        return {active, std::string(name)};
    return {nullptr, property};
}

} // namespace nq
