/*
 * Writes a report's pages as PNG or SVG files, one per page, through the PageOutput calls.
 * BeginDocument resets the output, BeginPage sizes an offscreen canvas or SVG page from the page's
 * paper, the job draws on PageCanvas, and EndPage encodes the page into a staged file. The first
 * page is staged under the plain name and held in first_; if a second page arrives, its bytes are
 * copied to the "-001" name so that every file is numbered. Finish gathers the staged files and
 * Commit puts them in place, while Abort drops them. registerDrawnExportFormats adds factories for
 * these outputs and the PDF one.
 */
#include "engine/output/qt/image_files.h"

#include "engine/core/errors.h"
#include "engine/output/export/export_registry.h"
#include "engine/output/export/html_export.h"
#include "engine/output/qt/page_files.h"
#include "engine/prepared/prepared_page.h"
#include "engine/printer/printer_metrics.h"
#include "platform/gbk_codec.h"
#include "platform/page_image.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/qt/qt_svg_page.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace nq {

// The resolution is clamped to 1..2400, so a requested 0 draws at 1 dpi and 5000 at 2400.
PageImageFiles::PageImageFiles(std::string path, Kind kind, int dpi)
    : path_(std::move(path)), kind_(kind), dpi_(std::clamp(dpi, 1, 2400))
{
}

PageImageFiles::~PageImageFiles() = default;

std::string PageImageFiles::NumberedPath(int number) const
{
    // The number goes before the extension of the last path component, so "out/report.png" with 2
    // gives "out/report-002.png". A dot that appears only in a folder name, as in "a.b/report", is
    // ignored and the suffix is appended: "a.b/report-002".
    const size_t slash = path_.find_last_of('/');
    size_t dot = path_.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path_.size();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d", number);
    return path_.substr(0, dot) + suffix + path_.substr(dot);
}

bool PageImageFiles::BeginDocument(const std::string& title)
{
    // Aborting first drops any staged files and the page count left by a previous document, so
    // numbering starts again at page 1.
    Abort();
    warnings_.clear();
    title_ = platform::gbkToUtf8(title);
    return true;
}

void PageImageFiles::BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet)
{
    int width = 0;
    int height = 0;
    PaperOfPage(page, width, height);
    // For PNG the paper, converted from tenths of a millimetre to report units, is checked at the
    // asked pixels per report unit. If pageImageSize warns, the page is drawn at the smaller scale
    // it returns, floored to whole dpi and never below 1. SVG pages skip this check.
    int dpi = dpi_;
    if (kind_ == Kind::Png) {
        const platform::PageImageSize image = platform::pageImageSize(
            width / 254.0 * kReportUnitsPerInch, height / 254.0 * kReportUnitsPerInch,
            dpi_ / kReportUnitsPerInch, "page " + std::to_string(pages_ + 1));
        if (!image.warning.empty()) {
            dpi = std::max(1, int(std::floor(image.scale * kReportUnitsPerInch)));
            warnings_.push_back(image.warning);
        }
    }
    // The sheet metrics handed back to the job and the canvas come from the same device size and
    // dpi, so the drawing fills the image exactly.
    sheet = FullSheetMetrics(width, height, dpi);
    const platform::Size size{sheet.SheetWidthDev, sheet.SheetHeightDev};
    if (kind_ == Kind::Png)
        canvas_ = platform::QtCanvas::createOffscreen(size, dpi);
    else
        svg_ = std::make_unique<platform::SvgPage>(size, dpi, title_);
}

platform::Canvas& PageImageFiles::PageCanvas()
{
    if (canvas_)
        return *canvas_;
    if (svg_)
        return svg_->canvas();
    throw Error("No page is open in \"" + platform::utf8ToGbk(path_) + "\"");
}

void PageImageFiles::EndPage()
{
    // EndPage without an open page does nothing, so pages_ counts only pages that were begun.
    if (!canvas_ && !svg_)
        return;
    ++pages_;
    if (pages_ == 2 && first_) {
        // More than one page: the first takes its number. Its file is copied, not
        // renamed, since a staged file goes to the name it was made for.
        std::ifstream in(first_->temporaryPath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Reaching end of file is the normal end of the read; any other stop means the staged
        // first page could not be read back.
        if (!in.good() && !in.eof())
            throw Error("\"" + platform::utf8ToGbk(path_) + "\" could not be read back");
        files_.push_back(std::make_unique<platform::StagedFile>(NumberedPath(1)));
        files_.back()->write(bytes);
        files_.back()->finish();
        first_.reset();
    }
    // Each page is encoded and its file closed at once: only the page being drawn is
    // held as an image, and no page holds a descriptor.
    auto file = std::make_unique<platform::StagedFile>(pages_ == 1 ? path_ : NumberedPath(pages_));
    if (canvas_)
        platform::savePng(*canvas_, *file);
    else
        file->write(svgWithFontFallbacks(svg_->finish()));
    // Both are reset so that PageCanvas throws until the next BeginPage.
    canvas_.reset();
    svg_.reset();
    file->finish();
    // The first file is kept apart from files_ so that a second page can replace it with its
    // numbered copy.
    if (pages_ == 1)
        first_ = std::move(file);
    else
        files_.push_back(std::move(file));
}

// A one-page report's file moves from first_ into files_ here, so Commit places it under the plain
// name. A page left open is dropped without being saved.
void PageImageFiles::Finish()
{
    canvas_.reset();
    svg_.reset();
    if (first_)
        files_.push_back(std::move(first_));
    finished_ = true;
}

void PageImageFiles::Commit()
{
    // Commit works only after Finish. The flag is cleared afterwards, so a second Commit throws
    // until another document is finished.
    if (!finished_)
        throw Error("\"" + platform::utf8ToGbk(path_) + "\" is not complete");
    for (auto& file : files_)
        file->commit();
    files_.clear();
    finished_ = false;
}

void PageImageFiles::Abort()
{
    canvas_.reset();
    svg_.reset();
    first_.reset();
    files_.clear(); // removes the temporaries
    pages_ = 0;
    finished_ = false;
}

// Each entry gives a name, its extensions and a factory. PDF ignores the options, while PNG and
// SVG pass options.Dpi, which the constructor clamps.
void registerDrawnExportFormats()
{
    registerExportFormat(
        {"PDF", {"pdf"}, nullptr, [](const std::string& path, const ExportOptions&) {
             return std::unique_ptr<PageOutput>(std::make_unique<PdfFileOutput>(path));
         }});
    registerExportFormat(
        {"PNG", {"png"}, nullptr, [](const std::string& path, const ExportOptions& options) {
             return std::unique_ptr<PageOutput>(
                 std::make_unique<PageImageFiles>(path, PageImageFiles::Kind::Png, options.Dpi));
         }});
    registerExportFormat(
        {"SVG", {"svg"}, nullptr, [](const std::string& path, const ExportOptions& options) {
             return std::unique_ptr<PageOutput>(
                 std::make_unique<PageImageFiles>(path, PageImageFiles::Kind::Svg, options.Dpi));
         }});
}

} // namespace nq
