#pragma once
// The designer's three option windows: the page options of the current page
// ("页面设置"), the report options ("报表设置") and the designer's own options ("选项").
// What they show and how "确认" applies it is option_values.h; these only wire it to the
// screen. The controls carry object names (e.g. "Width", "Columns", "Printers") so that
// tests can fill them.

#include "designer/option_values.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace nq {

class TnqPage;
class TnqReport;

class TnqPgoptForm : public QDialog {
public:
    TnqPgoptForm(TnqPage& page, DesignerOptions& options, QWidget* parent = nullptr);

    // The entries as the controls hold them now.
    PageOptionEntries Entries() const;
    // Whether "确认" changed the page (even when the column count stopped it).
    bool Changed() const { return changed_; }

    // "确认": applies the entries; a column count that is no integer is reported.
    void accept() override;

private:
    void showPaperFields();
    void showOrientation();
    void stepColumns(int delta);

    TnqPage& page_;
    DesignerOptions& options_;
    bool changed_ = false;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QLabel* picture_ = nullptr;
    QComboBox* paper_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QLabel* heightLabel_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QCheckBox* unlimited_ = nullptr;
    QLineEdit* left_ = nullptr;
    QLineEdit* top_ = nullptr;
    QLineEdit* right_ = nullptr;
    QLineEdit* bottom_ = nullptr;
    QCheckBox* stretch_ = nullptr;
    QCheckBox* printToPrev_ = nullptr;
    QLineEdit* columns_ = nullptr;
    QLineEdit* gap_ = nullptr;
    QListWidget* bins_ = nullptr;
};

class TnqDocOptForm : public QDialog {
public:
    explicit TnqDocOptForm(TnqReport& report, QWidget* parent = nullptr);

    ReportOptionEntries Entries() const;
    bool Changed() const { return changed_; }
    // "确认": the flags, then the printer switch.
    void accept() override;

private:
    TnqReport& report_;
    bool changed_ = false;
    QListWidget* printers_ = nullptr;
    QCheckBox* chooseOnLoad_ = nullptr;
    QCheckBox* twoPass_ = nullptr;
};

class TnqDesOptionsForm : public QDialog {
public:
    TnqDesOptionsForm(DesignerOptions& state, QWidget* parent = nullptr);

    // The "设计器" tab as the controls hold it, and the "编辑器" tab.
    DesignerOptions Chosen() const;
    EditorFonts Fonts() const;

    // "确认": the designer's state takes the first tab; the editor fonts go to the
    // settings store.
    void accept() override;

private:
    void showSample(QComboBox* name, QComboBox* size, QLabel* sample, bool reportErrors);

    DesignerOptions& state_;
    QCheckBox* gridShow_ = nullptr;
    QCheckBox* gridAlign_ = nullptr;
    QRadioButton* grid4_ = nullptr;
    QRadioButton* grid8_ = nullptr;
    QRadioButton* grid18_ = nullptr;
    QCheckBox* showContents_ = nullptr;
    QRadioButton* unitPixels_ = nullptr;
    QRadioButton* unitMillimetres_ = nullptr;
    QRadioButton* unitInches_ = nullptr;
    QCheckBox* colourButtons_ = nullptr;
    QCheckBox* editAfterInsert_ = nullptr;
    QCheckBox* bandTitles_ = nullptr;
    QCheckBox* localizedNames_ = nullptr;
    QRadioButton* centre_ = nullptr;
    QRadioButton* leftPosition_ = nullptr;
    QRadioButton* rightPosition_ = nullptr;
    QRadioButton* objectFont_ = nullptr;
    QRadioButton* fixedFont_ = nullptr;
    QLabel* textNameLabel_ = nullptr;
    QLabel* textSizeLabel_ = nullptr;
    QComboBox* textName_ = nullptr;
    QComboBox* textSize_ = nullptr;
    QLabel* textSample_ = nullptr;
    QComboBox* scriptName_ = nullptr;
    QComboBox* scriptSize_ = nullptr;
    QLabel* scriptSample_ = nullptr;
};

// Registers the three windows with the designer.
void registerOptionDialogs();

} // namespace nq
