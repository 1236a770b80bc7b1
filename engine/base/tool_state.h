// The tool the user has chosen: one tool kind and, for each kind with
// variants, the variant last chosen for it. MangaTool() is the current tool
// of every document window; the tools window keeps a second instance to
// remember and restore a tool (the pen's eraser end, say).
#pragma once

#include <cstdint>

namespace neet {

enum TToolKind : int {
    TOOL_BRUSH = 0,
    TOOL_FILL = 1,  // shapes and the bucket
    TOOL_PATH = 3,  // vector editing
    TOOL_DIV = 4,   // comic-panel division
    TOOL_SELECT = 5,
    TOOL_MOVE = 6,
    TOOL_VIEW = 7,
    TOOL_TEXT = 8,
    TOOL_GRAD = 9,
    TOOL_EXT = 10,  // an extension tool, by number
};

// The brush shape chosen in the tool options, in the options list's order.
enum TBrushShape : int64_t {
    BRUSH_SHAPE_FREEHAND = 0,
    BRUSH_SHAPE_LINE = 1,
    BRUSH_SHAPE_POLYLINE = 2,
    BRUSH_SHAPE_POLYGON = 3,
    BRUSH_SHAPE_RECT = 4,
    BRUSH_SHAPE_ELLIPSE = 5,
    BRUSH_SHAPE_CURVE = 6,
};

// Each variant: predicate, setter, kind, number. Path variants have no setter
// of their own: SetMode picks them while the path tool is current.
#define NEET_TOOL_VARIANTS(X)                                   \
    X(IsBrushPen, SetBrushPen, TOOL_BRUSH, 0)                   \
    X(IsBrushEraser, SetBrushEraser, TOOL_BRUSH, 1)             \
    X(IsBrushDot, SetBrushDot, TOOL_BRUSH, 2)                   \
    X(IsBrushStamp, SetBrushStamp, TOOL_BRUSH, 3)               \
    X(IsFillRect, SetFillRect, TOOL_FILL, 0)                    \
    X(IsFillEllipse, SetFillEllipse, TOOL_FILL, 1)              \
    X(IsFillPolygon, SetFillPolygon, TOOL_FILL, 2)              \
    X(IsFillLine, SetFillLine, TOOL_FILL, 3)                    \
    X(IsFillBucket, SetFillBucket, TOOL_FILL, 4)                \
    X(IsFillFrame, SetFillFrame, TOOL_FILL, 5)                  \
    X(IsFillFrameRect, SetFillFrameRect, TOOL_FILL, 6)          \
    X(IsSelectRect, SetSelectRect, TOOL_SELECT, 0)              \
    X(IsSelectEllipse, SetSelectEllipse, TOOL_SELECT, 1)        \
    X(IsSelectPolygon, SetSelectPolygon, TOOL_SELECT, 2)        \
    X(IsSelectLasso, SetSelectLasso, TOOL_SELECT, 3)            \
    X(IsSelectWand, SetSelectWand, TOOL_SELECT, 4)              \
    X(IsSelectPen, SetSelectPen, TOOL_SELECT, 5)                \
    X(IsMoveMove, SetMove, TOOL_MOVE, 0)                        \
    X(IsMoveRot, SetRot, TOOL_MOVE, 1)                          \
    X(IsViewMove, SetViewMove, TOOL_VIEW, 0)                    \
    X(IsViewRot, SetViewRot, TOOL_VIEW, 1)                      \
    X(IsViewSpoit, SetViewSpoit, TOOL_VIEW, 2)                  \
    X(IsViewZoomIn, SetViewZoomIn, TOOL_VIEW, 3)                \
    X(IsViewZoomOut, SetViewZoomOut, TOOL_VIEW, 4)              \
    X(IsViewRuler, SetViewRuler, TOOL_VIEW, 5)

class CMangaTool {
public:
    // Set at the start of a stroke of an edge brush that keeps its edge while
    // Ctrl is held; cleared at the next stroke start without Ctrl and when
    // Ctrl is released. Copy leaves it alone.
    bool edgeKept = false;
    int kind = TOOL_BRUSH;
    int brushMode = 0;
    int fillMode = 0;
    int selectMode = 0;
    int pathMode = 0;
    int moveMode = 0;
    int viewMode = 0;
    // Which extension tool kind TOOL_EXT means. No setter: nothing chooses one.
    int extNumber = 0;
    // 1 adds to the selection, 2 subtracts from it, otherwise it is replaced.
    // No setter: the selection tools' key rules only read it.
    int selectCombine = 0;

#define NEET_TOOL_VARIANT_MEMBERS(pred, set, k, n)               \
    bool pred() const { return kind == (k) && GetMode(k) == (n); } \
    void set() {                                                  \
        kind = (k);                                               \
        *ModeField(k) = (n);                                      \
    }
    NEET_TOOL_VARIANTS(NEET_TOOL_VARIANT_MEMBERS)
#undef NEET_TOOL_VARIANT_MEMBERS

    bool IsPathVertex() const { return kind == TOOL_PATH && pathMode == 0; }
    bool IsPathAdd() const { return kind == TOOL_PATH && pathMode == 1; }
    bool IsPathDelete() const { return kind == TOOL_PATH && pathMode == 2; }
    bool IsPathPick() const { return kind == TOOL_PATH && pathMode == 3; }

    bool IsBrush() const { return kind == TOOL_BRUSH; }
    bool IsFill() const { return kind == TOOL_FILL; }
    bool IsPath() const { return kind == TOOL_PATH; }
    bool IsDiv() const { return kind == TOOL_DIV; }
    bool IsSelect() const { return kind == TOOL_SELECT; }
    bool IsMove() const { return kind == TOOL_MOVE; }
    bool IsView() const { return kind == TOOL_VIEW; }
    bool IsText() const { return kind == TOOL_TEXT; }
    bool IsGrad() const { return kind == TOOL_GRAD; }
    bool IsExt(int n) const { return kind == TOOL_EXT && extNumber == n; }

    // The path tool with the path variant it had last.
    void SetPath() { kind = TOOL_PATH; }
    void SetDiv() { kind = TOOL_DIV; }
    void SetText() { kind = TOOL_TEXT; }
    void SetGrad() { kind = TOOL_GRAD; }

    // Stores m as the variant of the current kind; nothing for a kind without variants.
    void SetMode(int m);
    // The variant of the given kind; 0 for a kind without variants.
    int GetMode(int kind) const;
    // Every field of src but the edge-kept flag.
    void Copy(const CMangaTool* src);

    // Whether a press starts a click-by-click polygon, a curve or a dragged
    // rectangle, and whether Shift constrains the drag. shape is the brush
    // shape of the current tool options (TBrushShape).
    bool UIPolygon(int64_t shape) const;
    bool UICurve(int64_t shape) const;
    bool UIRect() const;
    bool UIShiftSnap(int64_t shape) const;

    // The tool edits the document: brush, fill, path, move, text or gradient.
    bool TypeEdit() const;
    // The tool lays brush strokes: brush pen, eraser or stamp, or the selection pen.
    bool TypeBrush() const;
    // The tool runs brush scripts: the brush pen or the selection pen.
    bool TypeBrushScript() const;
    // Snap guides act on brush strokes: any brush variant, or the selection pen.
    bool BrushSnappable() const;
    // Snap guides act on shapes: fill, path, split, move, text, gradient, or a
    // selection tool other than the selection pen.
    bool ShapeSnappable() const;

private:
    // The variant field of a kind; null for a kind without variants.
    const int* ModeField(int k) const;
    int* ModeField(int k) { return const_cast<int*>(static_cast<const CMangaTool*>(this)->ModeField(k)); }
};

// The current tool of every document window.
CMangaTool* MangaTool();

}  // namespace neet
