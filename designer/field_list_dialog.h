#pragma once
// The field list window ("插入数据字段", TnqInsFieldsForm): a tool window beside the design
// surface listing the dictionary's datasets over a splitter bar and the selected dataset's
// fields below; a field dragged onto a page becomes a text object holding it. The designer
// keeps at most one; hiding it forgets it. A double click on its caption folds it to the
// caption and back.

#include "designer/expression_choosers.h"

#include <QWidget>

class QListWidget;
class QMimeData;
class QSplitter;

namespace nq {

class DesignerDocument;
class TnqDesignerForm;

// Where the window keeps its splitter position, its place and whether it is shown.
inline constexpr const char* kFieldListSection = "Form\\TnqInsFieldsForm";

class TnqInsFieldsForm : public QWidget {
public:
    explicit TnqInsFieldsForm(TnqDesignerForm& designer);
    ~TnqInsFieldsForm() override;

    // The designer's window, or nullptr when there is none.
    static TnqInsFieldsForm* Of(const QWidget& designer);
    // Shows the designer's window: an existing one at its full height with its dataset
    // list, otherwise a new one.
    static TnqInsFieldsForm* ShowFor(TnqDesignerForm& designer);

    QListWidget* DatasetList() const { return datasets_; }
    QListWidget* FieldList() const { return fields_; }
    QSplitter* Splitter() const { return splitter_; }
    int FullHeight() const { return fullHeight_; }
    bool Folded() const { return folded_; }

    // The caption's double click: folds to the caption when taller than 30, else unfolds.
    void ToggleFold();
    // Keeps the selected dataset and lists the dictionary again (after it was edited).
    void Refill();
    // What dragging the field in that row carries (the field chooser's answer for it).
    QMimeData* DragData(int fieldRow) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillFields();
    void restore();
    void savePlacement();

    TnqDesignerForm& designer_;
    DesignerDocument& document_;
    FieldChoice choice_;
    QSplitter* splitter_ = nullptr;
    QListWidget* datasets_ = nullptr;
    QListWidget* fields_ = nullptr;
    int fullHeight_ = 300;
    int splitterPos_ = 120;
    bool folded_ = false;
    bool forgotten_ = false;
    bool filling_ = false;
    int dictionaryListener_ = 0;
};

// Registers the window as the designer's field list.
void registerFieldList();

// Whether the designer shows its field list now (kept as "isVisible" when it closes).
bool fieldListShown(const QWidget& designer);

} // namespace nq
