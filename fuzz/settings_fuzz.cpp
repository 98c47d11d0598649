// The settings file is the user's to edit or to lose to a damaged disk: whatever it
// holds, reading it through the settings store ends, and the preview's kept placement
// opens the window inside the screen's work area.

#include "engine/output/window_placement.h"
#include "platform/qt/qt_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string configFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz-settings-XXXXXX";
    configFolder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = configFolder + "/Nequor";
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/fuzz.conf";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    platform::QtSettings settings;
    settings.setRoot("Software\\Nequor\\fuzz");
    const char* section = "Form\\TnqPreviewForm";
    const platform::Rect area{0, 0, 1920, 1040};
    const platform::Rect placed = nq::fitToWorkArea(
        settings.readInt(section, "XPosition", 0), settings.readInt(section, "YPosition", 0),
        settings.readInt(section, "Width", 0), settings.readInt(section, "Height", 0), area);
    if (placed.left < area.left || placed.top < area.top || placed.right > area.right ||
        placed.bottom > area.bottom)
        std::abort();
    settings.readBool(section, "Maximized", true);
    settings.readString("Form\\TnqDesignerForm", "GrayButtons");
    return 0;
}
