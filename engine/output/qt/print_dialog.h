#pragma once
// The print dialog (TnqPrintForm, "打印"): the printer, the pages, copies, collation and
// the odd/even filter. Choosing a printer selects it in the printer model at once; a
// dialog closed other than with "确认" goes back to the printer it opened with. "确认"
// closes it only when the page list and the copies are right: otherwise the user is
// told what is wrong and the focus goes to that box.

#include <QDialog>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class QIcon;

namespace nq {

// The small printer picture printer lists show beside each name.
QIcon printerIcon();

enum class TnqPageRangeKind { All, CurrentPage, Pages };

class TnqPrintForm : public QDialog {
public:
    TnqPrintForm(int defaultCopies, bool defaultCollate, QWidget* parent = nullptr);

    // The paper the report prints on (its first page's): "属性" shows the printer set
    // up with it, as the print job will use it.
    void SetReportPaper(int paperCode, int width, int height, int bin, int orientation);

    // The printer model's index of the chosen printer.
    int PrinterIndex() const;
    TnqPageRangeKind RangeKind() const;
    std::string PageList() const; // as typed
    std::string CopiesText() const;
    bool Collate() const;
    int Parity() const; // TnqPageParity

    // The controls, for tests that fill the dialog in.
    QComboBox* Printers() const { return printers_; }
    QLineEdit* PagesBox() const { return pages_; }
    QLineEdit* CopiesBox() const { return copies_; }
    QCheckBox* CollateBox() const { return collate_; }
    QComboBox* ParityList() const { return parity_; }
    QRadioButton* RangeButton(TnqPageRangeKind kind) const;
    QPushButton* PropertiesButton() const { return properties_; }

    void done(int result) override;

private:
    struct Paper {
        int code, width, height, bin, orientation;
    };

    void stepCopies(int delta);
    void showProperties();
    // False after telling the user what is wrong, with the focus in that box.
    bool entriesAreRight();
    void refuse(QLineEdit* box, const std::string& message);
    void showCollation();

    int openedWith_ = 0;
    std::optional<Paper> reportPaper_;
    QPushButton* properties_ = nullptr;
    QComboBox* printers_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* current_ = nullptr;
    QRadioButton* range_ = nullptr;
    QLineEdit* pages_ = nullptr;
    QLineEdit* copies_ = nullptr;
    QCheckBox* collate_ = nullptr;
    QLabel* collation_ = nullptr;
    QComboBox* parity_ = nullptr;
};

} // namespace nq
