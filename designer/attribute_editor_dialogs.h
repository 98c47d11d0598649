#pragma once
// The attribute editors' windows: the conditional highlight ("条件高亮度"), an object's
// tag ("对象tag"), its restrictions ("对象限定"), a picture object's picture ("图片") and
// the display format ("变量格式"); and the font dialog of text objects and controls.
// Their decisions live in attribute_editors.h; registerAttributeEditors() plugs them
// into the designer.

#include "designer/attribute_editors.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace nq {

class TnqReport;

class TnqHilightForm : public QDialog {
public:
    TnqHilightForm(TnqReport& report, const HighlightChoice& choice, QWidget* parent = nullptr);

    HighlightChoice Choice() const;

    QLineEdit* Condition() const { return condition_; }
    QToolButton* ExpressionButton() const { return expression_; }
    QPushButton* FontColorButton() const { return fontColor_; }
    QCheckBox* Bold() const { return bold_; }
    QCheckBox* Italic() const { return italic_; }
    QCheckBox* Underline() const { return underline_; }
    QRadioButton* Transparent() const { return transparent_; }
    QRadioButton* Other() const { return other_; }
    QPushButton* FillColorButton() const { return fillColor_; }

private:
    void editCondition();
    void chooseFontColor();
    void chooseFillColor();
    void backgroundChosen();
    void showColors();

    TnqReport& report_;
    int32_t fontColorValue_;
    int32_t fillColorValue_;
    QLineEdit* condition_;
    QToolButton* expression_;
    QPushButton* fontColor_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QRadioButton* transparent_;
    QRadioButton* other_;
    QPushButton* fillColor_;
};

class TnqAttrEditorForm : public QDialog {
public:
    TnqAttrEditorForm(TnqReport& report, const std::string& tag, QWidget* parent = nullptr);

    std::string Tag() const;
    QLineEdit* Field() const { return field_; }
    QToolButton* ExpressionButton() const { return expression_; }

private:
    void insertExpressionAtCaret();

    TnqReport& report_;
    QLineEdit* field_;
    QToolButton* expression_;
};

class TnqRestrictionsForm : public QDialog {
public:
    TnqRestrictionsForm(uint16_t restrictions, QWidget* parent = nullptr);

    uint16_t Restrictions() const;
    QCheckBox* Box(size_t index) const { return boxes_[index]; }

private:
    std::array<QCheckBox*, std::tuple_size_v<decltype(kRestrictionBoxes)>> boxes_{};
};

// The picture editor's preview: the window colour, and the picture unscaled in the
// middle, or squeezed into the whole area when it is larger, or "[无]".
class PicturePreviewArea : public QWidget {
public:
    explicit PicturePreviewArea(QWidget* parent = nullptr);
    void SetPicture(const TnqPicture* picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TnqPicture* picture_ = nullptr;
};

class TnqGEditorForm : public QDialog {
public:
    TnqGEditorForm(TnqPicture picture, QWidget* parent = nullptr);

    const TnqPicture& Picture() const { return picture_; }
    // "装入(&L)...": the open-file dialog, then the chosen file; a file that cannot be
    // shown is reported and leaves the picture as it was.
    void Load();
    void Clear();
    // Shift+Insert, Ctrl+V: the clipboard's image, when it holds one.
    void Paste();
    PicturePreviewArea* Preview() const { return preview_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* ClearButton() const { return clear_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(TnqPicture picture);

    TnqPicture picture_;
    PicturePreviewArea* preview_;
    QPushButton* load_;
    QPushButton* clear_;
};

// The open-file filter of the picture editor.
std::string pictureFileFilter();

class TnqFmtForm : public QDialog {
public:
    TnqFmtForm(int32_t formatCode, const std::string& formatString, QWidget* parent = nullptr);

    int32_t FormatCode() const;
    std::string FormatString() const;

    QListWidget* Categories() const { return categories_; }
    QListWidget* Kinds() const { return kinds_; }
    QLineEdit* Decimals() const { return decimals_; }
    QLineEdit* Separator() const { return separator_; }
    QLineEdit* Pattern() const { return pattern_; }

private:
    void showChoice();
    // The choice with the fields' texts as they stand.
    DisplayFormatChoice current() const;

    DisplayFormatChoice choice_;
    QListWidget* categories_;
    QListWidget* kinds_;
    QLabel* decimalsLabel_;
    QLineEdit* decimals_;
    QLabel* separatorLabel_;
    QLineEdit* separator_;
    QLabel* patternLabel_;
    QLineEdit* pattern_;
    bool showing_ = false;
};

// What the font editor asks the user; the platform's font dialog unless replaced (tests).
using FontChooser = std::function<std::optional<TnqFont>(const TnqFont& initial)>;
FontChooser& fontChooser();

// The editors as the designer opens them: each answers whether the template changed.
struct DesignerContext;
bool editHighlight(DesignerContext& context);
bool editTag(DesignerContext& context);
bool editRestrictions(DesignerContext& context);
bool editPicture(DesignerContext& context);
bool editDisplayFormat(DesignerContext& context);
bool editFont(DesignerContext& context);

// The highlight window, the viewer's editors of Highlight, Tag, Restrictions, Picture,
// DisplayFormat and Font, and the picture object's own editor.
void registerAttributeEditors();

} // namespace nq
