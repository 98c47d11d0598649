#pragma once
// Page outputs into files: a PDF document and a folder of page images. Each is written
// under temporary names beside its target and put in place only in Commit, after the
// job finished it; an aborted or failed job leaves the old files as they were.

#include "engine/output/page_output.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class PdfFile;
class QtCanvas;
class StagedFile;
} // namespace platform

namespace nq {

// One PDF document, every page on a sheet of its own paper.
class PdfFileOutput : public PageOutput {
public:
    // The printer resolution the pages are drawn at: fonts and positions come out as
    // on a printer.
    static constexpr int kDpi = 1200;

    // `path` is in the file system's encoding.
    explicit PdfFileOutput(std::string path);
    ~PdfFileOutput() override;

    bool BeginDocument(const std::string& title) override;
    void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) override;
    platform::Canvas& PageCanvas() override;
    void EndPage() override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

private:
    std::string path_;
    std::unique_ptr<platform::StagedFile> file_;
    std::unique_ptr<platform::PdfFile> pdf_;
    platform::Canvas* canvas_ = nullptr;
    bool finished_ = false;
};

// One PNG image per page, "page-001.png" and on, in a folder (created when missing);
// `zoom` 1 draws one report unit as one pixel, as the preview at 100 %.
class PngFolderOutput : public PageOutput {
public:
    PngFolderOutput(std::string folder, double zoom);
    ~PngFolderOutput() override;

    bool BeginDocument(const std::string& title) override;
    void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) override;
    platform::Canvas& PageCanvas() override;
    void EndPage() override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

    int Dpi() const { return dpi_; }
    // A page too large for one image at the zoom is drawn smaller; each such page is
    // named here (UTF-8).
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    std::string folder_;
    int dpi_;
    std::unique_ptr<platform::QtCanvas> canvas_;
    std::vector<std::unique_ptr<platform::StagedFile>> files_;
    std::vector<std::string> warnings_;
    bool finished_ = false;
};

// The paper of a prepared page in tenths of a millimetre as the sheet lies; pages
// without a paper size (metafile pages of old files) take their sheet's.
void PaperOfPage(const TnqPreparedPage& page, int& width, int& height);

} // namespace nq
