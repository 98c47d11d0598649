#pragma once
// The report as one self-contained web page (UTF-8): either its pages laid out as
// printed, each object placed where it prints with its font, frame and fill, or one
// flowing table of the report's grid (report_grid.h) that a browser or a spreadsheet
// reads as rows and columns. Fonts are given as CSS families with metric-compatible
// and generic fallbacks.

#include "engine/output/export/export_format.h"
#include "engine/output/export/report_grid.h"

#include <memory>
#include <string>

namespace platform {
class StagedFile;
}

namespace nq {

class HtmlExport : public ExportFormat {
public:
    // `path` is in the file system's encoding.
    HtmlExport(std::string path, bool table);
    ~HtmlExport() override;

    void BeginDocument(const std::string& title) override;
    bool WantsSurvey() const override { return table_; }
    void SurveyPage(const ExportedPage& page) override;
    void WritePage(const ExportedPage& page) override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

private:
    std::string pageMarkup(const ExportedPage& page) const;
    std::string tableMarkup(const ExportedPage& page) const;

    std::string path_;
    bool table_;
    std::unique_ptr<platform::StagedFile> file_;
    ReportGrid grid_;
    bool settled_ = false;
    bool finished_ = false;
};

// The CSS font-family list for a font name (GBK).
std::string cssFontFamily(const std::string& fontName);
// An SVG document (UTF-8) whose font-family attributes name the same families with the
// fallbacks of cssFontFamily: a template's Windows fonts are on few other systems.
std::string svgWithFontFallbacks(const std::string& svg);
// Text (GBK) as HTML text in UTF-8, with &, <, > and quotes escaped.
std::string htmlText(const std::string& gbk);

} // namespace nq
