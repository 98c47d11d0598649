/*
 * The PDF-file printer is a QtPrinterDevice with an empty queue name, switched to PDF output on
 * A4. Its port is the output file named for the next job.
 */
#include "platform/qt/qt_pdf_printer.h"

#include "platform/qt/qt_text.h"

#include <QPageSize>
#include <QPrinter>

namespace platform {

QtPdfPrinterDevice::QtPdfPrinterDevice(std::string displayName)
    : QtPrinterDevice(std::string()), displayName_(std::move(displayName))
{
    qprinter().setOutputFormat(QPrinter::PdfFormat);
    qprinter().setPageSize(QPageSize(QPageSize::A4));
}

std::vector<PaperSize> QtPdfPrinterDevice::papers() const
{
    std::vector<PaperSize> list;
    // Every Qt page size id is tried, and only sizes whose platform paper code lies from 1 to 255
    // are listed.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        const int code = size.windowsId();
        if (code > 0 && code < 256)
            list.push_back({code, fromQString(size.name())});
    }
    return list;
}

void QtPdfPrinterDevice::setOutputFile(const std::string& path)
{
    outputFile_ = path;
    qprinter().setOutputFileName(toQString(path));
}

} // namespace platform
