#include "platform/qt/qt_printer.h"

#include "engine/core/string_table.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer_properties.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <cstring>
#include <cups/cups.h>
#include <dlfcn.h>
#include <string>
#include <type_traits>

namespace platform {
namespace {

constexpr int kCustomPaper = 256;

// libcups is opened when a queue is first asked about instead of being linked: linked,
// it loads with every program, and its TLS and Kerberos libraries with it, though a PDF
// or a page image never prints through it. Qt's own CUPS support has loaded the same
// library by the time a job is sent, so its last error is the one Qt's calls left.
struct CupsCalls {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    std::string failure; // why libcups is not there; empty when it is
};

const CupsCalls& cups()
{
    static const CupsCalls calls = [] {
        CupsCalls c;
        void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            c.failure = why ? why : "libcups.so.2 cannot be loaded";
            return c;
        }
        const auto find = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            if (!call && c.failure.empty())
                c.failure = std::string("libcups.so.2 has no ") + name;
        };
        find(c.getNamedDest, "cupsGetNamedDest");
        find(c.getOption, "cupsGetOption");
        find(c.freeDests, "cupsFreeDests");
        find(c.lastError, "cupsLastError");
        find(c.lastErrorString, "cupsLastErrorString");
        return c;
    }();
    return calls;
}

// Paper sources as the platform numbers them, with the names users see.
struct SourceName {
    QPrinter::PaperSource source;
    int code;
    const char* name;
};
const SourceName kSources[] = {
    {QPrinter::OnlyOne, 1, "Upper"},
    {QPrinter::Lower, 2, "Lower"},
    {QPrinter::Middle, 3, "Middle"},
    {QPrinter::Manual, 4, "Manual"},
    {QPrinter::Envelope, 5, "Envelope"},
    {QPrinter::EnvelopeManual, 6, "Envelope manual"},
    {QPrinter::Auto, 7, "Auto"},
    {QPrinter::Tractor, 8, "Tractor"},
    {QPrinter::SmallFormat, 9, "Small format"},
    {QPrinter::LargeFormat, 10, "Large format"},
    {QPrinter::LargeCapacity, 11, "Large capacity"},
    {QPrinter::Cassette, 14, "Cassette"},
    {QPrinter::FormSource, 15, "Form source"},
};

int sourceCode(QPrinter::PaperSource source)
{
    for (const SourceName& s : kSources)
        if (s.source == source)
            return s.code;
    return -1;
}

int pixels(double points, int dpi)
{
    return int(std::lround(points * dpi / 72.0));
}

} // namespace

int paperCodeOfPageSize(int qtPageSizeId)
{
    return QPageSize::windowsId(QPageSize::PageSizeId(qtPageSizeId));
}

int pageSizeIdOfPaperCode(int paperCode)
{
    if (paperCode <= 0 || paperCode == kCustomPaper)
        return QPageSize::Custom;
    return QPageSize::id(paperCode);
}

QtPrinterDevice::QtPrinterDevice(const std::string& name)
    : name_(name), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setPrinterName(toQString(name));
}

QtPrinterDevice::~QtPrinterDevice() = default;

std::string QtPrinterDevice::name() const
{
    return name_;
}

std::string QtPrinterDevice::driverName() const
{
    return fromQString(QPrinterInfo::printerInfo(toQString(name_)).makeAndModel());
}

std::string QtPrinterDevice::portName() const
{
    return fromQString(QPrinterInfo::printerInfo(toQString(name_)).location());
}

std::vector<PaperSize> QtPrinterDevice::papers() const
{
    std::vector<PaperSize> list;
    for (const QPageSize& size : QPrinterInfo::printerInfo(toQString(name_)).supportedPageSizes()) {
        int code = size.windowsId();
        if (code > 0)
            list.push_back({code, fromQString(size.name())});
    }
    return list;
}

std::vector<PaperSource> QtPrinterDevice::sources() const
{
    // Qt lists no paper sources for CUPS printers; the tray is chosen by the printer's
    // own options, so only the default source is offered.
    return {};
}

PrinterSetup QtPrinterDevice::setup() const
{
    PrinterSetup s;
    QPageLayout layout = printer_->pageLayout();
    QPageSize size = layout.pageSize();
    s.paperCode = size.windowsId() > 0 ? size.windowsId() : kCustomPaper;
    QSizeF mm = size.size(QPageSize::Millimeter);
    s.paperWidth = int(std::lround(mm.width() * 10));
    s.paperLength = int(std::lround(mm.height() * 10));
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    s.paperSource = sourceCode(printer_->paperSource());
    s.copies = printer_->copyCount();
    return s;
}

void QtPrinterDevice::applySetup(const PrinterSetup& s)
{
    int id = pageSizeIdOfPaperCode(s.paperCode);
    QPageSize size = id == QPageSize::Custom
                         ? QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0),
                                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                         : QPageSize(QPageSize::PageSizeId(id));
    printer_->setPageSize(size);
    printer_->setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    for (const SourceName& src : kSources)
        if (src.code == s.paperSource)
            printer_->setPaperSource(src.source);
    printer_->setCopyCount(s.copies);
}

PrinterCaps QtPrinterDevice::caps() const
{
    PrinterCaps c;
    int dpi = printer_->resolution();
    c.dpiX = c.dpiY = dpi;
    QPageLayout layout = printer_->pageLayout();
    QRectF paper = layout.fullRectPoints();
    QMarginsF unprintable = layout.minimumMargins();
    c.physicalWidth = pixels(paper.width(), dpi);
    c.physicalHeight = pixels(paper.height(), dpi);
    c.physicalOffsetX = pixels(unprintable.left(), dpi);
    c.physicalOffsetY = pixels(unprintable.top(), dpi);
    c.printableWidth = c.physicalWidth - c.physicalOffsetX - pixels(unprintable.right(), dpi);
    c.printableHeight = c.physicalHeight - c.physicalOffsetY - pixels(unprintable.bottom(), dpi);
    return c;
}

bool QtPrinterDevice::showProperties()
{
    // The paper is the report's: the dialog shows it and offers only the printer's own
    // options, so nothing chosen here changes the pages' layout.
    PrinterPropertiesDialog dialog(*printer_, QPrinterInfo::printerInfo(toQString(name_)),
                                   QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.applyOptions();
    return true;
}

std::string QtPrinterDevice::refusal() const
{
    // Qt tells nothing of a queue that rejects jobs (cupsreject): its document would
    // vanish without a word. The print system's own record of the queue says it.
    // Without libcups the queue cannot be asked, and Qt cannot print to it either.
    const CupsCalls& calls = cups();
    if (!calls.failure.empty())
        return gbkToUtf8(name_) + ": " + calls.failure;
    cups_dest_t* dest = calls.getNamedDest(CUPS_HTTP_DEFAULT, gbkToUtf8(name_).c_str(), nullptr);
    if (!dest)
        return gbkToUtf8(name_) + ": " + calls.lastErrorString();
    std::string reason;
    const char* accepting =
        calls.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::strcmp(accepting, "false") == 0) {
        reason = name_;
        if (const char* why =
                calls.getOption("printer-state-message", dest->num_options, dest->options);
            why && *why)
            reason += std::string(" (") + why + ")";
    }
    calls.freeDests(1, dest);
    return reason;
}

std::string QtPrinterDevice::jobFailure() const
{
    if (printer_->printerState() == QPrinter::Error)
        return name_;
    // Qt hands the finished document to the print system with the last call it makes to
    // it, in this thread, and keeps its answer to itself.
    const CupsCalls& calls = cups();
    if (calls.failure.empty() && calls.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return name_ + ": " + calls.lastErrorString();
    return {};
}

QtPrinterSystem::QtPrinterSystem()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString& n : names)
        names_.push_back(fromQString(n));
    current_ = names.isEmpty() ? -1 : int(names.indexOf(QPrinterInfo::defaultPrinterName()));
    if (!names.isEmpty() && current_ < 0)
        current_ = 0;
    names_.push_back(nq::text(nq::TextId::PdfFilePrinter));
    if (current_ < 0)
        current_ = pdfIndex();
}

QtPrinterSystem::~QtPrinterSystem() = default;

void QtPrinterSystem::setCurrentIndex(int index)
{
    if (index < 0 || index >= int(names_.size()) || index == current_)
        return;
    current_ = index;
    device_.reset();
}

QtPdfPrinterDevice& QtPrinterSystem::pdfPrinter()
{
    if (!pdf_)
        pdf_ = std::make_unique<QtPdfPrinterDevice>(names_.back());
    return *pdf_;
}

PrinterDevice* QtPrinterSystem::current()
{
    if (current_ < 0)
        return nullptr;
    if (current_ == pdfIndex())
        return &pdfPrinter();
    if (!device_)
        device_ = std::make_unique<QtPrinterDevice>(names_[current_]);
    return device_.get();
}

} // namespace platform
