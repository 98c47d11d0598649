// Text objects drawn through the real Qt canvas with the shipped fonts: every glyph of
// every line stays whole and inside its object, for all sizes, alignments and turns.

#include "engine/model/memo_view.h"
#include "model_fixture.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "tests/platform/gui_application.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

using namespace nq;
using platform::gbkToUtf8;
using platform::utf8ToGbk;

namespace {

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// The smallest rectangle holding every pixel the colour test picks.
template <typename Test> platform::Rect inkBounds(const QImage& image, Test ink)
{
    platform::Rect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (ink(row[x]))
                box = box.united({x, y, x + 1, y + 1});
        }
    }
    return box;
}

// How much ink an image holds: whole lines moved by whole pixels keep it.
int64_t inkMass(const QImage& image)
{
    int64_t mass = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            mass += 255 - qGray(row[x]);
    }
    return mass;
}

class MemoRendering : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ensureGuiApplication();
        measuring_ = platform::QtCanvas::createMeasuring();
        previous_ = platform::installMeasuringCanvas(measuring_.get());
        engineState().DocumentMode = DocumentModeKind::Printing;
    }
    void TearDown() override
    {
        platform::installMeasuringCanvas(previous_);
        ModelTest::TearDown();
    }

    // Draws the object at (20, 20) on a white image with room around it.
    static QImage render(TnqMemoView& memo)
    {
        memo.Left = 20;
        memo.Top = 20;
        auto canvas = platform::QtCanvas::createOffscreen({memo.Width + 60, memo.Height + 60});
        memo.Draw(*canvas);
        return *canvas->image();
    }

private:
    std::unique_ptr<platform::QtCanvas> measuring_;
    platform::Canvas* previous_ = nullptr;
};

struct Face {
    const char* family; // UTF-8
    int16_t style;
};

} // namespace

TEST_F(MemoRendering, GlyphsStayWholeInsideObjectsAsHighAsTheLayoutAsks)
{
    const Face faces[] = {{"宋体", 0}, {"黑体", fsBold}, {"Arial", 0}};
    // One line each of Chinese, Latin descenders and digits with brackets; two lines;
    // Chinese with Latin descenders on one line, taller than its em box.
    const StringList texts[] = {{utf8ToGbk("卷烟调拨单")},
                                {"gjpqy Agy"},
                                {"(12.5) [Qty]"},
                                {utf8ToGbk("卷烟调拨单"), "gjpqy Agy"},
                                {utf8ToGbk("中华(硬) gjpqy")}};
    const uint32_t horizontal[] = {nqtaLeft, nqtaRight, nqtaCenter, nqtaJustify};
    const uint32_t vertical[] = {nqtaTop, nqtaMiddle, nqtaDown};
    for (const Face& face : faces) {
        for (int points : {6, 8, 10, 12, 14, 20, 28, 36}) {
            for (const StringList& text : texts) {
                for (bool turned : {false, true}) {
                    for (uint32_t h : horizontal) {
                        for (uint32_t v : vertical) {
                            const uint32_t alignment = h | v | (turned ? nqtaVertical : 0);
                            auto make = [&](int room) {
                                auto memo = std::make_unique<TnqMemoView>();
                                memo->Memo = text;
                                memo->Font.Name = utf8ToGbk(face.family);
                                memo->Font.Size = points;
                                memo->Font.Style = face.style;
                                memo->Alignment = alignment;
                                memo->setFlag(flWordWrap, false);
                                memo->Width = memo->Height = 320;
                                const int32_t needed = memo->NeededHeight();
                                memo->DrawPart = 0;
                                (turned ? memo->Width : memo->Height) = needed + room;
                                return memo;
                            };
                            auto memo = make(0);
                            const QImage image = render(*memo);
                            const platform::Rect ink = inkBounds(image, isInk);
                            const std::string what = std::string(face.family) + " " +
                                                     std::to_string(points) + "pt, alignment " +
                                                     std::to_string(alignment) + ", " +
                                                     gbkToUtf8(text.front());
                            ASSERT_FALSE(ink.isEmpty()) << what;
                            const platform::Rect object{20, 20, 20 + memo->Width,
                                                        20 + memo->Height};
                            EXPECT_EQ(ink.intersected(object), ink) << what;
                            // Nothing cut where the glyphs fit the object at all: a
                            // roomier object moves the lines, but they leave as much ink
                            // (to a shade: turned bold glyphs are shaded by position).
                            auto roomy = make(24);
                            const QImage free = render(*roomy);
                            const platform::Rect freeInk = inkBounds(free, isInk);
                            const int across = turned ? freeInk.width() : freeInk.height();
                            if (across <= (turned ? memo->Width : memo->Height) - 2) {
                                const double mass = double(inkMass(free));
                                EXPECT_NEAR(double(inkMass(image)), mass, mass * 0.002) << what;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(MemoRendering, UnderlinesKeepClearOfTheGlyphs)
{
    // Two lines ruled three deep, in the spacing of 2. (Latin descenders in the Chinese
    // font reach more than one em and may touch a rule this close.)
    const std::pair<const char*, const char*> cases[] = {{"宋体", "卷烟调拨单"},
                                                         {"Arial", "gjpqy Agy"}};
    for (const auto& [family, text] : cases) {
        for (int points : {9, 10, 12, 20}) {
            TnqMemoView memo;
            memo.Memo = {utf8ToGbk(text), utf8ToGbk(text)};
            memo.Font.Name = utf8ToGbk(family);
            memo.Font.Size = points;
            memo.setFlag(flUnderlines, true);
            memo.FrameColor = 0x0000FF; // red rules, black text
            memo.Width = 320;
            memo.Height = memo.NeededHeight() * 3 / 2;
            memo.DrawPart = 0;
            const QImage image = render(memo);
            const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 100; };
            const auto black = [](QRgb p) { return qGray(p) < 200 && qRed(p) < 100; };
            ASSERT_FALSE(inkBounds(image, red).isEmpty());
            ASSERT_FALSE(inkBounds(image, black).isEmpty());
            // No text pixel on a rule's row or right above it, on the line it rules.
            for (int y = 1; y < image.height(); ++y) {
                bool rule = false;
                for (int x = 0; x < image.width() && !rule; ++x)
                    rule = red(image.pixel(x, y));
                if (!rule)
                    continue;
                for (int x = 0; x < image.width(); ++x) {
                    EXPECT_FALSE(black(image.pixel(x, y)) || black(image.pixel(x, y - 1)))
                        << family << " " << text << " " << points << "pt, rule at " << y << ", x "
                        << x;
                }
            }
        }
    }
}
