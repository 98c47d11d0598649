// A template with Chinese text, frames, lines and a picture, drawn by
// "nqreport template render". The template is written by the test itself and kept in
// the build folder as render_sample.nqf for looking at by hand.

#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/line_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "platform/gbk_codec.h"
#include "tools/nqreport/render_command.h"
#include "tools/nqreport/template_command.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

using namespace nq;
using platform::utf8ToGbk;

namespace {

// Creates an object of the given type code on the page through the report and places it. The
// caller must pair the type code with the matching view class, as otMemo with TnqMemoView, because
// the static_cast does not check it.
template <typename View>
View& add(TnqReport& report, TnqPage& page, uint8_t type, int left, int top, int width, int height)
{
    TnqView* view = report.CreateObject(page, type);
    view->Left = left;
    view->Top = top;
    view->Width = width;
    view->Height = height;
    return static_cast<View&>(*view);
}

TnqMemoView& text(TnqReport& report, TnqPage& page, int left, int top, int width, int height,
                  const char* utf8, uint16_t frameTyp = 0)
{
    // The text is given in UTF-8 and stored as GBK lines. The frame type is stored exactly as it
    // is passed.
    auto& memo = add<TnqMemoView>(report, page, otMemo, left, top, width, height);
    memo.Memo = splitLines(utf8ToGbk(utf8));
    memo.FrameTyp = frameTyp;
    memo.Font.Name = utf8ToGbk("宋体");
    return memo;
}

std::string samplePicture()
{
    // A 160 x 100 bitmap with a red circle and a blue rectangle on a pale background. The first
    // test looks for red where the circle lands after scaling.
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(255, 248, 220));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(220, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(20, 15, 70, 70));
        p.setBrush(QColor(30, 90, 200));
        p.drawRect(QRect(95, 30, 50, 55));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as BMP into memory, which matches the GraphicKind::Bitmap the picture
    // is given below.
    image.save(&buffer, "BMP");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void buildSample(TnqReport& report)
{
    // No paper is set, so the page keeps the default sheet size that the first test compares
    // against.
    TnqPage& page = report.Pages.Add();
    page.Margins = {36, 36, 36, 36};

    // Page header from 40 to 150, master data from 170 to 200 and summary from 220 to 740. The
    // objects below fall into these bands by their tops.
    auto& header = add<TnqBandView>(report, page, otBand, 0, 40, 730, 110);
    header.setBandType(btPageHeader);
    auto& data = add<TnqBandView>(report, page, otBand, 0, 170, 730, 30);
    data.setBandType(btMasterData);
    auto& footer = add<TnqBandView>(report, page, otBand, 0, 220, 730, 520);
    footer.setBandType(btReportSummary);

    TnqMemoView& title = text(report, page, 200, 50, 330, 34, "卷烟调拨单");
    title.Font.Size = 18;
    title.Font.Style = fsBold;
    title.Alignment = nqtaCenter | nqtaMiddle;
    TnqMemoView& number = text(report, page, 560, 60, 150, 20, "单号：[DocNo]");
    number.Font.Name = utf8ToGbk("黑体");

    // Four header cells with a data cell under each, side by side from x = 50. The widths 250 +
    // 120 + 150 + 150 = 670 end the row at 720, where the vertical double line stands.
    const char* heads[] = {"品名", "规格", "数量（件）", "金额（元）"};
    const int widths[] = {250, 120, 150, 150};
    int x = 50;
    for (int i = 0; i < 4; ++i) {
        TnqMemoView& head = text(report, page, x, 120, widths[i], 26, heads[i], 15);
        head.Alignment = nqtaCenter | nqtaMiddle;
        head.FillColor = 0xE8E8E8;
        head.Font.Style = fsBold;
        TnqMemoView& cell = text(report, page, x, 172, widths[i], 26,
                                 i == 0 ? "[Body.\"GoodsName\"]" : "[Body.\"Qty\"]", 15);
        cell.Alignment = i == 0 ? nqtaLeft : nqtaRight;
        cell.FrameWidth = i == 0 ? 2.0f : 1.0f;
        x += widths[i];
    }

    TnqMemoView& note = text(report, page, 50, 240, 330, 90,
                             "说明：本调拨单一式三联，第一联存根，第二联交收货单位，"
                             "第三联交财务。Goods travel at the receiver's risk once signed.",
                             15);
    note.Alignment = nqtaJustify;
    note.FrameStyle = psDouble;
    note.FrameWidth = 2;
    note.FillColor = 0xF0FFFF;

    TnqMemoView& dotted = text(report, page, 400, 240, 150, 90, "点线框\n宽度 3", 15);
    dotted.FrameStyle = psDot;
    dotted.FrameWidth = 3;
    dotted.FrameColor = 0x0000C0;
    dotted.Alignment = nqtaCenter | nqtaMiddle;

    TnqMemoView& rotated = text(report, page, 570, 240, 40, 140, "竖排文字", 15);
    rotated.Alignment = nqtaVertical | nqtaCenter;
    rotated.Font.Size = 12;

    TnqMemoView& ruled = text(report, page, 50, 350, 330, 60, "收货人签字：\n日期：", 0);
    ruled.setFlag(flUnderlines, true);
    ruled.FrameColor = 0x808080;

    // An empty memo whose frame type adds nqftDiagonal to the 15 used by the other framed objects.
    TnqMemoView& diagonal = text(report, page, 620, 240, 90, 60, "", nqftDiagonal | 15);
    diagonal.FrameColor = 0x006000;

    auto& picture = add<TnqPictureView>(report, page, otPicture, 400, 350, 200, 160);
    picture.Picture = {GraphicKind::Bitmap, samplePicture()};
    picture.Flags = flPictStretched | flPictKeepAspect | flPictCenter;
    picture.FrameTyp = 15;

    // A second picture with no image, only a frame.
    add<TnqPictureView>(report, page, otPicture, 620, 350, 90, 60).FrameTyp = 15;

    auto& rule = add<TnqLineView>(report, page, otLine, 50, 530, 660, 1);
    rule.FrameWidth = 2;
    auto& bar = add<TnqLineView>(report, page, otLine, 720, 120, 1, 410);
    bar.FrameStyle = psDouble;
}

QImage renderedSample(double zoom, int page = 1)
{
    // Both files stay in the build folder after the test, so they can be opened by hand.
    const std::string nqf = std::string(NQ_BINARY_DIR) + "/render_sample.nqf";
    const std::string png = std::string(NQ_BINARY_DIR) + "/render_sample.png";
    {
        TnqReport report;
        buildSample(report);
        report.SaveToFile(nqf);
    }
    // Shared engine state is reset first, so the command draws from the saved file rather than
    // from what building the sample left behind.
    resetEngineState();
    const int status = nqreport::runTemplateCommand(
        {"render", nqf, "--page", std::to_string(page), "-o", png, "--zoom", std::to_string(zoom)});
    // A failing status is only recorded here; the caller still gets whatever image the PNG path
    // yields.
    EXPECT_EQ(status, 0);
    return QImage(QString::fromStdString(png));
}

// Counts pixels whose gray value is below 128. QRect's right and bottom are inclusive, so every
// pixel of the area is visited, e.g. 4 x 52 = 208 pixels for the frame check.
int darkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
        }
    }
    return n;
}

} // namespace

TEST(TemplateRender, DrawsThePageAsTheDesignerShowsIt)
{
    // At zoom 2 every template coordinate is doubled, which is why each point checked below is
    // written as 2 * (template value).
    const QImage image = renderedSample(2.0);
    ASSERT_FALSE(image.isNull());
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    // A fresh page gives the default sheet size, which the sample never changes.
    EXPECT_EQ(image.width(), 2 * page.PrnInfo.SheetWidth);
    EXPECT_EQ(image.height(), 2 * page.PrnInfo.SheetHeight);
    // The title's characters, the header cells' frames and the picture all left ink.
    EXPECT_GT(darkPixels(image, QRect(2 * 280, 2 * 52, 2 * 170, 2 * 30)), 200);
    // A strip 4 pixels wide around template x = 50, running down the first header cell where its
    // left frame line is drawn.
    EXPECT_GT(darkPixels(image, QRect(2 * 50 - 2, 2 * 120 - 2, 4, 2 * 26)), 40);
    // Keep aspect and centre: 200 x 125 in the middle of the 200 x 160 object.
    const QRgb red = image.pixel(2 * (400 + 78), 2 * (350 + 17 + 62));
    EXPECT_GT(qRed(red), 180);
    EXPECT_LT(qGreen(red), 100);
    // y = 352 lies inside the object but above the scaled image, which begins near 367, so plain
    // white page shows there.
    EXPECT_EQ(image.pixel(2 * 500, 2 * 352), qRgb(255, 255, 255)); // above the picture
}

TEST(TemplateRender, RefusesAMissingPageAndBadArguments)
{
    // A render naming no output, a zoom of 0 and an unknown subcommand all return status 2 instead
    // of throwing.
    EXPECT_EQ(nqreport::runTemplateCommand({"render", "only.nqf"}), 2);
    EXPECT_EQ(nqreport::runTemplateCommand({"render", "a.nqf", "-o", "b.png", "--zoom", "0"}), 2);
    EXPECT_EQ(nqreport::runTemplateCommand({"paint"}), 2);
    // The sample has a single page, so asking for page 3 makes the command throw.
    EXPECT_THROW(renderedSample(1.0, 3), std::exception);
}
