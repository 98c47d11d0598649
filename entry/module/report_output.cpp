#include "entry/module/report_output.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"
#include "platform/geometry.h"
#include "platform/qt/qt_page_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmo {
namespace {

bool endsWithNqp(std::string path)
{
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".nqp") == 0;
}

// Every page on a sheet of its own paper, drawn as the printer draws it.
void writePdf(nq::TnqEMFPages& pages, const std::string& path)
{
    platform::PdfFile pdf(path);
    for (int i = 0; i < pages.Count(); ++i) {
        nq::TnqPreparedPage& page = pages.Item(i);
        const double widthMm = page.PaperWidth / 10.0;
        const double heightMm = page.PaperHeight / 10.0;
        platform::Canvas& canvas = pdf.beginPage(widthMm, heightMm);
        const int w = int(std::nearbyint(widthMm / 25.4 * pdf.dpi()));
        const int h = int(std::nearbyint(heightMm / 25.4 * pdf.dpi()));
        pages.PrinterCanvas = &canvas;
        page.Visible = true;
        pages.Draw(i, canvas, {0, 0, w, h});
        page.Visible = false;
        pages.Draw(i, canvas, {0, 0, w, h}); // lets go of the page's live objects
        pages.PrinterCanvas = nullptr;
    }
    pdf.finish();
}

} // namespace

int buildPages(nq::TnqReport& report)
{
    if (!nq::BuildPages(report, nullptr))
        return 0;
    return nq::preparedPages(report).Count();
}

void showPreview(nq::TnqReport& report, QWidget* owner)
{
    (void)report;
    (void)owner;
}

void writePages(nq::TnqReport& report, const std::string& path)
{
    if (endsWithNqp(path))
        nq::SavePrepared(report, platform::utf8ToGbk(path));
    else
        writePdf(nq::preparedPages(report), path);
}

} // namespace velmo
