// What the input dispatcher owns beside its routing: the key conditions of
// the tools, the state record of the mouse tool handler, the anchor and the
// free-transform drag states, and the brush stroke driver's stroke flag. The
// handlers that act on these (press, drag, release, anchor and transform
// editing, the stroke driver) complete them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/base/key_sequence.h"
#include "engine/base/vector2.h"

namespace neet {

class CMangaEvent;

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

// The brush stroke driver; so far only whether a stroke is being drawn.
class CMangaEventBrush {
public:
    explicit CMangaEventBrush(CMangaEvent* owner) : owner_(owner) {}
    bool Brushing() const { return brushing.load(); }
    // Ends a stroke without closing it.
    void CancelBrush() { brushing = false; }

    std::atomic<bool> brushing{false};

private:
    CMangaEvent* owner_;
};

// The rubber-band previews of the shape tools (drawn by a later handler).
class CMangaEventDisplay {
public:
    explicit CMangaEventDisplay(CMangaEvent* owner) : owner_(owner) {}

private:
    CMangaEvent* owner_;
};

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
    void SetMouseDown(bool down, double x, double y) {
        SetMouseDown(down);
        SetMouseCoord(x, y);
    }
    TButtonType MouseButton() const { return button; }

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
};

}  // namespace neet
