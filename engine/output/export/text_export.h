#pragma once
// The text of the pages as rows: each row of printed lines (those sharing a baseline,
// as a PDF's text reads) becomes one record, its texts left to right separated by
// commas (CSV, quoted where needed) or tabs, in UTF-8 or GBK.

#include "engine/output/export/export_format.h"

#include <memory>
#include <string>

namespace platform {
class StagedFile;
}

namespace nq {

class TextExport : public ExportFormat {
public:
    enum class Separator { Comma, Tab };

    // `path` is in the file system's encoding.
    TextExport(std::string path, Separator separator, bool gbk);
    ~TextExport() override;

    void BeginDocument(const std::string& title) override;
    void WritePage(const ExportedPage& page) override;
    void Finish() override;
    void Commit() override;
    void Abort() override;

    // One record of a row's texts (GBK in, the file's encoding out), with its line end.
    std::string Record(const std::vector<const ExportedLine*>& row) const;

private:
    std::string path_;
    Separator separator_;
    bool gbk_;
    std::unique_ptr<platform::StagedFile> file_;
    bool finished_ = false;
};

} // namespace nq
