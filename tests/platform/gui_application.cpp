#include "tests/platform/gui_application.h"

#include "platform/qt/qt_fonts.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Before main, so that whichever test first touches fonts finds the configuration.
const bool fontsConfigured = !platform::installFontConfiguration().empty();

} // namespace

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; the tests share it.
    new QGuiApplication(argc, argv);
}
