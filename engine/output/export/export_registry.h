#pragma once
// The export formats by name and file extension, and the export of a report's prepared
// pages into a file of the format its name asks for.
//
// Formats written from the objects of the pages (ExportFormat: spreadsheet, web page,
// text) are registered here in registerObjectExportFormats; formats drawn through the
// print job (PageOutput: PDF, page images) by the Qt output library
// (registerDrawnExportFormats in engine/output/qt/image_files.h). An application
// registers both once at start; tests/output/export/export_contract_test.cpp runs the
// contract of every registered format.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nq {

class ExportFormat;
class PageOutput;
class TnqBuildProgress;
class TnqEMFPages;
class TnqReport;

struct ExportOptions {
    // Page images: dots per inch.
    int Dpi = 96;
    // Text: GBK instead of UTF-8.
    bool Gbk = false;
    // Spreadsheet: one sheet per page instead of one grid for the whole report.
    bool SheetPerPage = false;
    // Web page: the objects as one flowing table instead of pages laid out as printed.
    bool HtmlTable = false;
};

// What a written export could not do as asked (a page image drawn smaller than the
// resolution asked, to stay within an image's size): a format or an output that has
// such things to say implements this beside its own interface.
class ExportWarnings {
public:
    virtual ~ExportWarnings() = default;
    // One message each, UTF-8.
    virtual const std::vector<std::string>& Warnings() const = 0;
};

struct ExportFormatInfo {
    std::string Name;                    // "XLSX"
    std::vector<std::string> Extensions; // lower case, without the dot; the first is usual
    // Exactly one of the two makers is set. `path` is in the file system's encoding.
    std::function<std::unique_ptr<ExportFormat>(const std::string& path, const ExportOptions&)>
        MakeFormat;
    std::function<std::unique_ptr<PageOutput>(const std::string& path, const ExportOptions&)>
        MakeOutput;
};

// Adds a format, or replaces the one of the same name.
void registerExportFormat(ExportFormatInfo format);
const std::deque<ExportFormatInfo>& exportFormats();
// The format whose extension ends `path` (in any case), or nullptr.
const ExportFormatInfo* exportFormatForPath(const std::string& path);
// XLSX, HTML, CSV and plain text.
void registerObjectExportFormats();

// Writes the objects of every page into `format` one page at a time, the page's objects
// handed over through the export hook (ExportPage); progress goes to the report's
// OnProgress, else to `progress` (may be nullptr). False when the user stopped it; the
// format is aborted then and on an error. The finished file is not yet in place.
bool ExportPages(TnqReport& report, TnqEMFPages& pages, ExportFormat& format,
                 TnqBuildProgress* progress = nullptr);

// One file export of a report's prepared pages, in the format its extension names.
class ReportExport {
public:
    // Throws nq::Error when no registered format has the file's extension.
    ReportExport(std::string path, const ExportOptions& options);
    ~ReportExport();

    const ExportFormatInfo& Format() const { return *info_; }
    // Writes every page; false when stopped. Throws nq::Error, leaving no file.
    bool Run(TnqReport& report, TnqEMFPages& pages, TnqBuildProgress* progress = nullptr);
    // What the written file could not give as asked (ExportWarnings), UTF-8.
    std::vector<std::string> Warnings() const;
    // Puts the written file in place.
    void Commit();
    void Abort();

private:
    std::string path_;
    ExportOptions options_;
    const ExportFormatInfo* info_ = nullptr;
    std::unique_ptr<ExportFormat> format_;
    std::unique_ptr<PageOutput> output_;
};

} // namespace nq
