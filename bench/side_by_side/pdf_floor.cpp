// The floor of the side-by-side measurement: the report's strings at the report's places,
// written through QPdfWriter and nothing else. Same CSV, same bands stacked down the page,
// a new page when a band would reach the page footer, two passes for the page count.
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return qWarning("usage: bench_pdf_floor ROWS.csv OUT.pdf"), 2;
    QFile csv(QString::fromLocal8Bit(argv[1]));
    if (!csv.open(QIODevice::ReadOnly))
        return qWarning("cannot read %s", argv[1]), 1;
    QList<QStringList> rows;
    csv.readLine(); // GRP,CODE,NAME,AMOUNT
    while (!csv.atEnd())
        rows.append(QString::fromUtf8(csv.readLine()).trimmed().split(u','));

    // Report units (93/1.015 an inch) to pixels at 300 dpi. The report's 宋体 is WenQuanYi
    // Micro Hei, 10 pt is 43 px and 9 pt 39 px; a text starts 9 px right of its object and
    // its baseline lies below the object's top by what the report's own output shows (to
    // a pixel: the report places each baseline by the ink of its text).
    const auto px = [](double units) { return int(std::nearbyint(units * 300 * 1.015 / 93)); };
    struct Face {
        QFont font;
        int baseline;
    };
    const auto face = [](int pixels, bool bold, int baseline) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(pixels), f.setBold(bold), f.setKerning(false);
        f.setStyleStrategy(QFont::PreferNoShaping);
        return Face{f, baseline};
    };
    const Face plain = face(43, false, 40), bold = face(43, true, 42), small = face(39, false, 37);
    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;

    // Lays the bands out; draws only when a painter is open. Answers the page count.
    int totalPages = 0;
    const auto run = [&]() {
        int page = 1, y = 36;
        const auto text = [&](const Face& f, int left, int top, const QString& s) {
            if (painter.isActive())
                painter.setFont(f.font), painter.drawText(px(left) + 9, px(top) + f.baseline, s);
        };
        const auto footer = [&]() {
            text(small, 36, 1013, QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(totalPages));
        };
        const auto band = [&](int height) {
            if (y + height > 1011) {
                footer(), ++page, y = 36;
                if (painter.isActive())
                    pdf.newPage();
            }
            y += height;
            return y - height;
        };
        double sum = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList& r = rows[i];
            if (i == 0 || r[0] != rows[i - 1][0])
                text(bold, 36, band(24) + 2, QStringLiteral("第 %1 组").arg(r[0])), sum = 0;
            const int top = band(20);
            text(plain, 36, top, r[1]), text(plain, 156, top, r[2]), text(plain, 456, top, r[3]);
            sum += r[3].toDouble();
            if (i + 1 == rows.size() || r[0] != rows[i + 1][0])
                text(bold, 456, band(24) + 2, QStringLiteral("小计 %1").arg(sum));
        }
        footer();
        return page;
    };
    totalPages = run();
    painter.begin(&pdf);
    run();
    return painter.end() ? 0 : 1;
}
