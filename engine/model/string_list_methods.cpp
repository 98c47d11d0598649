/*
 * Runs script methods on list-valued properties by comparing upper-case names. Indexed get and set
 * take the list name in p1, the index in p2 and the new value in p3. The ".ADD", ".CLEAR",
 * ".DELETE" and ".INDEXOF" forms take an expression text in p1 and evaluate it first. Anything not
 * meant for this list gives nullopt, so a caller can try other handlers.
 */
#include "engine/model/string_list_methods.h"

#include "engine/core/errors.h"
#include "engine/model/expression_hooks.h"

#include <string>

namespace nq {
namespace {

size_t checkedIndex(const StringList& lines, int32_t index)
{
    // A negative index or one at or past the end throws, with the index in the message.
    if (index < 0 || size_t(index) >= lines.size())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    return size_t(index);
}

bool isMethod(std::string_view method, std::string_view listName, std::string_view suffix)
{
    // The length check plus prefix and suffix make the method exactly list name plus suffix. For
    // list "MEMO", "MEMO.ADD" matches, while "XMEMO.ADD" and "MEMO.ADDX" do not.
    return method.size() == listName.size() + suffix.size() && method.starts_with(listName) &&
           method.ends_with(suffix);
}

} // namespace

std::optional<Variant> callStringListMethod(StringList& lines, std::string_view upperListName,
                                            std::string_view upperMethod, const Variant& p1,
                                            const Variant& p2, const Variant& p3)
{
    if (upperMethod == "SETINDEXPROPERTY" || upperMethod == "GETINDEXPROPERTY") {
        // The list name in p1 is upper-cased, so it matches in any spelling.
        if (upperCase(p1.toText()) != upperListName)
            return std::nullopt;
        const size_t i = checkedIndex(lines, p2.toInteger());
        if (upperMethod == "GETINDEXPROPERTY")
            return Variant(lines[i]);
        lines[i] = p3.toText();
        return Variant::null();
    }
    if (isMethod(upperMethod, upperListName, ".ADD")) {
        // The argument is evaluated as an expression, and its text result is added.
        lines.push_back(evaluateExpression(p1.toText()).toText());
        return Variant::null();
    }
    if (isMethod(upperMethod, upperListName, ".CLEAR")) {
        lines.clear();
        return Variant::null();
    }
    if (isMethod(upperMethod, upperListName, ".DELETE")) {
        const size_t i = checkedIndex(lines, evaluateExpression(p1.toText()).toInteger());
        lines.erase(lines.begin() + ptrdiff_t(i));
        return Variant::null();
    }
    if (isMethod(upperMethod, upperListName, ".INDEXOF")) {
        const std::string wanted = evaluateExpression(p1.toText()).toText();
        for (size_t i = 0; i < lines.size(); ++i) {
            // Comparison is exact and case-sensitive, so the first equal line wins.
            if (lines[i] == wanted)
                return Variant(int(i));
        }
        return Variant(-1);
    }
    return std::nullopt;
}

} // namespace nq
