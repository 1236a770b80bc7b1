// The shape selections: rectangle, ellipse, polygon and the magic wand, each
// replacing, adding to or subtracting from the active selection.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/bezier.h"
#include "engine/base/progress.h"
#include "engine/base/shape.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/select_commands.h"
#include "engine/commands/wand.h"
#include "engine/document/bucket_layer.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/clip.h"
#include "engine/image/fill.h"
#include "engine/image/fill_aa.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/polygon.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

using TPoints = std::vector<CVector2<double>>;

// Ops 1 and 2 pick the second and third label; every other value, out-of-range ones included,
// falls back to the first, so the index always stays inside the three-entry table.
const char* Label(const char* const (&labels)[3], int32_t op) { return labels[op == 1 ? 1 : (op == 2 ? 2 : 0)]; }

// Gathers the pointers each shape command needs from one event; view and undo may stay null, and
// only Valid decides whether a command goes on.
struct ShapeTarget {
    CMangaEngine* doc = nullptr;
    CMangaView* view = nullptr;
    CMangaUndo* undo = nullptr;
    CMangaSelect* select = nullptr;
    const CMangaControl* control = nullptr;

    // A null event leaves every pointer null, so Valid then reports false.
    explicit ShapeTarget(CMangaEvent* e) {
        if (e == nullptr) return;
        doc = e->Core();
        view = e->View();
        undo = e->Undo();
        control = e->Control();
        select = CMangaAct::ActiveSelect(doc);
    }
    // View and undo may be null: Angle then gives 0 and Push records nothing.
    bool Valid() const { return doc != nullptr && select != nullptr && control != nullptr; }
    NRECT Canvas() const { return NRECT(0, 0, select->mask.Width(), select->mask.Height()); }
    // The record of the whole mask for a new selection, else of the rectangle
    // the shape changes.
    void Push(int32_t op, const NRECT& update, const std::string& label) const {
        // Without an undo history the change is still made, only unrecorded.
        if (undo == nullptr) return;
        const NRECT r = op == kSelectNew ? Canvas() : update;
        undo->PushUndoSelectRect(select->mask, &r, doc->selectActive, select->type, label);
    }
    // A nonzero value sends the rectangle and ellipse commands down the turned-shape path.
    double Angle() const { return view != nullptr && view->info ? view->info->Rot() : 0.0; }
    // The single selectAA setting drives both antialias flags of the polygon fill.
    CPolygonInfo PolygonOptions() const {
        CPolygonInfo info;
        info.antiAlias = control->selectAA;
        info.osaa = control->selectAA;
        return info;
    }
};

// Subtraction writes 0 into the mask and every other op writes 255.
uint8_t ShapeValue(int32_t op) { return op == kSelectSub ? 0 : 255; }

// The square that holds a rw × rh rectangle turned about (cx, cy) by any
// angle, with a margin.
NRECT TurnedSquare(double cx, double cy, double rw, double rh) {
    // Example: rw 60 and rh 80 give a half-diagonal of 50, so d = int(2.8284… × 50 + 10) = 151,
    // and the square starts 75.5 left of and above the centre, truncated toward zero.
    const int d = static_cast<int>(2.8284271247461903 * std::sqrt((rw / 2) * (rw / 2) + (rh / 2) * (rh / 2)) + 10);
    return NRECT(static_cast<int>(cx - d / 2.0), static_cast<int>(cy - d / 2.0), d, d);
}

// A shape without area deselects: a click with the rectangle or ellipse tool.
uint32_t EmptyShape(CMangaEvent* e, const ShapeTarget& t) {
    // Only a selection that has pixels is dropped, so a click on an empty selection changes and
    // records nothing.
    if (t.select->HasPixels()) EventSelectDeselect(e);
    return 0;
}

// Tells the view what changed: a new selection with replaceNew reports only the shape's rectangle
// as a fresh selection, while an add or subtract reports the union of that rectangle and the area
// the mask had allocated before the change.
void Notify(const ShapeTarget& t, int32_t op, bool replaceNew, NRECT update, const NRECT& before) {
    if (op == kSelectNew && replaceNew) {
        CMangaAct::SelectEditNew(t.view, t.select, update.x, update.y, update.w, update.h);
        return;
    }
    if (op != kSelectNew) update.Add(&before);
    CMangaAct::SelectEdit(t.view, t.select, update.x, update.y, update.w, update.h);
}

}  // namespace

// Order: align the drag, choose an axis-aligned fill or a polygon, record undo, write the mask,
// rebuild the ants outline, notify the view. x, y, w, h are the drag box; rw and rh size the
// turned or rounded shape.
uint32_t EventSelectRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, int32_t op) {
    if (EventLocked()) return 0;
    ShapeTarget t(e);
    if (!t.Valid()) return 0;
    AlignDrag(x, y, w, h);
    const double cx = x + w * 0.5, cy = y + h * 0.5;
    const double angle = t.Angle();
    const bool round = t.control->selectRound;
    // Plain means unturned and square-cornered; only then can the mask be filled as one
    // axis-aligned block.
    const bool plain = angle == 0.0 && !round;
    Tile8& mask = t.select->mask;
    // The drag box truncated to integers; ClipFillInfo below cuts it to the mask and reports false
    // when nothing is left.
    TClipFillInfo clip{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    // Both sizes must be zero here; a plain rectangle can still end up empty when clipping leaves
    // nothing.
    bool empty = w * h == 0 && rw * rh == 0;
    if (plain && !ClipFillInfo(mask.ClipSize(), &clip)) empty = true;
    if (empty) return EmptyShape(e, t);

    // Turned: a square covering the shape at any angle; plain: the clipped box; rounded but
    // unturned: the truncated drag box without clipping.
    NRECT update = angle != 0.0 ? TurnedSquare(cx, cy, rw, rh)
                                : (plain ? NRECT(clip.x, clip.y, clip.w, clip.h)
                                         : NRECT(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                                 static_cast<int>(h)));
    static const char* const kLabels[3] = {"Select (Rect)", "Select (+Rect)", "Select (-Rect)"};
    // Taken before Push and the clear, so Notify can include the area the old selection covered.
    const NRECT before = mask.AllocatedRect();
    // Recorded before the mask changes, so undo gets back the old pixels.
    t.Push(op, update, Label(kLabels, op));
    if (op == kSelectNew) {
        mask.Clear();
        // Only a new plain rectangle keeps the rectangle type; adding to or subtracting from any
        // selection makes it a general shape.
        t.select->type = plain ? SelectTypeRect : SelectTypeShape;
    } else {
        t.select->type = SelectTypeShape;
    }
    const uint8_t value = ShapeValue(op);
    if (plain) {
        CFillInfo<TBpp8> fill;
        fill.type = kFillCopy;
        fill.color = TBpp8(value);
        // The copy fill overwrites the clipped block with 255 or 0 whatever the mask held there.
        mask.Fill(&fill, clip.x, clip.y, clip.w, clip.h);
    } else {
        CShape shape;
        if (round) {
            // Both shapes are centred on the drag box, sized rw × rh and turned by the view angle;
            // rounded corners use selectRoundRatio.
            shape.RoundRect(cx, cy, rw, rh, angle, t.control->selectRoundRatio);
        } else {
            shape.Rect(cx, cy, rw, rh, angle);
        }
        CPolygonInfo info = t.PolygonOptions();
        FillPolygon(&info, &mask, shape.vertex, TBpp8(value), 255);
    }
    if (op == kSelectNew && plain) {
        // A new plain rectangle needs only the outline of its block; every other case rebuilds the
        // outline from the whole mask, since the result can be any shape.
        t.select->ants.GetRegionRect(&mask, clip.x, clip.y, clip.w, clip.h);
    } else {
        t.select->ants.GetRegion(&mask);
    }
    Notify(t, op, true, update, before);
    return 0;
}

// The ellipse always goes through the polygon fill, so its selection type is always shape, even
// for a new selection.
uint32_t EventSelectEllipse(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, int32_t op) {
    if (EventLocked()) return 0;
    ShapeTarget t(e);
    if (!t.Valid()) return 0;
    AlignDrag(x, y, w, h);
    const double cx = x + w * 0.5, cy = y + h * 0.5;
    const double angle = t.Angle();
    if (w * h == 0 && rw * rh == 0) return EmptyShape(e, t);
    // Unturned, the drag box grows by 2 pixels on each side: x 10, y 20, w 30, h 40 give (8, 18,
    // 34, 44).
    const NRECT update = angle != 0.0 ? TurnedSquare(cx, cy, rw, rh)
                                      : NRECT(static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(w) + 4,
                                              static_cast<int>(h) + 4);
    static const char* const kLabels[3] = {"Select (Ellipse)", "Select (+Ellipse)", "Select (-Ellipse)"};
    Tile8& mask = t.select->mask;
    const NRECT before = mask.AllocatedRect();
    t.Push(op, update, Label(kLabels, op));
    if (op == kSelectNew) mask.Clear();
    t.select->type = SelectTypeShape;
    CShape shape;
    // Turned, the ellipse takes the rw × rh size; unturned, the drag box's own w × h.
    if (angle != 0.0) {
        shape.Ellipse(cx, cy, rw, rh, angle);
    } else {
        shape.Ellipse(cx, cy, w, h, 0.0);
    }
    CPolygonInfo info = t.PolygonOptions();
    FillPolygon(&info, &mask, shape.vertex, TBpp8(ShapeValue(op)), 255);
    Notify(t, op, true, update, before);
    t.select->ants.GetRegion(&mask);
    return 0;
}

// Fills the closed outline of the points; an empty list does nothing and records nothing.
uint32_t EventSelectPolygon(CMangaEvent* e, const TPointList& points, int32_t op) {
    if (EventLocked()) return 0;
    ShapeTarget t(e);
    if (!t.Valid() || points.empty()) return 0;
    NRECT update;
    bool first = true;
    // Grows a box from 1 × 1 cells at each truncated point: (3.7, 5.2) and (10.1, 2.9) give cells
    // at (3, 5) and (10, 2), so the box becomes x 3, y 2, w 8, h 4.
    for (const CVector2<double>& p : points) {
        const NRECT one(static_cast<int>(p.x), static_cast<int>(p.y), 1, 1);
        if (first) {
            update = one;
            first = false;
        } else {
            const int x0 = std::min(update.x, one.x), y0 = std::min(update.y, one.y);
            const int x1 = std::max(update.Right(), one.Right()), y1 = std::max(update.Bottom(), one.Bottom());
            update = NRECT(x0, y0, x1 - x0, y1 - y0);
        }
    }
    // The box of the truncated points, one pixel wider on every side.
    update = NRECT(update.x - 1, update.y - 1, update.w + 1, update.h + 1);
    static const char* const kLabels[3] = {"Select (Polygon)", "Select (+Polygon)", "Select (-Polygon)"};
    Tile8& mask = t.select->mask;
    const NRECT before = mask.AllocatedRect();
    t.Push(op, update, Label(kLabels, op));
    if (op == kSelectNew) mask.Clear();
    t.select->type = SelectTypeShape;
    TPoints vertices;
    // With selectRound the points become a Bezier outline, exported as a vertex list before the
    // fill.
    if (t.control->selectRound) {
        CBezierPath path;
        path.CreateShape(points, t.control->selectRoundRatio);
        path.ExportVertex(vertices);
    } else {
        vertices = points;
    }
    CPolygonInfo info = t.PolygonOptions();
    const TBpp8 value(ShapeValue(op));
    if (t.control->selectOddEven) {
        FillPolygon(&info, &mask, vertices, value, 255);
    } else {
        FillPolygonNZ(&info, &mask, vertices, value, 255);
    }
    // For a new selection the reported box is widened by the area the old selection occupied,
    // since the clear removed that too.
    NRECT notify = update;
    if (op == kSelectNew) notify.Add(&before);
    CMangaAct::SelectEdit(t.view, t.select, notify.x, notify.y, notify.w, notify.h);
    t.select->ants.GetRegion(&mask);
    return 0;
}

namespace {

// The wand's region from the active layer, in the layer's own pixels (a
// vector layer: canvas pixels of its rendered objects). False when nothing
// was flooded.
bool WandLayerRegion(CMangaEvent* e, CMangaLayer* layer, int x, int y, Tile8* result, TCallbackFunc callback) {
    const CMangaControl* c = e->Control();
    const int tolerance = c->wandTolerance;
    // A nonzero gap setting switches to the leak fill, for the four raster depths only; other
    // layer kinds then give no region.
    if (c->wandGap != 0) {
        if (!(layer->Is1Bpp() || layer->Is8Bpp() || layer->Is32Bpp() || layer->Is64Bpp())) return false;
        result->Resize(layer->Width(), layer->Height());
        return CMangaWand::LayerLeak(e, x, y, layer, nullptr, result);
    }
    // A 32-bit layer without materials is flooded straight from its pixels, with no copy.
    if (layer->Is32Bpp() && !layer->overlay.Exists()) {
        result->Resize(layer->Width(), layer->Height());
        return FillBucket(&layer->image32, result, x, y, TBpp8(255), tolerance, nullptr);
    }
    if (layer->Is32Bpp() || layer->Is64Bpp()) {
        // Materials drawn over the pixels, or a 64-bit store read as 32 bits.
        Tile32 copy;
        // A failed allocation ends the wand with no region.
        if (!copy.Resize(layer->Width(), layer->Height())) return false;
        PlaceLayerStore(layer, &copy, 0, 0);
        result->Resize(layer->Width(), layer->Height());
        return FillBucket(&copy, result, x, y, TBpp8(255), tolerance, nullptr);
    }
    if (layer->Is8Bpp()) {
        result->Resize(layer->Width(), layer->Height());
        return FillBucket(&layer->image8, result, x, y, TBpp8(255), tolerance, nullptr);
    }
    if (layer->Is1Bpp()) {
        result->Resize(layer->Width(), layer->Height());
        return FillBucket(&layer->image1, result, x, y, TBpp8(255), tolerance, nullptr);
    }
    // A vector layer is first rendered into a canvas-sized image, which the fill then floods.
    if (layer->IsVector()) {
        CMangaEngine* doc = e->Core();
        Tile32 objects;
        if (!objects.Resize(doc->width, doc->height)) return false;
        layer->RenderObjects(&objects, callback);
        result->Resize(doc->width, doc->height);
        return FillBucket(&objects, result, x, y, TBpp8(255), tolerance, nullptr);
    }
    // Any other layer kind has nothing to flood.
    return false;
}

// Ends the progress display on every path out of the wand.
struct ProgressScope {
    ProgressScope() { BeforeProgress(true); }
    ~ProgressScope() { AfterProgress(); }
    // Copies are deleted, so each BeforeProgress is matched by exactly one AfterProgress.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

}  // namespace

// Flow: flood a region into result, grow or shrink it by amount pixels, optionally smooth it, then
// blend it into the selection mask by add or subtract. Returns 0 on every path.
uint32_t EventSelectWand(CMangaEvent* e, int x, int y, int32_t op, int amount, TCallbackFunc callback) {
    CCommandLock lock;
    // Another command holds the lock, so the click does nothing.
    if (!lock.Held()) return 0;
    ShapeTarget t(e);
    if (!t.Valid()) return 0;
    ProgressScope progress;
    const CMangaControl* c = t.control;
    Tile8 result;
    bool filled = false;
    int ox = 0, oy = 0;
    // Type 0 floods from the document as a whole at canvas size; type 1 floods the active layer
    // alone; any other type leaves filled false and ends below.
    if (c->wandType == 0) {
        result.Resize(t.doc->width, t.doc->height);
        if (c->wandGap == 0) {
            filled = CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(t.doc, &result, x, y, TBpp8(255),
                                                                       c->wandTolerance, c->wandRef, nullptr, nullptr);
            t.doc->ClearCache();
        } else {
            const Tile8& m = t.select->mask;
            const bool inside = x >= 0 && y >= 0 && x < m.Width() && y < m.Height();
            // The mask value under the click, 0 when the click falls outside the mask.
            const int here = inside ? m.PixelGet(x, y).value : 0;
            // The last argument holds only when wandRef is on and the clicked pixel is unselected.
            filled = CMangaWand::CanvasLeak(e, x, y, CMangaAct::ActiveLayer(t.doc), &result, c->wandRef && here == 0);
        }
    } else if (c->wandType == 1) {
        if (CMangaLayer* layer = CMangaAct::ActiveLayer(t.doc)) {
            // The click moves into the layer's own pixels; ox and oy move the result back onto the
            // canvas later.
            ox = layer->OfsX();
            oy = layer->OfsY();
            filled = WandLayerRegion(e, layer, x - ox, y - oy, &result, callback);
        }
    }
    // A failed fill stops here whatever the amount: growing nothing would
    // only clear or keep the selection under a new record.
    if (!filled) return 0;
    // Growing and shrinking run as two passes, across then down, through a temporary mask; a
    // negative amount shrinks by its size, so -3 shrinks by 3.
    if (amount > 0) {
        Tile8 across;
        ExtendX(&result, &across, amount, callback);
        ExtendY(&across, &result, amount, callback);
    } else if (amount < 0) {
        Tile8 across;
        ShrinkX(&result, &across, -amount, callback);
        ShrinkY(&across, &result, -amount, callback);
    }
    // From here on the progress can no longer be cancelled, before the selection starts to change.
    DisableCancelProgress();
    if (c->wandAA) {
        const NRECT r = result.AllocatedRect();
        FilterAA(&result, &r);
    }
    const win::HCURSOR cursor = BeginWaitCursor();
    // Only the allocated part of result is copied: region is in result's coordinates and update is
    // the same box moved by the layer offset. Example: region (10, 20, 50, 40) with ox 5, oy -3
    // gives update (15, 17, 50, 40).
    const NRECT region = result.AllocatedRect();
    NRECT update = region;
    update.Move(ox, oy);
    static const char* const kLabels[3] = {"Select (Auto)", "Select (+Auto)", "Select (-Auto)"};
    Tile8& mask = t.select->mask;
    t.Push(op, update, Label(kLabels, op));
    t.select->type = SelectTypeShape;
    CBltInfo<TBpp8> info;
    info.opacity = 255;
    // Subtract removes the flooded pixels from the mask; new and add both blend with Add, the new
    // case onto a cleared mask.
    info.type = op == kSelectSub ? TBltType::Sub : TBltType::Add;
    if (op == kSelectNew) {
        mask.Clear();
        mask.Blt(&info, update.x, update.y, &result, region.x, region.y, region.w, region.h);
        // A new selection is reported as fresh, an add or subtract as an edit of the changed box.
        CMangaAct::SelectEditNew(t.view, t.select, update.x, update.y, update.w, update.h);
    } else {
        mask.Blt(&info, update.x, update.y, &result, region.x, region.y, region.w, region.h);
        CMangaAct::SelectEdit(t.view, t.select, update.x, update.y, update.w, update.h);
    }
    t.select->ants.GetRegion(&mask);
    EndWaitCursor(cursor);
    return 0;
}

}  // namespace neet
