/*
 * Two PageOutputs that write files through staged files: PdfFileOutput draws every page into one
 * PDF at kDpi, and PngFolderOutput saves each page as a numbered PNG in a folder. Both follow the
 * same order of calls: BeginDocument, then BeginPage, PageCanvas and EndPage for each page, then
 * Finish and Commit. Abort at any point drops the staged temporaries. PaperOfPage gives both
 * outputs the paper size that each page is laid out on.
 */
#include "engine/output/qt/page_files.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/prepared/prepared_page.h"
#include "engine/printer/printer_metrics.h"
#include "platform/gbk_codec.h"
#include "platform/page_image.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace nq {

void PaperOfPage(const TnqPreparedPage& page, int& width, int& height)
{
    width = page.PaperWidth;
    height = page.PaperHeight;
    // Without a stored paper size, the size comes from the sheet in report units: units * 254 /
    // kReportUnitsPerInch, rounded to whole tenths of a millimetre. The function throws if either
    // side is still not positive.
    if (width <= 0 || height <= 0) {
        width = int(std::nearbyint(page.Metrics.SheetWidth * 254 / kReportUnitsPerInch));
        height = int(std::nearbyint(page.Metrics.SheetHeight * 254 / kReportUnitsPerInch));
    }
    if (width <= 0 || height <= 0)
        throw Error("A page has no paper size");
}

PdfFileOutput::PdfFileOutput(std::string path) : path_(std::move(path)) {}

PdfFileOutput::~PdfFileOutput() = default;

bool PdfFileOutput::BeginDocument(const std::string& title)
{
    // Dropping the previous document first removes its staged file before a new one is made under
    // the same target path.
    Abort();
    file_ = std::make_unique<platform::StagedFile>(path_);
    pdf_ = std::make_unique<platform::PdfFile>(*file_, title, kDpi);
    finished_ = false;
    return true;
}

void PdfFileOutput::BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet)
{
    // BeginPage throws before BeginDocument and after Finish, since pdf_ is null then.
    if (!pdf_)
        throw Error("No document is open in \"" + path_ + "\"");
    int width = 0;
    int height = 0;
    PaperOfPage(page, width, height);
    sheet = FullSheetMetrics(width, height, kDpi);
    // The page size is given in millimetres, so 2100 tenths becomes 210.0. The canvas belongs to
    // pdf_ and is only pointed to here; it is cleared by EndPage, Finish and Abort.
    canvas_ = &pdf_->beginPage(width / 10.0, height / 10.0);
}

platform::Canvas& PdfFileOutput::PageCanvas()
{
    if (!canvas_)
        throw Error("No page is open in \"" + path_ + "\"");
    return *canvas_;
}

void PdfFileOutput::EndPage()
{
    // Only the canvas pointer is forgotten here; nothing is written to the file at this point.
    canvas_ = nullptr;
}

void PdfFileOutput::Finish()
{
    if (!pdf_)
        throw Error("No document is open in \"" + path_ + "\"");
    canvas_ = nullptr;
    // Finishing completes the PDF in the staged file, and pdf_ is dropped so that no more pages
    // can be added. file_ stays for Commit.
    pdf_->finish();
    pdf_.reset();
    finished_ = true;
}

void PdfFileOutput::Commit()
{
    // Commit needs both a finished document and its staged file, so a second Commit throws until
    // another document is finished.
    if (!finished_ || !file_)
        throw Error("\"" + path_ + "\" is not complete");
    file_->commit();
    file_.reset();
    finished_ = false;
}

void PdfFileOutput::Abort()
{
    canvas_ = nullptr;
    pdf_.reset();
    file_.reset(); // removes the temporary
    finished_ = false;
}

PngFolderOutput::PngFolderOutput(std::string folder, double zoom)
    : folder_(std::move(folder)), dpi_(std::max(1, int(std::nearbyint(kReportUnitsPerInch * zoom))))
{
}

PngFolderOutput::~PngFolderOutput() = default;

bool PngFolderOutput::BeginDocument(const std::string&)
{
    Abort();
    std::error_code error;
    // The folder and any missing parents are created before drawing, so a failure shows up before
    // any page is drawn; an existing folder is not an error.
    std::filesystem::create_directories(folder_, error);
    if (error)
        throw Error(text(TextId::CannotCreateFile) + " \"" + platform::utf8ToGbk(folder_) +
                    "\": " + error.message());
    return true;
}

void PngFolderOutput::BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet)
{
    int width = 0;
    int height = 0;
    PaperOfPage(page, width, height);
    int dpi = dpi_;
    const platform::PageImageSize image = platform::pageImageSize(
        width / 254.0 * kReportUnitsPerInch, height / 254.0 * kReportUnitsPerInch,
        dpi_ / kReportUnitsPerInch, "page " + std::to_string(files_.size() + 1));
    if (!image.warning.empty()) {
        dpi = std::max(1, int(std::floor(image.scale * kReportUnitsPerInch)));
        warnings_.push_back(image.warning);
    }
    sheet = FullSheetMetrics(width, height, dpi);
    canvas_ = platform::QtCanvas::createOffscreen({sheet.SheetWidthDev, sheet.SheetHeightDev}, dpi);
}

platform::Canvas& PngFolderOutput::PageCanvas()
{
    if (!canvas_)
        throw Error("No page is open in \"" + folder_ + "\"");
    return *canvas_;
}

void PngFolderOutput::EndPage()
{
    if (!canvas_)
        return;
    char name[32];
    // The name comes from the count of files already saved, so the fourth page becomes
    // "page-004.png".
    std::snprintf(name, sizeof name, "page-%03d.png", int(files_.size()) + 1);
    files_.push_back(
        std::make_unique<platform::StagedFile>((std::filesystem::path(folder_) / name).string()));
    platform::savePng(*canvas_, *files_.back());
    files_.back()->finish();
    canvas_.reset();
}

void PngFolderOutput::Finish()
{
    canvas_.reset();
    finished_ = true;
}

void PngFolderOutput::Commit()
{
    // Files are committed in page order, and the list is cleared so that the next document starts
    // at "page-001.png".
    if (!finished_)
        throw Error("The images in \"" + folder_ + "\" are not complete");
    for (auto& file : files_)
        file->commit();
    files_.clear();
    finished_ = false;
}

void PngFolderOutput::Abort()
{
    canvas_.reset();
    files_.clear(); // removes the temporaries
    finished_ = false;
}

} // namespace nq
