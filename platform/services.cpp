/*
 * Keeps one process-wide Services record that installServices replaces whole and UiScope changes
 * only in its ui member; the accessors read it on each call and fall back where a pointer is null.
 */
#include "platform/services.h"

#include "platform/scripted_ui.h"
#include "platform/settings.h"

namespace platform {
namespace {

Services& current()
{
    static Services services;
    return services;
}

} // namespace

Services installServices(const Services& services)
{
    Services previous = current();
    current() = services;
    return previous;
}

const Services& installedServices()
{
    return current();
}

// Scopes must end in reverse order of creation, because each one restores the pointer it saw when
// it began.
UiScope::UiScope(Ui& ui) : previous_(current().ui)
{
    current().ui = &ui;
}

UiScope::~UiScope()
{
    current().ui = previous_;
}

Ui& ui()
{
    if (current().ui)
        return *current().ui;
    static ScriptedUi batchUi;
    return batchUi;
}

Settings& settings()
{
    if (current().settings)
        return *current().settings;
    static MemorySettings memory;
    return memory;
}

PrinterSystem* printers()
{
    return current().printers;
}

} // namespace platform
