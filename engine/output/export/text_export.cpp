/*
 * Writes each page's text rows as delimited records to a staged file that only Commit makes final.
 * Calls run BeginDocument, WritePage for each page, Finish, then Commit. Abort, which
 * BeginDocument also calls, drops the staged file. Record converts one row, quoting or flattening
 * fields to suit the separator, and gives UTF-8 unless GBK output was chosen.
 */
#include "engine/output/export/text_export.h"

#include "engine/core/errors.h"
#include "engine/output/export/cell_value.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

namespace nq {

TextExport::TextExport(std::string path, Separator separator, bool gbk)
    : path_(std::move(path)), separator_(separator), gbk_(gbk)
{
}

TextExport::~TextExport() = default;

void TextExport::BeginDocument(const std::string&)
{
    // Any document still open is discarded before a new staged file is made.
    Abort();
    file_ = std::make_unique<platform::StagedFile>(path_);
}

std::string TextExport::Record(const std::vector<const ExportedLine*>& row) const
{
    std::string record;
    for (const ExportedLine* line : row) {
        if (line != row.front())
            record += separator_ == Separator::Comma ? ',' : '\t';
        std::string field = line->Text;
        // A text a spreadsheet would run as a formula is kept as text.
        if (looksLikeFormula(field))
            field.insert(0, 1, '\'');
        // Tab-separated fields are never quoted, so tabs and line breaks inside them become spaces
        // to keep one record per line.
        if (separator_ == Separator::Tab) {
            for (char& c : field)
                if (c == '\t' || c == '\r' || c == '\n')
                    c = ' ';
            record += field;
        } else if (field.find_first_of(",\"\r\n") != std::string::npos || field.starts_with(' ') ||
                   field.ends_with(' ')) {
            // A field with a comma, quote, line break or edge space is quoted and its quotes are
            // doubled, e.g. a "b" becomes "a ""b""".
            record += '"';
            for (char c : field) {
                if (c == '"')
                    record += '"';
                record += c;
            }
            record += '"';
        } else {
            record += field;
        }
    }
    // CSV records end with CR LF, tab-separated ones with LF.
    record += separator_ == Separator::Comma ? "\r\n" : "\n";
    // The record is built in GBK, so only a UTF-8 file converts the finished record.
    return gbk_ ? record : platform::gbkToUtf8(record);
}

void TextExport::WritePage(const ExportedPage& page)
{
    if (!file_)
        throw Error("No document is open in \"" + platform::utf8ToGbk(path_) + "\"");
    // The whole page is built first and written in one call.
    std::string text;
    for (const auto& row : page.TextRows())
        text += Record(row);
    file_->write(text);
}

void TextExport::Finish()
{
    if (!file_)
        throw Error("No document is open in \"" + platform::utf8ToGbk(path_) + "\"");
    // Finish only marks the document complete; Commit refuses until it has.
    finished_ = true;
}

void TextExport::Commit()
{
    if (!finished_ || !file_)
        throw Error("\"" + platform::utf8ToGbk(path_) + "\" is not complete");
    file_->commit();
    file_.reset();
    finished_ = false;
}

void TextExport::Abort()
{
    file_.reset(); // removes the temporary
    finished_ = false;
}

} // namespace nq
