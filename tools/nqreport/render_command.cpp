/*
 * Draws one page of a template into a PNG file, the way the designer shows it. runTemplateRender
 * gets its settings from readOptions and installs a Qt measuring canvas for the length of the
 * call. It loads the template through loadTemplateFile and points the shared engine state at the
 * chosen page in designing mode. It then sizes an offscreen canvas from sheetSize and the zoom,
 * and paints it with drawDesignPage. Errors that objects record while drawing become a single
 * exception before any file is written. The engine state is set before drawing and cleared after
 * it, so objects can consult it while they draw.
 */
#include "tools/nqreport/render_command.h"

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/page.h"
#include "engine/model/pages.h"
#include "engine/model/report.h"
#include "platform/measuring_canvas.h"
#include "platform/page_image.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/staged_file.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/template_command.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace nqreport {
namespace {

// The settings after "template render". The page is 1-based, and the zoom scales report units to
// pixels, so the defaults give page 1 at one pixel per unit.
struct RenderOptions {
    std::string templatePath;
    std::string outputPath;
    int page = 1;
    double zoom = 1.0;
};

// Returns nothing, which the caller turns into the usage text, for an unknown flag, a second file
// name, a bad number, or a missing template or output. A flag given as the last argument has no
// value, so it falls through to the positional branch, and because it starts with "-" it is
// refused there.
std::optional<RenderOptions> readOptions(const Arguments& args)
{
    RenderOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((a == "-o" || a == "--output") && hasValue) {
            options.outputPath = args[++i];
        } else if (a == "--page" && hasValue) {
            char* end = nullptr;
            // Only a whole number from 1 up passes. "3x" stops at 'x'. "0" and an empty value both
            // parse as 0 and are refused by the lower bound.
            options.page = int(std::strtol(args[++i].c_str(), &end, 10));
            if (*end != '\0' || options.page < 1)
                return std::nullopt;
        } else if (a == "--zoom" && hasValue) {
            char* end = nullptr;
            options.zoom = std::strtod(args[++i].c_str(), &end);
            // The range test is negated so that NaN, which fails every comparison, is refused as
            // well. Zero, negatives and anything above 16 are out.
            if (*end != '\0' || !(options.zoom > 0 && options.zoom <= 16))
                return std::nullopt;
        } else if (options.templatePath.empty() && !a.starts_with("-")) {
            options.templatePath = a;
        } else {
            return std::nullopt;
        }
    }
    if (options.templatePath.empty() || options.outputPath.empty())
        return std::nullopt;
    return options;
}

// The sheet of a page in report units, one unit a pixel at zoom 1.
platform::Size sheetSize(const nq::TnqPage& page)
{
    // The sheet from the printer info is used when both of its sides are positive. Otherwise the
    // paper size is converted to report units.
    if (page.PrnInfo.SheetWidth > 0 && page.PrnInfo.SheetHeight > 0)
        return {page.PrnInfo.SheetWidth, page.PrnInfo.SheetHeight};
    int width = nq::paperToReportUnits(page.PaperWidth);
    int height = nq::paperToReportUnits(page.PaperHeight);
    // Landscape paper stored upright is turned, so a 100 by 200 sheet becomes 200 by 100. A sheet
    // that is already wider than it is tall is left as it is.
    if (page.Orientation == nq::poLandscape && width < height)
        std::swap(width, height);
    return {width, height};
}

// The page as the designer paints it: white paper, the print bounds framed in grey,
// then every object in list order, later ones on top.
void drawDesignPage(nq::TnqPage& page, platform::Canvas& canvas, platform::Size sheet)
{
    canvas.setBrush(platform::clWhite);
    canvas.fillRect({0, 0, sheet.cx, sheet.cy});
    // The grey frame is drawn only when the page uses margins.
    if (page.marginsUsed()) {
        canvas.setPen({platform::rgb(0x80, 0x80, 0x80), 1, platform::PenStyle::Solid});
        canvas.setBrush(platform::clNone);
        canvas.rectangle(
            {page.leftMargin(), page.topMargin(), page.rightEdge() + 1, page.bottomEdge() + 1});
    }
    for (const auto& object : page.Objects) {
        // Each object is drawn between save and restore, so a pen, brush or other canvas state one
        // object sets does not reach the next.
        canvas.save();
        object->Draw(canvas);
        canvas.restore();
    }
}

} // namespace

int runTemplateRender(const Arguments& args)
{
    const std::optional<RenderOptions> options = readOptions(args);
    if (!options) {
        std::cerr << "usage: nqreport template render FILE.nqf [--page N] -o OUT.png [--zoom Z]\n";
        return 2;
    }
    // The Qt GUI application must exist before any Qt canvas is created below.
    platform::ensureGuiApplication();
    const std::unique_ptr<platform::QtCanvas> measuring = platform::QtCanvas::createMeasuring();
    platform::Canvas* previousMeasuring = platform::installMeasuringCanvas(measuring.get());
    // The guard is declared after measuring, so it is destroyed first. That puts the earlier
    // measuring canvas back before the one installed here is freed, whether the function returns
    // or throws.
    struct Restore {
        platform::Canvas* canvas;
        ~Restore() { platform::installMeasuringCanvas(canvas); }
    } restoreMeasuring{previousMeasuring};

    nq::TnqReport report;
    loadTemplateFile(report, options->templatePath);
    // readOptions already guarantees a page of at least 1, so only the upper bound is checked
    // here. A two-page template with --page 3 stops here.
    if (options->page > report.Pages.Count())
        throw fileError(options->templatePath,
                        "The template has " + std::to_string(report.Pages.Count()) +
                            " page(s); there is no page " + std::to_string(options->page));

    nq::TnqPage& page = report.Pages[options->page - 1];
    nq::EngineState& state = nq::engineState();
    // Objects may read the active report and page while drawing, so these are set before
    // drawDesignPage and cleared after it.
    state.DocumentMode = nq::DocumentModeKind::Designing;
    state.ActiveReport = &report;
    state.ActivePage = &page;

    const platform::Size sheet = sheetSize(page);
    const platform::PageImageSize size = platform::pageImageSize(
        sheet.cx, sheet.cy, options->zoom, "page " + std::to_string(options->page));
    // A warning from the image sizing is printed, and the render goes on at the size it returned.
    if (!size.warning.empty())
        std::cerr << "nqreport: warning: " << size.warning << '\n';
    auto canvas = platform::QtCanvas::createOffscreen(size.pixels);
    // The painter is scaled by the factor pageImageSize chose, so objects keep drawing in report
    // units on a canvas measured in pixels.
    canvas->painter().scale(size.scale, size.scale);
    // Cleared first so that only errors from drawing this page can fail the image.
    state.DrawingErrors.clear();
    drawDesignPage(page, *canvas, sheet);
    state.ActivePage = nullptr;
    state.ActiveReport = nullptr;

    // An object that could not be drawn (a damaged picture) fails the image.
    if (!state.DrawingErrors.empty()) {
        // All the recorded errors are joined, one per line, into a single exception, and no output
        // file is made.
        std::string message = state.DrawingErrors.front();
        for (size_t i = 1; i < state.DrawingErrors.size(); ++i)
            message += "\n" + state.DrawingErrors[i];
        throw nq::Error(message);
    }

    // The image is copied out of the canvas before the canvas is released.
    QImage image = *canvas->image();
    canvas.reset();
    platform::StagedFile file(options->outputPath);
    platform::savePng(image, file);
    // commit is reached only after savePng has returned, so a failed write throws before the
    // staged file is committed.
    file.commit();
    return 0;
}

} // namespace nqreport
