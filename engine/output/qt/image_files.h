#pragma once
// Page images as export files, drawn through the print job like the PDF: PNG at a
// chosen resolution or SVG, one file per page. A report of one page is written to the
// name given; with more pages "name-001.png", "name-002.png" and on beside it. The
// files go into place together in Commit.

#include "engine/output/export/export_registry.h"
#include "engine/output/page_output.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class QtCanvas;
class StagedFile;
class SvgPage;
} // namespace platform

namespace nq {

class PageImageFiles : public PageOutput, public ExportWarnings {
public:
    enum class Kind { Png, Svg };

    // `path` is in the file system's encoding.
    PageImageFiles(std::string path, Kind kind, int dpi);
    ~PageImageFiles() override;

    bool BeginDocument(const std::string& title) override;
    void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) override;
    platform::Canvas& PageCanvas() override;
    void EndPage() override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

    // The file of page `number` (1-based) when the report has more than one page.
    std::string NumberedPath(int number) const;
    // Pages drawn smaller than asked to stay within an image's size (UTF-8).
    const std::vector<std::string>& Warnings() const override { return warnings_; }

private:
    std::string path_;
    Kind kind_;
    int dpi_;
    std::string title_;
    std::unique_ptr<platform::QtCanvas> canvas_;
    std::unique_ptr<platform::SvgPage> svg_;
    // The first page's file, written under the name given until a second page shows
    // that the pages are numbered.
    std::unique_ptr<platform::StagedFile> first_;
    int pages_ = 0;
    std::vector<std::unique_ptr<platform::StagedFile>> files_;
    std::vector<std::string> warnings_;
    bool finished_ = false;
};

// Registers PDF, PNG and SVG with the export formats (engine/output/export).
void registerDrawnExportFormats();

} // namespace nq
