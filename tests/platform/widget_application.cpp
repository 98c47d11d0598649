#include "tests/platform/widget_application.h"

#include "platform/qt/qt_fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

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

namespace {

// Made before the first test, whatever the order: a test that only draws makes the
// application the command line program makes (no widgets), and no window could be
// opened in the process after it.
class WidgetApplication : public testing::Environment {
public:
    void SetUp() override { ensureWidgetApplication(); }
};

const testing::Environment* const widgetApplication =
    testing::AddGlobalTestEnvironment(new WidgetApplication);

} // namespace
