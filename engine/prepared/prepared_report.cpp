/*
 * Ties a report to its page store and to the prepared-report file. The store is created on first
 * use and shared through the report. Loading reads from an opened file. Saving writes through a
 * staged file that is committed only after every page was written.
 */
#include "engine/prepared/prepared_report.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

#include <cstdio>
#include <memory>

namespace nq {

TnqEMFPages& preparedPages(TnqReport& report)
{
    if (!report.PreparedPages)
        report.PreparedPages = std::make_shared<TnqEMFPages>(&report);
    return *report.PreparedPages;
}

void SelectStoredPrinter(TnqReport& report, const std::string& printerName)
{
    // The first listed name that matches is selected. The report keeps the name even when nothing
    // matches or the default printer stays.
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
    // The GBK name is converted to UTF-8 for fopen, and the unique_ptr closes the file on every
    // exit, including a throw from the load.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(platform::gbkToUtf8(fileName).c_str(), "rb"), &std::fclose);
    if (!file)
        throw Error(text(TextId::CannotOpenFile) + " \"" + fileName + "\"");
    preparedPages(report).LoadFromFile(file.get(), fileName);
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
    preparedPages(report).SaveTo([&](std::string_view bytes) { file.write(bytes); });
}

} // namespace nq
