// Drawing a picture object: its graphic fitted into the object, or the designer's
// mark of an empty picture.

#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/picture_icons.h"
#include "engine/model/picture_view.h"
#include "platform/canvas.h"
#include "platform/image_size.h"
#include "platform/picture_check.h"

#include <cmath>

namespace nq {
namespace {

int32_t rounded(double v)
{
    return int32_t(std::nearbyint(v));
}

platform::Rect toRect(const TnqRect& r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

// What stands in for a graphic this platform cannot draw: its frame, crossed.
void drawPlaceholder(platform::Canvas& canvas, const platform::Rect& target)
{
    if (target.isEmpty())
        return;
    canvas.setPen({platform::rgb(0x80, 0x80, 0x80), 1, platform::PenStyle::Solid});
    canvas.setBrush(platform::clNone);
    canvas.rectangle(target);
    canvas.line({target.left, target.top}, {target.right - 1, target.bottom - 1});
    canvas.line({target.left, target.bottom - 1}, {target.right - 1, target.top});
}

} // namespace

platform::Rect TnqPictureView::pictureTarget(const std::optional<platform::Size>& pictureSize) const
{
    platform::Rect target = toRect(DrawRect);
    if (!pictureSize)
        return target;
    const double pw = pictureSize->cx;
    const double ph = pictureSize->cy;
    if (hasFlag(flPictStretched)) {
        if (hasFlag(flPictKeepAspect)) {
            const double kx = Width / pw;
            const double ky = Height / ph;
            if (kx >= ky)
                target.right = target.left + rounded(pw * ky);
            else
                target.bottom = target.top + rounded(ph * kx);
            if (hasFlag(flPictCenter))
                target = target.translated((DrawRect.width() - target.width()) / 2,
                                           (DrawRect.height() - target.height()) / 2);
        }
        return target;
    }
    const int width = rounded(pw * DrawScaleX);
    const int height = rounded(ph * DrawScaleY);
    if (hasFlag(flPictCenter))
        target =
            target.translated((DrawRect.width() - width) / 2, (DrawRect.height() - height) / 2);
    target.right = target.left + width;
    target.bottom = target.top + height;
    return target;
}

void TnqPictureView::Draw(platform::Canvas& canvas)
{
    Canvas = &canvas;
    ApplyBandAlign();
    ScaleForDrawing();
    DrawBackground();
    if (!Picture.empty() && !Picture.Data.empty()) {
        const std::optional<platform::Size> size = platform::encodedImageSize(Picture.Data);
        const platform::Rect target = pictureTarget(size);
        // Damaged or hostile data never reaches a decoder: a converter may loop on it
        // or allocate what it claims.
        if (const std::optional<std::string> refusal = platform::pictureRefusal(Picture.Data)) {
            drawPlaceholder(canvas, target);
            reportDrawingError("Picture " + Name + " is not drawn: " + *refusal);
        } else if (!size || !canvas.drawBitmap(target, Picture.Data)) {
            drawPlaceholder(canvas, target);
        }
    } else if (!engineState().printing()) {
        platform::Font font;
        font.name = "Arial";
        font.height = -rounded(8 * 96.0 / 72.0);
        canvas.setFont(font);
        canvas.setBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.textOut(Left + 20, Top + 3, text(TextId::EmptyPictureCaption), toRect(DrawRect));
        const std::string& icon = emptyPictureIcon();
        if (const auto iconSize = platform::encodedImageSize(icon))
            canvas.drawBitmap({Left + 1, Top + 2, Left + 1 + iconSize->cx, Top + 2 + iconSize->cy},
                              icon);
    }
    DrawFrame();
    RestoreGeometry();
}

void TnqPictureView::LoadFromBlob(const std::optional<std::string>& fieldContent)
{
    // The kinds follow the stored numbering: btICO reads a metafile and btWMF an icon.
    // JPEG data is kept as a bitmap; drawing tells the formats apart by their bytes.
    GraphicKind kind = GraphicKind::Bitmap;
    if (BlobType == btICO)
        kind = GraphicKind::Metafile;
    else if (BlobType == btWMF)
        kind = GraphicKind::Icon;
    if (!fieldContent || fieldContent->empty()) {
        Picture.clear();
        return;
    }
    Picture.Kind = kind;
    Picture.Data = *fieldContent;
}

} // namespace nq
