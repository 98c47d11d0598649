// Pictures come from templates, prepared reports and database fields: whatever bytes
// they hold, checking them and drawing them (BMP, ICO, JPEG, PNG through Qt's decoders,
// enhanced and Windows metafiles through their converters) must end, without a crash,
// in time and memory bounded by the picture's size.

#include "platform/picture_check.h"
#include "platform/qt/qt_canvas.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool refused = platform::pictureRefusal(bytes).has_value();
    static const std::unique_ptr<platform::QtCanvas> canvas =
        platform::QtCanvas::createOffscreen({64, 64});
    const bool drawn = canvas->drawBitmap({2, 2, 62, 62}, bytes);
    // What the check refuses never reaches a decoder, so it is never drawn.
    if (refused && drawn)
        std::abort();
    return 0;
}
