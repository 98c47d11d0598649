#pragma once
// A printer's properties as the print dialog's "属性" shows them: the paper and
// orientation the job will use, which the report decides and the dialog only shows,
// and the options of the printer itself that leave the pages' layout alone (two-sided
// printing, colour, resolution), as the printer offers them. Nothing here places
// several pages on a sheet or changes the paper.

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QPrinterInfo;

namespace platform {

class PrinterPropertiesDialog : public QDialog {
public:
    // `info` lists what the printer offers; a null info (the PDF file printer) offers
    // no options.
    PrinterPropertiesDialog(QPrinter& printer, const QPrinterInfo& info, QWidget* parent = nullptr);

    // Sets the chosen options on the printer; done on "确认".
    void applyOptions();

    // The controls, for tests. A list the printer does not offer is nullptr.
    QLabel* paperLabel() const { return paper_; }
    QLabel* orientationLabel() const { return orientation_; }
    QComboBox* duplexList() const { return duplex_; }
    QComboBox* colorList() const { return color_; }
    QComboBox* resolutionList() const { return resolution_; }

private:
    QPrinter& printer_;
    QLabel* paper_ = nullptr;
    QLabel* orientation_ = nullptr;
    QComboBox* duplex_ = nullptr;
    QComboBox* color_ = nullptr;
    QComboBox* resolution_ = nullptr;
};

} // namespace platform
