#pragma once
// The report as a spreadsheet (XLSX, written by libxlsxwriter): every text object in a
// cell of one grid for the whole report (report_grid.h), spanning merged cells where
// it spans columns or rows, pages one below the other with a page break between them
// (or one sheet per page); numbers and dates as values with the display format they
// were printed in, fonts, alignment, frames as cell borders and fills. Rows are
// written as they come (the library's constant-memory mode), so a long report costs
// no more memory than a page; a sheet per page is kept in memory until written (a
// streamed sheet would hold a file open and a row buffer of its own to the end).

#include "engine/output/export/export_format.h"

#include <memory>
#include <string>

namespace nq {

class XlsxExport : public ExportFormat {
public:
    // `path` is in the file system's encoding.
    XlsxExport(std::string path, bool sheetPerPage);
    ~XlsxExport() override;

    void BeginDocument(const std::string& title) override;
    bool WantsSurvey() const override { return true; }
    void SurveyPage(const ExportedPage& page) override;
    void WritePage(const ExportedPage& page) override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace nq
