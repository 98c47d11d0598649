/*
 * Turns what the registered field chooser and expression builder return into text for an editor,
 * wrapped in square brackets. When designerWindows() holds no chooser or builder, the inserting
 * functions return an empty string.
 */
#include "designer/insert_text.h"

#include "designer/designer_windows.h"

namespace nq {

std::string insertField(TnqReport& report)
{
    const FieldChooserHook& chooser = designerWindows().FieldChooser();
    if (!chooser)
        return {};
    const std::optional<std::string> field = chooser(report);
    // A cancelled (nullopt) or empty choice inserts nothing rather than "[]".
    return field && !field->empty() ? "[" + *field + "]" : std::string();
}

std::optional<std::string> editExpression(TnqReport& report, const std::string& text)
{
    const ExpressionBuilderHook& builder = designerWindows().ExpressionBuilder();
    if (!builder)
        return std::nullopt;
    return builder(report, text);
}

std::string insertExpression(TnqReport& report)
{
    const std::optional<std::string> text = editExpression(report, {});
    return text && !text->empty() ? bracketExpression(*text) : std::string();
}

std::string bracketExpression(const std::string& text)
{
    // Text counts as already bracketed only when its one "[" is the first character. "[A]+[B]"
    // finds a second "[" at index 4, so it becomes "[[A]+[B]]".
    const bool bracketed = text.size() >= 2 && text.front() == '[' && text.back() == ']' &&
                           text.find('[', 1) == std::string::npos;
    return bracketed ? text : "[" + text + "]";
}

std::string bracketName(const std::string& name)
{
    for (const unsigned char c : name) {
        const bool plain = c == '.' || c == '_' || (c >= '0' && c <= '9') ||
                           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!plain)
            return "[" + name + "]";
    }
    return name;
}

} // namespace nq
