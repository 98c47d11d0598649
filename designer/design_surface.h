#pragma once
// The mouse rules of the design surface without a window: pressing, dragging and
// releasing select, insert, move and resize objects of the current page; a drag with the
// grid on moves in grid steps. The page widget turns its events into these calls and
// paints what `Frame()`, `LineEnd()` and the document say.

#include "platform/geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nq {

class DesignerDocument;
class TnqView;
struct ObjectCopy;

enum class ToolKind { Select, Memo, Band, Picture, SubReport, Line, AddIn };

struct DesignTool {
    DesignTool(ToolKind kind = ToolKind::Select, std::string className = {})
        : Kind(kind), ClassName(std::move(className))
    {
    }
    ToolKind Kind = ToolKind::Select;
    std::string ClassName; // the add-in class of an AddIn tool
    bool inserts() const { return Kind != ToolKind::Select && Kind != ToolKind::Line; }
    friend bool operator==(const DesignTool&, const DesignTool&) = default;
};

enum class SurfaceCursor {
    Arrow,
    Cross,
    Pencil,
    SizeNWSE,
    SizeNESW,
    SizeVertical,
    SizeHorizontal,
    Split
};

struct Modifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

class DesignSurface {
public:
    explicit DesignSurface(DesignerDocument& document);
    ~DesignSurface();

    DesignTool Tool;

    // Mouse, in panel coordinates (report units).
    void MouseDown(platform::Point p, Modifiers m, bool right = false);
    void MouseMove(platform::Point p, Modifiers m);
    void MouseUp(platform::Point p, Modifiers m);
    void DoubleClick(Modifiers m);
    void MouseLeave();
    // A field name dropped from the field list at `p`.
    TnqView* DropField(platform::Point p, const std::string& field);
    // A field dragged from the field list is over `p`: the frame of the text it will
    // become follows the mouse (HoverFrame); MouseLeave hides it.
    void FieldDragOver(platform::Point p);

    // The cursor for the mouse at `p` with no button down.
    SurfaceCursor HoverCursor(platform::Point p) const;
    bool ButtonDown() const { return mode_ != Mode::None; }

    // What the widget draws while a button is down: the rubber-band or insertion frame
    // (normalised), the line being drawn, the edge being moved.
    std::optional<platform::Rect> Frame() const;
    std::optional<std::pair<platform::Point, platform::Point>> Line() const;
    std::optional<int> SplitEdgeX() const;
    // The insertion frame following the mouse with an insertion tool, no button down.
    std::optional<platform::Rect> HoverFrame() const { return hoverFrame_; }

    // Asked of the windows: the band type for the band tool (nothing cancels), an editor
    // for an object (Ctrl: the text and script editor), the page options (no selection),
    // the context menu at a point.
    std::function<std::optional<int>()> ChooseBandType;
    std::function<void(TnqView&, bool textEditor)> OpenEditor;
    std::function<void()> OpenPageOptions;
    std::function<void(platform::Point)> ContextMenu;

private:
    enum class Mode { None, Frame, Line, Move, ResizeOne, ResizeSelection, SplitEdge };

    bool aligning(Modifiers m) const;
    void keepGeometry();
    void finishFrame();
    void finishLine();
    void finishRubberBand();
    void finishSplit();
    void finishDrag();
    platform::Rect droppedFieldFrame(platform::Point p) const;
    void resizeOne(platform::Point total);
    void resizeSelection(platform::Point total);
    // Which mark (or common edge) the point is on, with hovering or resizing reach.
    SurfaceCursor cursorAt(platform::Point p, int reach, int* mark, TnqView** splitLeft,
                           TnqView** splitRight) const;

    struct Kept {
        TnqView* view;
        int left, top, width, height;
    };

    DesignerDocument& doc_;
    Mode mode_ = Mode::None;
    bool inserting_ = false;
    bool firstStep_ = true;
    bool moved_ = false;
    platform::Point press_;
    platform::Point origin_; // where the button went down
    platform::Point current_;
    platform::Point total_; // quantised movement since the press
    int phase_ = -1;        // the mark a single resize moves
    TnqView* splitLeft_ = nullptr;
    TnqView* splitRight_ = nullptr;
    std::vector<Kept> kept_;
    platform::Rect keptSelection_;
    std::vector<ObjectCopy> before_; // the selection as it was, for undo
    std::optional<platform::Rect> hoverFrame_;
};

} // namespace nq
