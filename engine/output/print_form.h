#pragma once
// The print dialog (TnqPrintForm, "打印"): the printer, the pages, copies, collation and
// the odd/even filter. Choosing a printer selects it in the printer model at once; a
// dialog closed other than with "确认" goes back to the printer it opened with.

#include <QDialog>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nq {

enum class TnqPageRangeKind { All, CurrentPage, Pages };

class TnqPrintForm : public QDialog {
public:
    TnqPrintForm(int defaultCopies, bool defaultCollate, QWidget* parent = nullptr);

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

    void done(int result) override;

private:
    void stepCopies(int delta);
    void showCollation();

    int openedWith_ = 0;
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
