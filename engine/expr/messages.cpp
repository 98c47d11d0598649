/*
 * Turns string-table ids into error texts and throws them: VariantError for failed variant
 * operations and conversions, Error for everything else.
 */
#include "engine/expr/messages.h"

#include "engine/core/errors.h"

namespace nq {

std::string messageWith(TextId id, std::string_view argument)
{
    std::string message = text(id);
    // Only the first "%s" is replaced; a text without one is returned unchanged and the argument
    // is lost.
    size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, argument);
    return message;
}

void throwInvalidOperation()
{
    throw VariantError(text(TextId::InvalidVariantOperation));
}

void throwInvalidConversion()
{
    throw VariantError(text(TextId::InvalidVariantConversion));
}

void throwError(TextId id)
{
    throw Error(text(id));
}

void throwError(TextId id, std::string_view argument)
{
    throw Error(messageWith(id, argument));
}

} // namespace nq
