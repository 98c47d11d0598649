#pragma once
// The object viewer ("对象查看器", TnqInspForm): a floating window beside the designer
// with the object chooser on top and the rows of the selection's (or the page's) shared
// properties below, names left of a movable split and values right of it. The current
// row's value is an edit box, with "..." for a row that has an editor or a drop-down
// button for boolean, colour and enumeration rows. It follows the document's selection,
// page and object changes; its decisions are PropertyRows'. It keeps "SplitPos",
// "isVisible" and its place in the settings section "Form\TnqInspForm".

#include "designer/property_rows.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace nq {

class DesignerDocument;
class TnqDesignerForm;

inline constexpr const char* kPropertyWindowSection = "Form\\TnqInspForm";

class TnqInspForm : public QWidget {
public:
    explicit TnqInspForm(TnqDesignerForm& form);
    ~TnqInspForm() override;

    // The viewer of that designer, or nullptr before it was first opened.
    static TnqInspForm* Of(TnqDesignerForm& form);
    // Shows or hides it as the user asks, kept as "isVisible".
    void SetShown(bool shown);

    PropertyRows& Rows() { return rows_; }
    QComboBox* Chooser() const { return chooser_; }
    QLineEdit* Editor() const { return edit_; }
    // "..." on editor rows, an arrow on rows with a list, hidden otherwise.
    QToolButton* Button() const { return button_; }
    QWidget* Grid() const { return grid_; }
    QListWidget* DropDown() const { return dropDown_; }
    int SplitPos() const { return split_; }
    int TopRow() const { return top_; } // the first row shown
    int RowHeight() const;

    // Makes a row current (applying a changed text of the row left first).
    void SelectRow(int index);
    // Sets the typed text as the current row's value when it was changed.
    void ApplyText();
    // The current row's editor ("..." or Enter).
    void OpenEditor();
    void ShowDropDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PropertyGrid;
    void changed(); // the document told of a change
    void refresh(); // rows shown again from rows_
    void placeEditor();
    void ensureVisible();
    void takeDropDownItem(int index);
    void fillChooser(bool open);
    int visibleRows() const;

    TnqDesignerForm& form_;
    DesignerDocument& doc_;
    PropertyRows rows_;
    QComboBox* chooser_ = nullptr;
    QWidget* grid_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QListWidget* dropDown_ = nullptr;
    int split_ = 75;
    int top_ = 0; // first row shown
    bool textChanged_ = false;
    bool applying_ = false;
    bool placed_ = false;
    int listeners_[3] = {};
    // Cut first when the window goes: the application reports focus leaving the edit box
    // while the children are being destroyed, after this window's own part is gone.
    QMetaObject::Connection focusWatch_;
};

// Registers the viewer as the designer's DesignerWindow::ObjectViewer (F11 and the menu
// toggle it) and brings it back when a designer opens, unless the user had closed it.
void registerPropertyWindow();

} // namespace nq
