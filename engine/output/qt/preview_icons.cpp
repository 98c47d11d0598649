/*
 * Draws each preview toolbar button's picture at run time on a transparent 24-pixel square pixmap
 * and wraps it in a QIcon. previewIcon creates the pixmap and its painter, and draw picks the
 * picture by button id. Each picture is built from small helpers for a white page, a blue
 * arrowhead, a blue bar and a magnifying glass, plus a few direct strokes. Each helper sets its
 * own pen and brush, so a step drawn after one must set whatever it needs. Every icon gets a fresh
 * painter, so no state passes between icons.
 */
#include "engine/output/qt/preview_icons.h"

#include "engine/output/qt/preview_form.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace nq {
namespace {

// Edge length of every icon pixmap in pixels; the 1:1 text box in draw spans this full width.
constexpr int kSize = 24;

// A white page with a dark grey outline; r is in pixmap coordinates. Callers that draw after it
// must set their own pen and brush, since this replaces both.
void sheet(QPainter& p, const QRect& r)
{
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// A filled arrowhead 7 pixels wide and 12 tall, centred on y; x is always its left edge. With
// right, the tip is at x+7; otherwise the tip is at x and the base at x+7. For example,
// triangle(p, 8, 12, false) spans x 8 to 15 and y 6 to 18, with its tip at (8, 12).
void triangle(QPainter& p, int x, int y, bool right)
{
    QPolygon shape;
    if (right)
        shape << QPoint(x, y - 6) << QPoint(x + 7, y) << QPoint(x, y + 6);
    else
        shape << QPoint(x + 7, y - 6) << QPoint(x, y) << QPoint(x + 7, y + 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawPolygon(shape);
}

// A stop bar 2 pixels wide running from y 6 to 18, the same height as an arrowhead centred on y
// 12.
void bar(QPainter& p, int x)
{
    p.fillRect(x, 6, 2, 13, QColor(40, 90, 160));
}

// A lens of radius r centred on (cx, cy), with a handle running diagonally down and to the right.
// Antialiasing is switched off again at the end, so straight shapes drawn later in the same icon
// keep hard edges.
void magnifier(QPainter& p, int cx, int cy, int r)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPoint(cx, cy), r, r);
    p.drawLine(cx + r - 1, cy + r - 1, cx + r + 5, cy + r + 5);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// First and Last add a bar to the arrowheads used by Prior and Next. For First, the bar covers x 5
// to 6, just before the left-pointing tip at 8. For Last, it covers x 17 to 18, just after the
// right-pointing tip at 9 + 7 = 16.
void draw(QPainter& p, TnqPreviewButtonId id)
{
    using Id = TnqPreviewButtonId;
    switch (id) {
    case Id::Zoom:
        magnifier(p, 10, 10, 6);
        break;
    case Id::Zoom100:
        sheet(p, {5, 3, 13, 18});
        p.setPen(QColor(40, 90, 160));
        // The text box spans the full icon width, so "1:1" centres over the page, which runs from
        // x 5 to 18.
        p.drawText(QRect(0, 4, kSize, 16), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    case Id::OnePage:
        sheet(p, {6, 2, 12, 19});
        p.setPen(QColor(150, 150, 150));
        // Grey rules at y 6, 9, 12 and 15 across the page.
        for (int y = 6; y < 18; y += 3)
            p.drawLine(8, y, 15, y);
        break;
    case Id::PageWidth:
        sheet(p, {2, 5, 19, 15});
        p.setPen(QColor(40, 90, 160));
        // A double-headed horizontal arrow from x 4 to 19 across the wide page.
        p.drawLine(4, 10, 19, 10);
        p.drawLine(4, 10, 7, 7);
        p.drawLine(4, 10, 7, 13);
        p.drawLine(19, 10, 16, 7);
        p.drawLine(19, 10, 16, 13);
        break;
    case Id::First:
        bar(p, 5);
        triangle(p, 8, 12, false);
        break;
    case Id::Prior:
        triangle(p, 8, 12, false);
        break;
    case Id::Next:
        triangle(p, 9, 12, true);
        break;
    case Id::Last:
        triangle(p, 9, 12, true);
        bar(p, 17);
        break;
    case Id::Open: {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(2, 7, 18, 12);
        p.drawRect(2, 5, 7, 2);
        break;
    }
    case Id::Save:
        p.setPen(QColor(30, 50, 90));
        p.setBrush(QColor(70, 110, 170));
        p.drawRect(3, 3, 17, 17);
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 11, 7);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(7, 14, 9, 6);
        break;
    case Id::Export:
        sheet(p, {3, 2, 12, 16});
        p.setPen(QPen(QColor(40, 120, 60), 2));
        p.drawLine(10, 14, 20, 14);
        p.drawLine(16, 10, 20, 14);
        p.drawLine(16, 18, 20, 14);
        break;
    case Id::Print:
        // The painting order sets the overlap: a sheet at the top, the grey body over its lower
        // part, then a second sheet over the bottom of the body.
        sheet(p, {6, 2, 11, 7});
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(180, 180, 180));
        p.drawRect(2, 9, 19, 8);
        sheet(p, {6, 14, 11, 7});
        break;
    case Id::PageSetup:
        sheet(p, {5, 2, 13, 19});
        // A dashed rectangle inset two pixels from the page's left and top.
        p.setPen(QPen(QColor(40, 90, 160), 1, Qt::DashLine));
        p.drawRect(7, 4, 9, 15);
        break;
    case Id::Find:
        sheet(p, {3, 2, 12, 16});
        // The magnifier is drawn after the page, so the lens sits over the page's lower right
        // part.
        magnifier(p, 14, 13, 5);
        break;
    case Id::Help:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 160));
        p.drawEllipse(QRect(2, 2, 19, 19));
        p.setPen(Qt::white);
        // A bold 11-point font in the painter's current family, centred in the same 19-pixel
        // square as the disc.
        p.setFont(QFont(p.font().family(), 11, QFont::Bold));
        p.drawText(QRect(2, 2, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case Id::Close:
        // Antialiasing stays on here, but the painter ends with this icon, so the setting goes no
        // further.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(170, 40, 40), 3));
        p.drawLine(6, 6, 17, 17);
        p.drawLine(17, 6, 6, 17);
        break;
    }
}

} // namespace

QIcon previewIcon(TnqPreviewButtonId id)
{
    QPixmap pixmap(kSize, kSize);
    // A transparent fill first, so only the drawn shapes show on the toolbar.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, id);
    // Painting must end before the pixmap is handed to QIcon, while the painter is still attached
    // to it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace nq
