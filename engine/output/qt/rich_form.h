#pragma once
// The rich text editor window "Rich Edit": the editing area (our own control, drawing
// the text as reports print it), a ruler with the first-line, left and right indent
// markers of the caret's paragraph, and the toolbar. Its decisions are those of
// platform::RichTextEditor; the window wires them to the screen.

#include "platform/rich_text_editing.h"
#include "platform/rich_text_layout.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QToolBar;

namespace nq {

// The editing area: one report unit of the page is one pixel, as in the preview at 100 %.
class RichEditArea : public QWidget {
public:
    static constexpr int kMargin = 4;
    static constexpr int kTwipsPerPixel = 15;

    RichEditArea(platform::RichTextEditor& editor, QWidget* parent = nullptr);

    // The width of the text in twips, and its layout as shown.
    int textWidth() const;
    platform::RichLayout layout() const;
    // Told after every change of the text, the caret or the selection.
    std::function<void()> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int charAt(const QPoint& point) const;
    void changed();

    platform::RichTextEditor& editor_;
};

// The ruler over the editing area; its markers are dragged with the mouse.
class RichRuler : public QWidget {
public:
    RichRuler(platform::RichTextEditor& editor, RichEditArea& area, QWidget* parent = nullptr);

    // Where a marker stands, in the ruler's pixels.
    int markerX(platform::RulerMarker marker) const;
    std::function<void()> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::RichTextEditor& editor_;
    RichEditArea& area_;
    std::optional<platform::RulerMarker> dragging_;
};

class TnqRichForm : public QDialog {
public:
    explicit TnqRichForm(QWidget* parent = nullptr);

    platform::RichTextEditor& editor() { return editor_; }
    RichEditArea& area() { return *area_; }
    RichRuler& ruler() { return *ruler_; }
    // The toolbar's action with that caption (GBK), or nullptr.
    QAction* action(const std::string& caption) const;
    QComboBox* fontNames() const { return fontNames_; }
    QComboBox* fontSizes() const { return fontSizes_; }

    // What "插入表达式" asks: the designer's expression builder; nullopt when cancelled.
    // Without it the expression is asked for as a line of text.
    std::function<std::optional<std::string>()> expressionBuilder;

    // Shows the window modally on `content`; on "保存退出" the edited text goes back into
    // it and the answer is true.
    bool edit(platform::RichDocument& content);

    void openFile();
    void saveFile();
    void insertExpression();

private:
    QAction* addAction(QToolBar* bar, const std::string& caption, std::function<void()> run,
                       bool checkable = false);
    void showState();

    platform::RichTextEditor editor_;
    RichEditArea* area_ = nullptr;
    RichRuler* ruler_ = nullptr;
    QComboBox* fontNames_ = nullptr;
    QComboBox* fontSizes_ = nullptr;
    bool showing_ = false;
};

// Installs the window as the editor rich text objects open (OpenEditor).
void installRichTextEditorWindow(QWidget* owner);

} // namespace nq
