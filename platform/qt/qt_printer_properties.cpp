/*
 * Builds the dialog behind a printer's properties. It shows the job's paper and orientation as
 * read-only labels. For duplex, colour mode and resolution it offers combo boxes, each built only
 * when the QPrinterInfo lists at least two values. Each combo keeps its value cast to int as item
 * data, and applyOptions casts it back onto the QPrinter. The constructor only reads the printer;
 * nothing on it changes until applyOptions is called. A list that was not built stays nullptr and
 * is skipped both when adding rows and when applying.
 */
#include "platform/qt/qt_printer_properties.h"

#include "engine/core/string_table.h"
#include "platform/qt/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {
namespace {

QString qtext(nq::TextId id)
{
    return toQString(nq::text(id));
}

QString millimetres(double value)
{
    // Rounds to one decimal, and QString::number drops trailing zeros: 209.97 becomes 2099.7, then
    // 2100, then "210"; 148.04 becomes 1480.4, then 1480, then "148".
    return QString::number(std::nearbyint(value * 10) / 10);
}

// "A4  210 × 297 毫米", as the sheet lies in the job's orientation.
QString paperText(const QPageLayout& layout)
{
    const QPageSize size = layout.pageSize();
    // Custom sizes show the translated custom-paper caption instead of size.name().
    const QString name =
        size.id() == QPageSize::Custom ? qtext(nq::TextId::CustomPaper) : size.name();
    // fullRect follows the layout's orientation, so a landscape A4 reads 297 × 210.
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    return name + QStringLiteral("  ") + millimetres(sheet.width()) + QStringLiteral(" × ") +
           millimetres(sheet.height()) + QLatin1Char(' ') + qtext(nq::TextId::Millimetres);
}

// A list of the choices the printer offers, the current one selected; none when it
// offers no choice.
template <typename Value>
QComboBox* choiceList(const QList<Value>& offered, Value current,
                      const std::function<QString(Value)>& caption)
{
    // With fewer than two offered values there is nothing to choose. The caller gets nullptr and
    // neither adds a row nor applies that option.
    if (offered.size() < 2)
        return nullptr;
    auto* list = new QComboBox;
    // The value travels as int item data and applyOptions casts it back, so Value must convert to
    // and from int.
    for (Value v : offered)
        list->addItem(caption(v), int(v));
    // findData gives -1 when the printer's current value is not among the offered ones. max turns
    // that into the first item, and applying the untouched list then sets that first value.
    list->setCurrentIndex(std::max(0, list->findData(int(current))));
    return list;
}

QString duplexCaption(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone:
        return qtext(nq::TextId::DuplexNone);
    case QPrinter::DuplexAuto:
        return qtext(nq::TextId::DuplexAuto);
    case QPrinter::DuplexLongSide:
        return qtext(nq::TextId::DuplexLongSide);
    case QPrinter::DuplexShortSide:
        return qtext(nq::TextId::DuplexShortSide);
    }
    // A mode outside the four handled cases is shown as its number.
    return QString::number(int(mode));
}

QString colorCaption(QPrinter::ColorMode mode)
{
    // Every mode other than Color is captioned as grayscale.
    return qtext(mode == QPrinter::Color ? nq::TextId::ColorColor : nq::TextId::ColorGrayScale);
}

QString resolutionCaption(int dpi)
{
    return QString::number(dpi) + QStringLiteral(" dpi");
}

} // namespace

PrinterPropertiesDialog::PrinterPropertiesDialog(QPrinter& printer, const QPrinterInfo& info,
                                                 QWidget* parent)
    : QDialog(parent), printer_(printer)
{
    setWindowTitle(qtext(nq::TextId::PrinterProperties));
    // Drops the title bar's help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* form = new QFormLayout;

    const QPageLayout layout = printer.pageLayout();
    paper_ = new QLabel(paperText(layout));
    orientation_ = new QLabel(qtext(layout.orientation() == QPageLayout::Landscape
                                        ? nq::TextId::OrientationLandscape
                                        : nq::TextId::OrientationPortrait));
    form->addRow(qtext(nq::TextId::PropertiesPaper), paper_);
    form->addRow(qtext(nq::TextId::PropertiesOrientation), orientation_);
    auto* note = new QLabel(qtext(nq::TextId::PropertiesPaperNote));
    // A disabled label is drawn greyed, so it reads as a note beside the paper rows.
    note->setEnabled(false);
    form->addRow(QString(), note);

    duplex_ = choiceList<QPrinter::DuplexMode>(info.supportedDuplexModes(), printer.duplex(),
                                               duplexCaption);
    color_ = choiceList<QPrinter::ColorMode>(info.supportedColorModes(), printer.colorMode(),
                                             colorCaption);
    resolution_ =
        choiceList<int>(info.supportedResolutions(), printer.resolution(), resolutionCaption);
    if (duplex_)
        form->addRow(qtext(nq::TextId::PropertiesDuplex), duplex_);
    if (color_)
        form->addRow(qtext(nq::TextId::PropertiesColor), color_);
    if (resolution_)
        form->addRow(qtext(nq::TextId::PropertiesResolution), resolution_);
    // When no option list was built, a label says so instead of leaving only the paper rows.
    if (!duplex_ && !color_ && !resolution_)
        form->addRow(QString(), new QLabel(qtext(nq::TextId::PropertiesNoOptions)));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(qtext(nq::TextId::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(qtext(nq::TextId::Cancel), QDialogButtonBox::RejectRole);
    // Makes Enter accept the dialog.
    ok->setDefault(true);
    // accept and reject only close the dialog; the options reach the printer only through
    // applyOptions.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The layout is installed on the dialog, which then owns every control and deletes them with
    // itself.
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
}

void PrinterPropertiesDialog::applyOptions()
{
    // Only lists that were built are applied, so options the printer does not offer keep their
    // current values.
    if (duplex_)
        printer_.setDuplex(QPrinter::DuplexMode(duplex_->currentData().toInt()));
    if (color_)
        printer_.setColorMode(QPrinter::ColorMode(color_->currentData().toInt()));
    if (resolution_)
        printer_.setResolution(resolution_->currentData().toInt());
}

} // namespace platform
