#include "tests/platform/widget_application.h"

#include "platform/qt/qt_fonts.h"

#include <QApplication>

void ensureWidgetApplication()
{
    if (QApplication::instance())
        return;
    platform::installFontConfiguration();
    static int argc = 1;
    static char name[] = "velmo-window-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // shared by every test, until the process ends
}
