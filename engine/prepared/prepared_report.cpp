#include "engine/prepared/prepared_report.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

#include <fstream>
#include <iterator>

namespace nq {

TnqEMFPages& preparedPages(TnqReport& report)
{
    if (!report.PreparedPages)
        report.PreparedPages = std::make_shared<TnqEMFPages>(&report);
    return *report.PreparedPages;
}

void SelectStoredPrinter(TnqReport& report, const std::string& printerName)
{
    if (!report.UseDefaultPrinter) {
        TnqPrinter& printer = printerModel();
        for (size_t i = 0; i < printer.PrinterNames.size(); ++i) {
            if (printer.PrinterNames[i] == printerName) {
                printer.SelectPrinter(int(i));
                break;
            }
        }
    }
    report.PrinterName = printerName;
}

void LoadPrepared(TnqReport& report, const std::string& fileName)
{
    std::ifstream file(platform::gbkToUtf8(fileName), std::ios::binary);
    if (!file)
        throw Error(text(TextId::CannotOpenFile) + " \"" + fileName + "\"");
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (file.bad())
        throw Error(text(TextId::CannotReadFile) + " \"" + fileName + "\"");
    file.close();
    ByteReader stream(bytes);
    preparedPages(report).LoadFromStream(stream);
    report.Rebuildable = false;
}

void SavePrepared(TnqReport& report, const std::string& fileName)
{
    platform::StagedFile file(platform::gbkToUtf8(fileName));
    WritePrepared(report, file);
    file.commit();
}

void WritePrepared(TnqReport& report, platform::StagedFile& file)
{
    ByteWriter stream;
    preparedPages(report).SaveToStream(stream);
    file.write(stream.data());
}

} // namespace nq
