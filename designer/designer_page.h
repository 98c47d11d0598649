#pragma once
// The design surface (TnqDesignerPage): the current page shown one report unit to one
// pixel, with its grid, print bounds, page columns and selection marks. Mouse and keys go
// to the plain DesignSurface and the designer; this widget only draws what they decide.

#include <QWidget>
#include <functional>

namespace nq {

class DesignSurface;
class DesignerDocument;

class TnqDesignerPage : public QWidget {
public:
    TnqDesignerPage(DesignerDocument& document, DesignSurface& surface, QWidget* parent = nullptr);

    // Sizes the panel to the current page.
    void UpdatePanelSize();

    // Keys the surface passes on to the designer; true when handled.
    std::function<bool(QKeyEvent*)> KeyHandler;

    // The mime type of field names dragged from the field list.
    static const char* FieldMimeType();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paintBackground(QPainter& painter, const QRect& area);
    void paintObjects(QPainter& painter);
    void paintBounds(QPainter& painter);
    void paintMarks(QPainter& painter);
    void paintFrames(QPainter& painter);
    void updateCursor(QPoint p);

    DesignerDocument& doc_;
    DesignSurface& surface_;
    bool ctrlAtPress_ = false;
};

} // namespace nq
