/*
 * Implements the tool state declared in the header. ModeField maps a tool kind to its variant
 * field, and SetMode, GetMode and the macro-made setters all go through it, so a kind with no
 * field (division, text, gradient, extension) stores no variant. The UI and Type predicates
 * combine kind checks with the brush shape the caller passes in. MangaTool hands out one
 * function-local static instance that every caller shares.
 */
#include "engine/base/tool_state.h"

namespace neet {

// One switch serves both overloads: the non-const ModeField in the header casts away const from
// this result, so a new kind with variants needs only a new case here.
const int* CMangaTool::ModeField(int k) const {
    switch (k) {
        case TOOL_BRUSH: return &brushMode;
        case TOOL_FILL: return &fillMode;
        case TOOL_PATH: return &pathMode;
        case TOOL_SELECT: return &selectMode;
        case TOOL_MOVE: return &moveMode;
        case TOOL_VIEW: return &viewMode;
        default: return nullptr;
    }
}

void CMangaTool::SetMode(int m) {
    // Keyed on the current kind, not on a parameter: SetMode(2) while the path tool is current
    // sets pathMode to 2, which IsPathDelete then reports.
    if (int* field = ModeField(kind)) *field = m;
}

int CMangaTool::GetMode(int k) const {
    const int* field = ModeField(k);
    return field != nullptr ? *field : 0;
}

void CMangaTool::Copy(const CMangaTool* src) {
    // Saved before the whole-object assignment overwrites it, then put back, so after a copy the
    // flag is still this instance's own.
    const bool keep = edgeKept;
    *this = *src;
    edgeKept = keep;
}

bool CMangaTool::UIPolygon(int64_t shape) const {
    return (IsBrush() && (shape == BRUSH_SHAPE_POLYLINE || shape == BRUSH_SHAPE_POLYGON)) || IsFillPolygon() ||
           IsFillLine() || IsFillFrame() || IsSelectPolygon();
}

bool CMangaTool::UICurve(int64_t shape) const { return IsBrush() && shape == BRUSH_SHAPE_CURVE; }

bool CMangaTool::UIRect() const {
    return IsFillRect() || IsFillEllipse() || IsFillFrameRect() || IsSelectRect() || IsSelectEllipse();
}

bool CMangaTool::UIShiftSnap(int64_t shape) const {
    return IsGrad() || IsViewRuler() || (IsBrush() && shape == BRUSH_SHAPE_LINE) || IsDiv();
}

bool CMangaTool::TypeEdit() const {
    return IsBrush() || IsFill() || IsPath() || IsMove() || IsText() || IsGrad();
}

bool CMangaTool::TypeBrush() const { return IsBrushPen() || IsBrushEraser() || IsBrushStamp() || IsSelectPen(); }

bool CMangaTool::TypeBrushScript() const { return IsBrushPen() || IsSelectPen(); }

bool CMangaTool::BrushSnappable() const { return IsBrush() || IsSelectPen(); }

bool CMangaTool::ShapeSnappable() const {
    return IsFill() || IsPath() || IsDiv() || IsMove() || IsText() || IsGrad() || (IsSelect() && !IsSelectPen());
}

CMangaTool* MangaTool() {
    // Built on the first call and shared by every later caller.
    static CMangaTool tool;
    return &tool;
}

}  // namespace neet
