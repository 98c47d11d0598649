// The preview's commands that let the report work on its pages: open, save, print,
// page setup, search, and adding, deleting and editing pages.

#include "engine/build/prepared_pages_sink.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/export/export_registry.h"
#include "engine/output/page_layout.h"
#include "engine/output/page_range.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/image_files.h"
#include "engine/output/qt/preview_form.h"
#include "engine/output/qt/print_dialog.h"
#include "engine/output/qt/progress_form.h"
#include "engine/output/qt/qt_print_target.h"
#include "engine/output/qt/search_form.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_printer.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolButton>
#include <QWidget>
#include <exception>
#include <filesystem>

namespace nq {
namespace {

// Shows the exception's text in a message box with the error caption and only an OK button.
void showError(const std::exception& e)
{
    platform::ui().messageBox(e.what(), text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
}

std::string preparedFileFilter()
{
    // The filter is a description and a pattern separated by "|", the same form that ExportFile
    // builds for each format.
    return text(TextId::PreparedFileFilter) + " (*.nqp)|*.nqp";
}

} // namespace

void TnqPreviewForm::LoadFile()
{
    if (!report_)
        return;
    platform::FileDialogRequest request;
    request.filter = preparedFileFilter();
    request.defaultExt = "nqp";
    const std::optional<std::string> file = platform::ui().openFileName(request);
    if (!file)
        return;
    // The marked hit, the page list, the view's pointer and the report's prepared pages are all
    // dropped before loading, so the view holds nothing that the load replaces. Whatever was read,
    // even after an error, is connected and shown afterwards.
    markedPage_ = -1;
    pages_.reset();
    state_.Pages = nullptr;
    report_->PreparedPages.reset();
    try {
        LoadPrepared(*report_, *file);
    } catch (const std::exception& e) {
        // The pages read before the damage are shown.
        showError(e);
    }
    ConnectReport(*report_);
    ResetView(true);
}

void TnqPreviewForm::SaveFile()
{
    if (!report_ || !hasPages())
        return;
    platform::FileDialogRequest request;
    request.filter = preparedFileFilter();
    request.defaultExt = "nqp";
    const std::optional<std::string> file = platform::ui().saveFileName(request);
    if (!file)
        return;
    // The extension is forced, so "out.txt" and "out" both become "out.nqp".
    const std::string name = std::filesystem::path(*file).replace_extension(".nqp").string();
    // The report is disconnected while it is saved and reconnected whether or not the save fails.
    DisconnectReport();
    try {
        SavePrepared(*report_, name);
    } catch (const std::exception& e) {
        showError(e);
    }
    ConnectReport(*report_);
}

void TnqPreviewForm::ExportFile()
{
    if (!report_ || !hasPages())
        return;
    registerObjectExportFormats();
    registerDrawnExportFormats();
    platform::FileDialogRequest request;
    // Each format adds "Name|patterns" to the filter; a format with extensions htm and html gives
    // "HTML|*.htm;*.html". The default extension is the first extension of the first format.
    for (const ExportFormatInfo& format : exportFormats()) {
        std::string patterns;
        for (const std::string& extension : format.Extensions)
            patterns += (patterns.empty() ? "*." : ";*.") + extension;
        request.filter += (request.filter.empty() ? "" : "|") + format.Name + "|" + patterns;
    }
    request.defaultExt = exportFormats().front().Extensions.front();
    const std::optional<std::string> file = platform::ui().saveFileName(request);
    if (!file)
        return;
    DisconnectReport();
    try {
        // The format is the one the name's extension asks for; the file is in place only
        // when complete.
        ReportExport job(platform::gbkToUtf8(*file), {});
        TnqProgressForm progress(this);
        if (job.Run(*report_, preparedPages(*report_), &progress))
            job.Commit();
    } catch (const std::exception& e) {
        showError(e);
    }
    ConnectReport(*report_);
    ResetView(false);
}

bool TnqPreviewForm::rebuild()
{
    // Rebuilding clears the marked hit and the page list before building, so the view never points
    // at pages from the old build. Errors are shown and reported as false, and the report is
    // reconnected either way.
    markedPage_ = -1;
    pages_.reset();
    state_.Pages = nullptr;
    TnqProgressForm progress(this);
    bool built = false;
    try {
        built = BuildPages(*report_, &progress);
    } catch (const std::exception& e) {
        showError(e);
    }
    ConnectReport(*report_);
    return built;
}

void TnqPreviewForm::PrintReport()
{
    if (!report_ || !hasPages() || !canPrint())
        return;
    TnqPrinter& printer = printerModel();
    const int oldPrinter = printer.PrinterIndex;
    // The print dialog starts from the report's default copies and collation and from the first
    // page's paper.
    TnqPrintForm dialog(report_->DefaultCopies, report_->DefaultCollate, this);
    const TnqPreparedPage& first = pages_->Item(0);
    dialog.SetReportPaper(first.PaperCode, first.PaperWidth, first.PaperHeight, first.PaperBin,
                          first.Orientation);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // If a different printer is chosen for a rebuildable report, the pages are rebuilt and the
    // view reset before printing. Printing is cancelled if ChangePrinter returns false.
    if (dialog.PrinterIndex() != oldPrinter && report_->Rebuildable) {
        if (!ChangePrinter(*report_, oldPrinter, dialog.PrinterIndex()))
            return;
        rebuild();
        ResetView(false);
    }

    TnqPrintRequest request;
    // For All, PageList stays empty; CurrentPage gives the page number as text, "3" for page 3;
    // Pages passes the dialog's list as typed.
    switch (dialog.RangeKind()) {
    case TnqPageRangeKind::All:
        break;
    case TnqPageRangeKind::CurrentPage:
        request.PageList = std::to_string(state_.CurrentPage);
        break;
    case TnqPageRangeKind::Pages:
        request.PageList = dialog.PageList();
        break;
    }
    request.Collate = dialog.Collate();
    request.Parity = dialog.Parity();
    // The dialog closes with "确认" only on a copy count it accepts.
    request.Copies = CopiesFromText(dialog.CopiesText()).value_or(1);

    DisconnectReport();
    try {
        TnqProgressForm progress(this);
        PrintOnCurrentPrinter(*report_, preparedPages(*report_), *platform::printers(), request,
                              &progress);
    } catch (const std::exception& e) {
        showError(e);
    }
    ConnectReport(*report_);
    ResetView(false);
}

void TnqPreviewForm::PageSetup()
{
    // Page setup runs only when its button is visible and the current printer is a Qt printer
    // device.
    if (!report_ || !hasPages() || !canPrint() ||
        !Button(TnqPreviewButtonId::PageSetup)->isVisibleTo(this))
        return;
    auto* device = dynamic_cast<platform::QtPrinterDevice*>(platform::printers()->current());
    if (!device)
        return;
    QPrinter& qprinter = device->qprinter();
    // Margins in hundredths of a millimetre: 18 report units make 5 mm.
    const TnqRect m = pages_->Item(0).Margins;
    // With 18 units, 18 * 500 / 18 = 500 hundredths, which is 5.0 mm; with 10 units, 5000 / 18
    // truncates to 277, which is 2.77 mm.
    const auto toMillimetres = [](int units) { return (units * 500 / 18) / 100.0; };
    qprinter.setPageMargins(QMarginsF(toMillimetres(m.Left), toMillimetres(m.Top),
                                      toMillimetres(m.Right), toMillimetres(m.Bottom)),
                            QPageLayout::Millimeter);
    QPageSetupDialog dialog(&qprinter, this);
    // Several pages on one sheet would stay with the printer for every later job without
    // the preview showing it: the paper and margins are all this dialog offers.
    if (auto* pagesPerSheet =
            dialog.findChild<QWidget*>(QStringLiteral("pagesPerSheetButtonGroup")))
        pagesPerSheet->hide();
    if (dialog.exec() != QDialog::Accepted)
        return;

    TnqPrinter& printer = printerModel();
    // The printer's settings are read back even for a report that is not rebuildable.
    printer.ReadPrinterSettings();
    const QMarginsF chosen = qprinter.pageLayout().margins(QPageLayout::Millimeter);
    const auto toUnits = [](double millimetres) {
        // This reverses the conversion above: 5.0 mm gives 500 * 18 / 500 = 18 units.
        return int(std::nearbyint(millimetres * 100)) * 18 / 500;
    };
    // A report read from a file has no template to build from: its pages stay.
    if (!report_->Rebuildable)
        return;
    // Dialog pages are skipped. Every other page takes the chosen margins and the printer's paper
    // code, bin and orientation, with width and height passed as 0, before the report is rebuilt.
    for (const auto& page : report_->Pages) {
        if (page->isDialog())
            continue;
        page->Margins = {toUnits(chosen.left()), toUnits(chosen.top()), toUnits(chosen.right()),
                         toUnits(chosen.bottom())};
        page->ChangePaper(printer.PaperCode, 0, 0, printer.PaperBin, printer.Orientation);
    }
    rebuild();
    ResetView(true);
}

void TnqPreviewForm::FindText()
{
    if (!hasPages())
        return;
    TnqPreviewSearchForm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StartSearch(dialog.FindText(), dialog.CaseSensitive(), dialog.FromCurrentPage());
}

void TnqPreviewForm::StartSearch(const std::string& text, bool caseSensitive, bool fromCurrentPage)
{
    // The search starts from the current page, passed so it can begin there when fromCurrentPage
    // is set.
    search_.Start(text, caseSensitive, fromCurrentPage, state_.CurrentPage);
    markHit();
}

void TnqPreviewForm::FindAgain()
{
    if (!search_.CanFindAgain())
        return;
    // Another search runs only if the current search can continue.
    search_.PrepareFindAgain(state_.CurrentPage);
    markHit();
}

void TnqPreviewForm::markHit()
{
    if (!hasPages())
        return;
    // Painting is blocked while FindNext walks the pages and is allowed again on both paths; after
    // an exception, the error is shown and the view stays where it was.
    paintingAllowed_ = false;
    bool found = false;
    try {
        found = search_.FindNext(*pages_);
    } catch (const std::exception& e) {
        paintingAllowed_ = true;
        showError(e);
        return;
    }
    paintingAllowed_ = true;
    const int oldX = state_.ScrollX();
    const int oldY = state_.ScrollY();
    if (found) {
        const TnqPreparedPage& page = pages_->Item(search_.SearchPage);
        markedPage_ = search_.SearchPage;
        // The hit is converted from page coordinates to sheet coordinates, and the view scrolls so
        // that the hit's top-left corner is shown.
        markedBox_ = SheetBoxOfPageBox(page, search_.FoundBounds);
        state_.ShowPagePoint(markedPage_, markedBox_.Left, markedBox_.Top);
    }
    // viewMoved gets the old scroll position whether or not a hit was found.
    viewMoved(oldX, oldY, true);
}

void TnqPreviewForm::EditPage()
{
    // Editing needs a report that allows changes to prepared pages and an editor hook. The hook
    // receives the zero-based index of the 1-based current page.
    if (!report_ || !hasPages() || !report_->ModifyPrepared || !preparedPageEditorHook())
        return;
    const int index = state_.CurrentPage - 1;
    DisconnectReport();
    try {
        preparedPageEditorHook()(*report_, index);
    } catch (const std::exception& e) {
        showError(e);
    }
    ConnectReport(*report_);
    ResetView(false);
}

void TnqPreviewForm::AddPage()
{
    if (!report_ || !hasPages() || !canEditPages())
        return;
    // The new page is inserted before the current page. When the report has template pages, the
    // first one is used.
    const int index = state_.CurrentPage - 1;
    if (report_->Pages.Count() > 0) {
        pages_->Insert(index, report_->Pages[0]);
    } else {
        // A report read from a file has no template page: the new page takes the
        // paper of the page it is put before.
        const TnqPreparedPage& current = pages_->Item(index);
        TnqPage source(current.PaperCode, current.PaperWidth, current.PaperHeight, current.PaperBin,
                       current.Orientation);
        source.Margins = current.Margins;
        source.MarginsUsed = current.MarginsUsed;
        pages_->Insert(index, source);
    }
    // Inserting shifts page indices, so the marked hit no longer matches its page and is cleared.
    markedPage_ = -1;
    ResetView(false);
}

void TnqPreviewForm::DeletePage()
{
    // The last remaining page cannot be deleted. For any other page, the user is asked Yes or No
    // before the current page is removed.
    if (!report_ || !canEditPages() || !pages_ || pages_->Count() <= 1)
        return;
    const platform::MessageResult answer =
        platform::ui().messageBox(text(TextId::DeletePageQuestion), text(TextId::Ok),
                                  platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer != platform::MessageResult::Yes)
        return;
    pages_->Delete(state_.CurrentPage - 1);
    markedPage_ = -1;
    ResetView(true);
}

} // namespace nq
