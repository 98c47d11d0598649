#pragma once
// The search dialog (TnqPreviewSearchForm, "查找文本"): the text, whether case matters and
// where the search begins. It starts empty every time.

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace nq {

class TnqPreviewSearchForm : public QDialog {
public:
    explicit TnqPreviewSearchForm(QWidget* parent = nullptr);

    std::string FindText() const;
    bool CaseSensitive() const;
    bool FromCurrentPage() const;

    QLineEdit* TextBox() const { return text_; }
    QCheckBox* CaseBox() const { return case_; }
    QRadioButton* FromCurrentButton() const { return fromCurrent_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* text_ = nullptr;
    QCheckBox* case_ = nullptr;
    QRadioButton* fromFirst_ = nullptr;
    QRadioButton* fromCurrent_ = nullptr;
};

} // namespace nq
