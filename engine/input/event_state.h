// What the input dispatcher owns beside its routing: the key conditions of
// the tools, the state record of the mouse tool handler, the anchor and the
// free-transform drag states, and the brush stroke driver. The handlers that
// act on these (press, drag, release, anchor and transform editing) complete
// them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/key_sequence.h"
#include "engine/base/pixel.h"
#include "engine/base/vector2.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/stroke.h"
#include "platform/win/handles.h"

namespace neet {

class CMangaBrush;
struct CMangaBrushUpdateInfo;
class CMangaEngine;
class CMangaEvent;
class CMangaLayer;
struct NRECT;

// Virtual-key codes the tools read.
enum : uint16_t {
    kKeyShift = 16,
    kKeyCtrl = 17,
    kKeyAlt = 18,
    kKeyEscape = 27,
    kKeyNonConvert = 29,
    kKeySpace = 32,
    kKeyA = 65,
    kKeyZ = 90,
};

// The buttons a pointer event carries: 0 none, 1 left, 2 right, 4 middle.
using TButtonType = int32_t;
// 0 new selection, 1 add, 2 subtract.
using TSelectOp = int32_t;

// The key conditions of the tools, asked of the dispatcher's key history and
// the current tool's selection setting.
class CMangaKeyState {
public:
    explicit CMangaKeyState(const CKeySequence* keys) : keys_(keys) {}

    bool OnSelectable() const;
    bool OnSelectAdd() const;
    bool OnSelectSub() const;
    bool OnSelectNew() const;
    bool OnMovable() const;
    bool OnPenSize() const { return keys_->JustKeydown({kKeyAlt, kKeyCtrl}); }
    bool OnEraser() const { return keys_->JustKeydown(kKeyZ); }
    bool OnActive() const { return keys_->JustKeydown(kKeyA); }
    bool OnHandMove() const { return keys_->JustKeydown(kKeySpace); }
    bool OnHandRot() const;
    bool OnSpoit() const { return keys_->JustKeydown(kKeyAlt); }
    bool OnStampGet() const { return keys_->JustKeydown(kKeyAlt); }
    bool OnZoomIn() const { return keys_->JustKeydown({kKeySpace, kKeyCtrl}); }
    bool OnZoomOut() const { return keys_->JustKeydown({kKeySpace, kKeyCtrl, kKeyAlt}); }
    bool OnStraightBrush() const { return keys_->JustKeydown(kKeyShift); }
    // Escape held now, asked of the system rather than of the history.
    bool AtClearPoints() const;

private:
    const CKeySequence* keys_;
};

// The anchor or object under the pointer of the path and text tools, and the
// operation a press started on it.
struct CAnchorInfo {
    int32_t layer = -1;
    int32_t object = -1;
    int32_t anchor = -1;
    int32_t materialHandle = -1;
    std::vector<CVector2<double>> savedPoints;
    bool vertexHit = false;
    bool insertHit = false;
    bool objectHit = false;
    bool edgeHit = false;
    bool anchorMoveOp = false;
    bool pickOp = false;
    bool objectMoveOp = false;
    bool materialOp = false;
    bool edited = false;
    int32_t insertSegment = -1;
    double insertX = 0, insertY = 0;
    double savedRect[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
    int32_t savedVertex[2][2] = {{0, 0}, {0, 0}};

    void EndOperation();
    bool Operating() const { return anchorMoveOp || pickOp || objectMoveOp; }
    // The material handle classes: an edge middle that changes only the
    // width (3, 7) or the height (1, 5), or a corner (0, 2, 4, 6). Without
    // an argument: the stored handle, while a material operation runs.
    bool MaterialAnchorX(int h) const { return h == 3 || h == 7; }
    bool MaterialAnchorY(int h) const { return h == 1 || h == 5; }
    bool MaterialAnchorXY(int h) const { return h == 0 || h == 2 || h == 4 || h == 6; }
    bool MaterialAnchorX() const { return materialOp && MaterialAnchorX(materialHandle); }
    bool MaterialAnchorY() const { return materialOp && MaterialAnchorY(materialHandle); }
    bool MaterialAnchorXY() const { return materialOp && MaterialAnchorXY(materialHandle); }
};

// The drag on a floating transform: the handle touched (−1 none), the press
// point of a handle hit, the operation, and the last hit test's result
// (0 a handle, 1 inside, 2 outside, −1 nothing). Hit result and press point
// start known, so the cursor may read them before the first hit test.
struct CTransformInfo {
    int32_t anchorIndex = -1;
    int32_t pressX = 0, pressY = 0;
    bool handleDrag = false;
    bool moveOp = false;
    bool rotateOp = false;
    int32_t hitResult = -1;

    bool Operating() const { return handleDrag || moveOp || rotateOp; }
    void EndOperation() {
        anchorIndex = -1;
        handleDrag = moveOp = rotateOp = false;
    }
    // A left or right edge handle of the rotate-zoom box.
    bool AnchorIndexX() const { return anchorIndex == 3 || anchorIndex == 7; }
    // A top or bottom edge handle.
    bool AnchorIndexY() const { return anchorIndex == 1 || anchorIndex == 5; }
    // Every index but none and the edge middles.
    bool AnchorIndexSlant() const {
        return anchorIndex != -1 && anchorIndex != 1 && anchorIndex != 3 && anchorIndex != 5 && anchorIndex != 7;
    }
};

// The brush stroke driver: turns the points of one stroke into dabs on the
// active layer (or, with the selection pen, on the active selection) through
// the dab engine, and closes the stroke into one undo record. The stroke's
// points live in the control, which is itself the stroke. Runs on the thread
// that drives the canvas, under the document lock; it takes no lock itself.
class CMangaEventBrush {
public:
    explicit CMangaEventBrush(CMangaEvent* owner);
    ~CMangaEventBrush();
    CMangaEventBrush(const CMangaEventBrush&) = delete;
    CMangaEventBrush& operator=(const CMangaEventBrush&) = delete;

    bool Brushing() const { return brushing.load(); }
    // Whether the current brush can draw on the current target.
    bool BrushIsOK() const;
    // The stroke options for the stroke about to be drawn; the low-latency
    // flag is accepted and changes nothing.
    void SetBrushFeeling(bool lowLatency);
    // Chooses the renderer type and modes from the tool and the first point;
    // false when the tool chooses none (the renderer keeps its type).
    bool SetBrushMethod(const CStrokePoint* first);
    // False while a key that forbids drawing is held; the key caption then says which.
    bool ValidKeyState();
    bool CanBeginBrush();
    // Adds a point (canvas coordinates) to the stroke; with render, draws the
    // stroke up to it and refreshes the view.
    void BrushDraw(win::HWND wnd, CStrokePoint point, bool force, bool render);
    // Closes the stroke at the release point into one undo record; 0x8080
    // when the active layer is a vector layer after a recorded close.
    uint32_t BrushClose(win::HWND wnd, CStrokePoint point);
    // Cancels the running stroke (the layer restored, nothing recorded), or
    // with the move tool the running layer move.
    void CancelBrush(win::HWND wnd, bool& movePart, bool& moveLayer);
    // Cancel without the move handler's flags (the dispatcher's stroke cancel).
    void CancelBrush();

    // The brush of the stroke for the current tool; null when there is none.
    CBrushInfo* StrokeBrush() const;
    CMangaBrush* Renderer() const { return renderer.get(); }
    int RenderedCount() const { return renderedCount; }
    // The last stroke's points for the stroke log: the samples as they came
    // in (image coordinates), and the points drawn from them (layer
    // coordinates, smoothed, with the release's closing points). Both are
    // kept after the close until the next stroke begins; read them on the
    // thread that draws, or under the document lock.
    const std::vector<CStrokePoint>& RawStroke() const { return rawStroke; }
    const std::vector<CStrokePoint>& DrawStroke() const { return drawStroke; }
    TBpp32 StrokeColor() const { return strokeColor; }
    // The pointer's direction of travel, eased by every move: each axis
    // becomes (itself + the move) × 0.7. Nothing reads it yet.
    void MoveDirection(double dx, double dy) {
        directionX = (directionX + dx) * 0.7;
        directionY = (directionY + dy) * 0.7;
    }
    double DirectionX() const { return directionX; }
    double DirectionY() const { return directionY; }

    // Snapping of freehand strokes to the snap guide (brush_snap.cpp). The
    // point forms take and give canvas coordinates; the stroke forms re-snap
    // every point of a stroke kept in layer coordinates.
    bool DoSnap() const;
    // Moves a point (layer coordinates) onto the guide.
    void Snap(CStrokePoint& point);
    void SnapXY(double x, double y, double* ox, double* oy) const;
    void SnapXY(CBrushStroke& stroke) const;
    void SnapPara(double x, double y, double* ox, double* oy) const;
    void SnapPara(CBrushStroke& stroke) const;
    void Snap3D(double x, double y, double* ox, double* oy);
    void Snap3D(CBrushStroke& stroke);
    // Normalises (dx, dy) (unless 0) and turns angle by π when it points along it.
    static void ParaSnapAdjust(double& dx, double& dy, double& angle);
    // Decides the stroke's snap direction once, re-snaps and redraws the
    // stroke drawn so far.
    void SnapRedraw(win::HWND wnd);
    // The guide curve's window point nearest the hover point within 100
    // window pixels, or −1; *distance gets the distance (100 when none).
    int NearestSnapCurveSubdiv(double* distance) const;
    bool SnapRedrawn() const { return snapRedrawn; }
    // A parallel, crisscross or 3D stroke whose direction is still open.
    bool NeedsSnapDecision() const;
    // The new point (layer coordinates) lies 15 window pixels or more from the first.
    bool SnapDecisionReached(const CStrokePoint& point) const;
    double strokeDirX = 0.0, strokeDirY = 0.0;  // first to last point, decided by the snap redraw

    std::atomic<bool> brushing{false};  // the stroke is open

private:
    bool SelectPen() const;
    bool SelectPenErase() const;
    void FillInfo(CMangaBrushUpdateInfo* info, bool drawing) const;
    // Binds the renderer to the target of the stroke; false for a target it cannot draw on.
    bool Bind();
    void ResetStroke();
    // The undo record of the layer's pixels in rect, from the copy buffer of its depth.
    void PushLayerRecord(CMangaLayer* layer, NRECT rect, int index, const std::string& label);
    // Refreshes a target rectangle (target coordinates) and redraws it in the view.
    void RefreshRect(win::HWND wnd, NRECT rect);
    // The closed stroke used the dither table, which is then renewed.
    bool DitheredStroke(const CMangaLayer* layer, const CBrushInfo* brush) const;
    // The active layer's offset (0 with the selection pen).
    void SnapOffset(double* x, double* y) const;

    CMangaEvent* owner_;
    std::unique_ptr<CMangaBrush> renderer;
    TBpp32 strokeColor{0xFF000000u};
    TBpp32 strokeBG{0xFFFFFFFFu};
    int renderedCount = 0;
    std::vector<CStrokePoint> rawStroke, drawStroke;
    bool snapRedrawn = false;
    double directionX = 0.0, directionY = 0.0;
};

// The brush work buffers around a stroke: the edge pens' edge survives from
// one stroke to the next only while Ctrl is held with a brush that may keep it.
void ClearDensityInBrush_Begin(CMangaEngine* doc, const CBrushInfo* brush);
void ClearDensityInBrush_Close(CMangaEngine* doc);

// The rubber-band previews of the shape tools: each puts the plain view back
// in the window, then appends the shape the release will make to the overlay
// command lists (window coordinates), which the canvas host draws over the
// view. They read the mouse handler's points and the tool options and never
// change the document.
class CMangaEventDisplay {
public:
    explicit CMangaEventDisplay(CMangaEvent* owner) : owner_(owner) {}

    // The straight-line brush: from the last brush point to the pointer.
    void DisplayStraight(win::HWND wnd);
    void DisplayRect(win::HWND wnd);
    void DisplayEllipse(win::HWND wnd);
    // The collected points and the open edge to the pointer; close adds the
    // edge from the pointer back to the first point.
    void DisplayPolygon(win::HWND wnd, bool close);
    // From the press point to the pointer, snapped to 45° steps by the tool's
    // Shift rule.
    void DisplayLine(win::HWND wnd);
    // A smooth curve through the collected points and the pointer.
    void DisplayCurve(win::HWND wnd);

private:
    CMangaEvent* owner_;
};

// The shape options of the current tool: the fill tools' or the selection
// tools' fixed aspect, from-centre and round-corner settings.
struct CShapeOptions {
    bool fixAspect = false;
    bool fromCenter = false;
    bool round = false;
    double roundRatio = 1.0;
};
CShapeOptions ShapeOptions(const CMangaEvent* e);

// The state of the per-tool mouse handler. Its press, drag and release
// come with the handlers that act on them.
class CMangaEventMouse {
public:
    explicit CMangaEventMouse(CMangaEvent* owner) : owner(owner) {}
    CMangaEventMouse(const CMangaEventMouse&) = delete;
    CMangaEventMouse& operator=(const CMangaEventMouse&) = delete;

    void InitStates(bool keys = false);
    void ClearStates(bool keys = false);
    bool MouseDown() const { return buttonDown; }
    void SetMouseDown(bool down) { buttonDown = down; }
    // The press point from a window point: the image point, its snapped form
    // and both in window coordinates.
    void SetMouseCoord(double x, double y);
    // The current point from a window point, in the same four forms.
    void SetCurrentCoord(double x, double y);
    void SetMouseDown(bool down, double x, double y) {
        SetMouseDown(down);
        SetMouseCoord(x, y);
    }
    TButtonType MouseButton() const { return button; }
    // A layer or a vector object is being dragged by the move tool or the path tool.
    bool ObjectMoving() const;
    // The hand may pan or turn the view: not while a selection is being moved.
    bool HandEnabled() const { return !selectMove; }
    // 0 none, 1 pan, 2 rotate, by the tool, the key modes and the held keys.
    int HandMode() const;
    // The view-move tool with Shift held (it rotates instead of panning).
    bool HandShift() const;

    // The tool handling of one gesture (window coordinates, pressure): the
    // press, each drag step, the release and the double click.
    uint32_t OnMouseDown(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    uint32_t OnMouseMove(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    uint32_t OnMouseUp(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    uint32_t OnMouseDouble(win::HWND wnd);
    // The rectangle of a brush shape in image coordinates: positive sizes;
    // in a turned view the screen-aligned drag about its centre (the caller
    // turns it).
    void GetBrushRect(double& x, double& y, double& w, double& h) const;
    // The rectangle of a rectangle or ellipse fill or selection from the
    // snapped points (signed sizes), and its size in the window's axes.
    void GetFillSelectRect(double& x, double& y, double& w, double& h, double& screenW, double& screenH, bool fixAspect,
                           bool fromCenter) const;
    // Commits the move tool's pending layer move, part move or rotation, or
    // drops the move (the rotation is only forgotten); each returns the
    // update word, 0 when nothing was pending.
    uint32_t OnLayerMoveDone();
    uint32_t OnLayerMoveCancel();
    // The brush slices of a drag step (smoothing, then the open stroke goes
    // on: true while one is open, which ends the move) and of the release
    // (the open stroke's close into one record: its update word).
    bool BrushDragStep(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    uint32_t BrushReleaseStep(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    // One drag step of the path tool's handle or vertex move (anchor.cpp).
    void VectorOp(win::HWND wnd);
    // The snap guides' part of a press (snap_guide_edit.cpp): the base mark,
    // the points of a guide being set, the curve panel and handles, and the
    // radius of concentric circles. With handled set the press does nothing
    // else.
    void CheckMouseDownSnap(win::HWND wnd, TButtonType pressed, uint32_t& flags, bool& handled);

    bool layerMove = false;
    bool partMove = false;
    bool layerRotate = false;
    bool doubleClick = false;
    double lastX = 0, lastY = 0, prevX = 0, prevY = 0;
    CMangaEvent* owner;
    bool pressing = false;
    bool buttonDown = false;
    TButtonType button = 1;
    bool polygonStarted = false;
    bool spaceAtPress = false;
    uint64_t pressTime = 0;
    uint64_t rotResetTime = 0;
    bool dragZoomStepped = false;
    double lastBrushX = 0, lastBrushY = 0;
    double rotCenterX = 0, rotCenterY = 0;
    bool materialMove = false;
    bool materialRotate = false;
    int32_t dragZoomX = 0, dragZoomY = 0;
    // Current window, current image, press window, press image, then the
    // same four of the snapped points.
    double curX = 0, curY = 0, curImageX = 0, curImageY = 0;
    double downX = 0, downY = 0, downImageX = 0, downImageY = 0;
    double curSnapX = 0, curSnapY = 0, curSnapImageX = 0, curSnapImageY = 0;
    double downSnapX = 0, downSnapY = 0, downSnapImageX = 0, downSnapImageY = 0;
    bool penSizeDrag = false;
    bool penSizeChanged = false;
    int32_t penSizeLastX = 0;
    bool selectMove = false;
    bool keyPan = false;
    bool keyRotate = false;
    bool stampOriginSet = false;
    int32_t stampOriginX = 0, stampOriginY = 0;
    int32_t stampTargetX = 0, stampTargetY = 0;
    bool stampOriginPending = false;

private:
    // The key is held by the dispatcher's key history.
    bool Held(uint16_t key) const;
};

// The two-point history of the pointer that smooths small moves: the mouse
// handler's last and previous points (window coordinates), shared by the
// drag's smoothing and the pen samples. Never cleared between strokes.
class CMouseStabilizer {
public:
    explicit CMouseStabilizer(CMangaEventMouse* mouse) : m_(mouse) {}
    // The last point becomes the previous one, (x, y) the last.
    void Push(double x, double y) {
        m_->prevX = m_->lastX;
        m_->prevY = m_->lastY;
        m_->lastX = x;
        m_->lastY = y;
    }
    double LastDistance(double x, double y) const;
    // The point becomes the mean of itself and the last point.
    void ApplyAve2(double& x, double& y) const {
        x = (x + m_->lastX) / 2.0;
        y = (y + m_->lastY) / 2.0;
    }
    // The point becomes the mean of itself, the last and the previous point.
    void ApplyAve3(double& x, double& y) const {
        x = (x + m_->lastX + m_->prevX) / 3.0;
        y = (y + m_->lastY + m_->prevY) / 3.0;
    }

private:
    CMangaEventMouse* m_;
};

}  // namespace neet
