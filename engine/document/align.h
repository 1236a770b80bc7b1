// Snap guides: the point snap of the mouse and the brush snap of every stroke
// point, shared by all documents (the document keeps only a pointer), and
// CSnapData, a named saved copy of one brush snap. The guides belong to the
// brush, but the document holds them, so their settings are built here below
// the brush folder, with the point snap that moves mouse positions and
// objects onto the grid or a ruler; the brush snap of stroke points comes
// with the brush input.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/image.h"

namespace neet {

class CMangaGrid;

// Point snap of the mouse.
enum TMangaAlignShape : int32_t {
    AlignShapeOff = 0,
    AlignShapeGrid = 1,     // the document's grid
    AlignShapeRulerCm = 2,  // a 1 cm step
    AlignShapeRulerMm = 3,  // a 0.1 cm step
};

// Brush snap of every stroke point.
enum TMangaAlignBrush : int32_t {
    AlignBrushOff = 0,
    AlignBrushParallel = 1,     // angle, rulerX, rulerY, across
    AlignBrushCrisscross = 2,   // axis
    AlignBrushVanish = 3,       // setPoints, setCount, vanishX, vanishY
    AlignBrushRadial = 4,       // centerX, centerY
    AlignBrushCircle = 5,       // centerX, centerY, radius
    AlignBrushCurve = 6,        // curve, closed and the curve editor
    AlignBrushPerspective = 7,  // target3D
};

using CAlignPoint = CVector2<double>;

class CMangaAlign {
public:
    static constexpr int kIcons = 4;
    static constexpr int kIconSize = 20;
    static constexpr int kHandles = 3;
    static constexpr int kEllipsePoints = 33;

    // The defaults; the four tool-box icons 20 × 20 opaque white.
    CMangaAlign();
    CMangaAlign(const CMangaAlign&) = delete;
    CMangaAlign& operator=(const CMangaAlign&) = delete;

    TMangaAlignShape Shape() const { return shape; }
    void SetShape(TMangaAlignShape v) { shape = v; }
    TMangaAlignBrush Brush() const { return brush; }
    void SetBrush(TMangaAlignBrush v) { brush = v; }

    // Forgets the vanishing point and the points placed for it.
    void InitVanish();
    // With four points placed: the crossing of the lines 0-1 and 2-3, stored
    // truncated (as the guide drawing stores it, so that both writers agree),
    // or InitVanish when the lines are parallel. The input calls it when the
    // fourth point is placed, so strokes never snap to a stale point. Fewer
    // points change nothing.
    void UpdateVanish();
    // Unsets the four marks of base-point brush scripts.
    void InitMark();
    // Flips the curve vertically within its own extent (at least two points),
    // then backs it up.
    void CurveUpdown();
    // The same horizontally.
    void CurveMirror();
    // A closed curve of 33 points around (cx, cy), the last repeating the first.
    void SetEllipse(double cx, double cy, double r);

    TMangaAlignShape shape = AlignShapeOff;
    TMangaAlignBrush brush = AlignBrushOff;
    // The fields a stroke writes as it snaps (the crisscross axis, the
    // parallel's across flag, the curve's last vertex, the 3D target) and
    // those a brush press writes (the circle's radius, the near-curve flag)
    // are atomics: the input thread writes them during a queued stroke while
    // the other windows' views read them to draw the guides.
    std::atomic<int32_t> axis{0};  // crisscross: 1 vertical lines (x held), 0 horizontal
    int32_t centerX = 10;
    int32_t centerY = 10;
    std::atomic<int32_t> radius{10};
    CAlignPoint setPoints[4] = {};  // lines 0-1 and 2-3 cross at the vanishing point
    int32_t setCount = 0;
    int32_t vanishX = 0;
    int32_t vanishY = 0;
    double angle = 0.7853981633974483;  // π/4
    std::atomic<int32_t> across{0};
    int32_t rulerX = 0;
    int32_t rulerY = 0;
    std::vector<CAlignPoint> curve;
    std::vector<CAlignPoint> curveBackup;
    std::vector<CAlignPoint> curveScreen;  // the curve as a window polyline
    NRECT toolBox;
    bool toolBoxRight = false;
    bool draggingVertex = false;
    int32_t vertexIndex = -1;
    double cursorX = 0;
    double cursorY = 0;
    std::atomic<bool> nearCurve{false};
    uint64_t curveTick = 0;  // NTick when the curve was last completed
    bool closed = false;
    bool editorFlag = false;
    bool ellipseDrag = false;
    std::atomic<int32_t> lastVertex{-1};
    int64_t editorValue = 0;
    bool editorFlagA = false;  // keep the curve's length while editing
    bool editorFlagB = false;  // a rotation centre is set
    double editorPointX = 0;
    double editorPointY = 0;
    CImage32 icon[kIcons];  // close, flip vertically, mirror, rotate
    NRECT iconRect[kIcons];
    bool moving = false;
    double dragAmount = 0;
    NRECT handleRect[kHandles];
    bool handleDrag[kHandles] = {};
    double markX1 = -1.0;
    double markY1 = -1.0;
    double markX2 = -1.0;
    double markY2 = -1.0;
    // 3D guide: state, layer, object, vanishing point, angle, and the input
    // handler's own snapping slot; -1 = none.
    std::atomic<int32_t> target3D[6] = {-1, -1, -1, -1, -1, -1};
    bool setting = false;
    bool closedBackup = false;  // the closed flag kept with curveBackup
};

// A saved brush snap, as the snap list and documents keep them.
class CSnapData {
public:
    enum TKind : int32_t {
        KindParallel = 0,
        KindRadial = 1,
        KindCircle = 2,
        KindCurve = 3,
        KindVanish = 4,
    };

    // Captures the guide's current brush snap; brush snaps that are not saved
    // leave the record as it is. The name is not touched.
    void Get(const CMangaAlign* align);
    // Puts the record back as the guide's brush snap and ends any setting up.
    void Set(CMangaAlign* align) const;

    std::wstring name;
    int32_t kind = KindParallel;
    double angle = 0;
    std::vector<CAlignPoint> curve;
    bool closed = false;
    int32_t centerX = 0;
    int32_t centerY = 0;
    CAlignPoint setPoints[4] = {};
    int32_t setCount = 0;
};

// v snapped to the nearest multiple of step, as a whole number of pixels.
// Worked in thousandths of a pixel; a remainder of exactly half a step goes
// to the smaller multiple. A step below a thousandth (or not positive, from a
// damaged resolution) leaves v rounded to the nearest pixel, halves upward.
double MangaSnap(double v, double step);

// The point snap of a mouse position (x, y) into (*ox, *oy): the nearest
// pixel, then the grid (while it is shown and the snap is set to it) or the
// centimetre or millimetre ruler at dpi. Does nothing without an align or a
// grid.
void MangaSnapImage(const CMangaAlign* align, const CMangaGrid* grid, double zoom, int dpi, double x, double y,
                    double* ox, double* oy);

}  // namespace neet
