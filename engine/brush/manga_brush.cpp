// The brush object, its binding to a layer and the dab walk along the stroke.
#include "engine/brush/manga_brush.h"

#include <algorithm>
#include <cmath>

#include "engine/base/bench_timer.h"
#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/brush/brush_script.h"
#include "engine/brush/stroke_material.h"
#include "engine/document/density.h"
#include "engine/image/changed_rows.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

// Counts script-brush strokes: UpdateAll's path raises it in UpdateInit at every start or restart
// of a stroke of the script type.
std::atomic<int32_t> CBrushScript::m_count{0};

CMangaBrushProgramParam::CMangaBrushProgramParam() = default;
CMangaBrushProgramParam::~CMangaBrushProgramParam() = default;

// ---- CMangaBrushParam ----------------------------------------------------------

void CMangaBrushParam::Update(double cx, double cy, double r) {
    // The dab square is the circle's bounds grown by 2 on each side: cx = 10.5, cy = 4, r = 3
    // gives x = trunc(5.5) = 5, y = trunc(-1) = -1 and side trunc(10) = 10.
    const NRECT square(TruncSat(cx - r - 2), TruncSat(cy - r - 2), TruncSat(2 * r + 4), TruncSat(2 * r + 4));
    rect.Add(&square);
}

NRECT LimitedRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // With every edge within ±2^29, a width or height is at most 2^30, which still fits the int32
    // fields of NRECT.
    constexpr int64_t kLimit = int64_t{1} << 29;
    x0 = std::clamp(x0, -kLimit, kLimit);
    y0 = std::clamp(y0, -kLimit, kLimit);
    x1 = std::clamp(x1, -kLimit, kLimit);
    y1 = std::clamp(y1, -kLimit, kLimit);
    // Edges that clamp to the same value, such as two edges both beyond 2^29, leave nothing and
    // give the null rectangle.
    if (x1 <= x0 || y1 <= y0) return NRECT();
    return NRECT(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                 static_cast<int32_t>(y1 - y0));
}

NRECT PointsBounds(const std::vector<CVector2<double>>& points, int dx, int dy) {
    if (points.empty()) return NRECT();
    // Seeding the extremes from the first point means the loop needs no sentinel values.
    int64_t x0 = TruncSat(points[0].x), y0 = TruncSat(points[0].y), x1 = x0, y1 = y0;
    for (const auto& p : points) {
        const int64_t px = TruncSat(p.x), py = TruncSat(p.y);
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    // The right and bottom edges are exclusive, so +3 keeps 2 pixels past the last one. A single
    // point (4.7, 2.2) with no offset gives x from 2 to 7, covering pixels 2 … 6, which is 4 ± 2.
    return LimitedRect(x0 + dx - 2, y0 + dy - 2, x1 + dx + 3, y1 + dy + 3);
}

void CMangaBrushParam::UpdatePoints(const std::vector<CVector2<double>>& points, int dx, int dy) {
    // No points leave the accumulated rectangle untouched.
    if (points.empty()) return;
    const NRECT box = PointsBounds(points, dx, dy);
    rect.Add(&box);
}

// ---- construction and settings --------------------------------------------------

CMangaBrush::CMangaBrush()
    : tick_(NTick), dabNotes_(std::make_unique<CChangedRows>()), written_(std::make_unique<CChangedRows>()) {
    // Each type starts with its built-in renderer; SetRenderer may replace it per brush.
    for (int t = 0; t < kTypeCount; ++t) renderers_[t] = DefaultRenderer(t);
    // Reads tick_, so tick_ must already be set in the initialiser list.
    InitRandomTable();
}

CMangaBrush::~CMangaBrush() { FreeLua(); }

// tick_ is never null, because InitRandomTable and UpdateSeed call it without a check.
void CMangaBrush::SetTickSource(TTickSource tick) { tick_ = tick != nullptr ? tick : NTick; }

void CMangaBrush::SetRenderer(int t, TRenderer renderer) {
    // An index outside 0 … kTypeCount - 1 is ignored.
    if (t >= 0 && t < kTypeCount) renderers_[t] = renderer;
}

void CMangaBrush::InitRandomTable() {
    // The generator is reseeded before the table is refilled, so a fixed tick source gives the
    // same table every time.
    NSrand(static_cast<uint32_t>(tick_()));
    // The table always has exactly kRandomTableSize entries, whatever it held before.
    randomTable.assign(kRandomTableSize, 0);
    for (int32_t& v : randomTable) v = NRand();
}

void CMangaBrush::FreeScratch() {
    snapshot64_.reset();
    snapshot16_.reset();
    blurred32_.reset();
    blurred8_.reset();
    tip32_.reset();
    tip8_.reset();
    strip32_.reset();
    strip8_.reset();
    tile32_.reset();
}

// ---- binding ----------------------------------------------------------------------

void CMangaBrush::ClearSet(int d) {
    // Nulling all four sets leaves only the bound depth's set filled; WriteKey compares all four,
    // so a set left over from an earlier binding would count as a change.
    depth = d;
    buffer64 = {};
    buffer32 = {};
    buffer8 = {};
    buffer1 = {};
}

void CMangaBrush::Set64(Tile64* layer, Tile64* copy, CMangaDensity* density, Tile8* mask) {
    ClearSet(64);
    // The members are given in declaration order: layer, copy, mask, density16, color64.
    buffer64 = {layer, copy, mask, density ? &density->density16 : nullptr, density ? &density->color64 : nullptr};
}

void CMangaBrush::Set32(Tile32* layer, Tile32* copy, CMangaDensity* density, Tile8* mask) {
    ClearSet(32);
    buffer32.layer = layer;
    buffer32.copy = copy;
    buffer32.mask = mask;
    // Without a density object the work pointers stay null, and DabNotes then keeps no notes for
    // this binding.
    if (density == nullptr) return;
    buffer32.density8 = &density->density8;
    buffer32.density16 = &density->density16;
    buffer32.color32 = &density->color32;
    buffer32.color64 = &density->color64;
    buffer32.edgeA = &density->edgeA;
    buffer32.edgeB = &density->edgeB;
    buffer32.gauss32 = &density->gauss32;
}

void CMangaBrush::Set8(Tile8* layer, Tile8* copy, CMangaDensity* density, Tile8* mask) {
    ClearSet(8);
    buffer8.layer = layer;
    buffer8.copy = copy;
    buffer8.mask = mask;
    if (density == nullptr) return;
    buffer8.density8 = &density->density8;
    buffer8.density16 = &density->density16;
    buffer8.edgeA = &density->edgeA;
    buffer8.edgeB = &density->edgeB;
    buffer8.gauss8 = &density->gauss8;
}

void CMangaBrush::Set1(Tile1* layer, Tile1* copy, CMangaDensity* density, Tile8* mask) {
    ClearSet(1);
    buffer1.layer = layer;
    buffer1.copy = copy;
    buffer1.mask = mask;
    if (density == nullptr) return;
    buffer1.density8 = &density->density8;
    buffer1.density16 = &density->density16;
    buffer1.edgeA = &density->edgeA;
    buffer1.edgeB = &density->edgeB;
}

bool CMangaBrush::Drawable(TBrushType t, int d) {
    // On 1-bit layers six types are excluded: the watercolour ones, blur, finger and mix.
    if (d == 1) {
        return t != BRUSH_WC && t != BRUSH_BLUR && t != BRUSH_FINGER && t != BRUSH_MIX && t != BRUSH_BITMAP_WC &&
               t != BRUSH_SCATTER_WC;
    }
    // Only the density brushes have a write-back onto 64-bit layers: a stroke
    // of any other type would leave an undo record and an edited document
    // behind without a changed pixel.
    if (d == 64) return t == BRUSH_PEN || t == BRUSH_AIR || t == BRUSH_ERASER;
    // 32- and 8-bit layers accept every type.
    return true;
}

// ---- the walk -----------------------------------------------------------------

int CMangaBrush::GetUpdateIndex(CBrushStroke* stroke, int index, bool smooth) const {
    // Drawing lags behind the input: index 5 renders segment 3 (segment 2 with Bezier). Index 1
    // gives -1, meaning nothing is final yet.
    const int lag = stroke->useBezier ? 3 : 2;
    const int e = index - lag;
    // Smooths the point just after the segment being made final; for index 5 with lag 2 that is
    // point 4.
    if (e >= 0 && stroke->average3 && smooth) stroke->SetAverage3(index - lag + 1);
    return e;
}

bool CMangaBrush::UpdateAll(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int from, bool smooth, NRECT* out) {
    if (out != nullptr) out->SetNull();
    if (stroke == nullptr) return false;
    const int n = stroke->Count();
    // When no point was added since `from`, the first segment is rendered again, so a one-point
    // stroke still gets its dab.
    if (n <= from) return Update(stroke, info, 0, 1, out);
    from = std::max(from, 0);
    int start = 0, last = 0;
    // Every new point goes through GetUpdateIndex in order, so each gets its smoothing; the range
    // runs from the first new point's segment to the last one's.
    for (int i = from; i < n; ++i) {
        const int e = GetUpdateIndex(stroke, i, smooth);
        if (i == from) start = e;
        last = e;
    }
    // The tip and script types need a whole segment, so a negative start draws nothing and
    // firstPut makes the next update a restart.
    if (start < 0 && (type == BRUSH_PROGRAM || type == BRUSH_BITMAP || type == BRUSH_BITMAP_WC)) {
        firstPut = true;
        return false;
    }
    // For other types start may be negative: from = 0, n = 3, lag 2 gives indices -2, -1, 0 and
    // Update(-2, 1).
    return Update(stroke, info, start, last + 1, out);
}

bool CMangaBrush::GetUpdatePos(CMangaBrushParam& param, int index, double frac, double* segment, double* radius,
                               double* ratio) {
    *segment = 0.0;
    *radius = 0.0;
    *ratio = 0.0;
    const CBrushStroke* stroke = param.stroke;
    const CMangaBrushUpdateInfo* info = param.info;
    // Every output is already zeroed when this returns false.
    if (stroke == nullptr || info == nullptr || stroke->info == nullptr) return false;
    const CBrushInfo& brush = *stroke->info;
    double x, y, p, length;
    if (!stroke->GetInterpolate(index, frac, &x, &y, &p, &length)) return false;
    *segment = length;

    // Pressure is clamped to [0, 1]; a NaN pressure fails p > 0 and becomes 0.
    p = p > 0.0 ? std::min(p, 1.0) : 0.0;
    // For example p = 0.25 with exponent 0.5 becomes 0.5.
    if (info->pressureExponent != 1.0) p = std::pow(p, info->pressureExponent);
    p = brush.Control(p);
    // Damaged brush settings (a NaN control, alpha or size) or a sample off
    // every canvas give no dab instead of an undefined integer conversion.
    const double size = brush.Size(info->size, p) * 0.5;
    // Adding 0.45 before truncation rounds most values to nearest: alpha 1 gives 255; alpha 0.5
    // gives trunc(127.95) = 127.
    const double alpha = brush.alpha * 255 + 0.45;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size) || !std::isfinite(alpha) ||
        !std::isfinite(length))
        return false;
    double r = std::max(0.1, size);
    // Without anti-aliasing the radius is at least 0.5, so the dab can cover a pixel.
    if (!info->AA && r < 0.5) r = 0.5;
    if (brush.ExtendType()) r *= extendScale;

    int opacity = std::clamp(TruncSat(alpha), 0, 255);
    int pressureAlpha = 255;
    if (brush.pressTrans) {
        // With pressure transparency, opacity 255 at p = 0.5 becomes trunc(127.95) = 127.
        pressureAlpha = std::clamp(TruncSat(255 * p + 0.45), 0, 255);
        opacity = std::clamp(TruncSat(opacity * p + 0.45), 0, 255);
    }

    // Sub-sample along the direction of motion; large dabs use fewer samples.
    const double dx = std::fabs(x - lastX), dy = std::fabs(y - lastY);
    // The kernel sub-samples more along the dominant direction of motion. Exactly diagonal motion,
    // or none, uses resolution 11 instead.
    param.aaRes = 25;
    if (dx > dy)
        param.aaStepX = 5;
    else if (dy > dx)
        param.aaStepY = 5;
    else
        param.aaRes = 11;
    // Dabs of 250 pixels across or more reset both steps to 1 before choosing 4, using a coarser
    // resolution of 16.
    if (2 * r >= 250) {
        param.aaStepX = param.aaStepY = 1;
        param.aaRes = 16;
        if (dx > dy)
            param.aaStepX = 4;
        else if (dy > dx)
            param.aaStepY = 4;
        else
            param.aaRes = 11;
    }

    // Measured from the last placed dab, not the last sample, so skipped samples add to the gap.
    const double distance = std::hypot(x - lastX, y - lastY);
    *ratio = firstPut ? 1.0 : distance / r;
    param.radius = r;
    param.x = x;
    param.y = y;
    param.opacity = opacity;
    param.pressureAlpha = pressureAlpha;
    param.scale = 1.0;
    param.distance = distance;
    *radius = r;
    return true;
}

void CMangaBrush::UpdateInit(CBrushStroke* stroke, CMangaBrushUpdateInfo* info) {
    if (stroke == nullptr || stroke->Count() == 0) return;
    const CStrokePoint& first = stroke->points[0];
    CBrushInfo* brush = stroke->info;
    if (brush != nullptr && info != nullptr &&
        (type == BRUSH_WC || type == BRUSH_BITMAP_WC || type == BRUSH_SCATTER_WC)) {
        // The refill amount is read from property slot 1, 5 or 7 depending on the watercolour
        // type. A slot value of 30 gives c = 0.7.
        const int refill = type == BRUSH_WC ? 1 : type == BRUSH_BITMAP_WC ? 5 : 7;
        const double c = 1.0 - brush->prop.value[refill] / 100.0;
        std::vector<CVector2<double>> grid;
        // The sample grid is a square of side size / 2 (half the diameter) centred on the first
        // point.
        SetAveragePos(grid, first.x, first.y, info->size / 2);
        if (depth == 32 && buffer32.layer != nullptr) {
            brush->waterColor.Initialize32(PixelGetAverage(buffer32.layer, grid), info->color, c);
        } else if (depth == 8 && buffer8.layer != nullptr) {
            const uint32_t average = PixelGetAverage(buffer8.layer, grid).value;
            // The 8-bit average goes into bits 16 … 23 of the 32-bit colour that Initialize8
            // takes.
            brush->waterColor.Initialize8(TBpp32(average << 16), info->color, c);
        }
    }
    if (type == BRUSH_PROGRAM) ++CBrushScript::m_count;
    // The first dab's distance is measured from the stroke's first point.
    lastX = first.x;
    lastY = first.y;
}

bool CMangaBrush::Update(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int start, int end, NRECT* out) {
    NRECT unused;
    // A null out is redirected to a local, so the rest of the method can always write *out.
    if (out == nullptr) out = &unused;
    out->SetNull();
    if (stroke == nullptr || info == nullptr || stroke->info == nullptr || stroke->Count() == 0) return false;
    // The tips stay as they are for the whole update, dabs and write-back:
    // the brush panel may be loading others on its own thread.
    std::shared_lock<std::shared_mutex> tips;
    // Types in the range from bitmap to roller use tips. The read lock is held until return, over
    // every dab and the write-back.
    if (type >= BRUSH_BITMAP && type <= BRUSH_ROLLER && stroke->info->materials != nullptr)
        tips = stroke->info->materials->ReadLock();

    // A range that starts before the last end (a redraw), or at 0, restarts the stroke: with
    // lastEnd 5, start 3 restarts.
    if (start < lastEnd || start == 0) firstPut = true;
    lastEnd = end;
    // A restart resets the paint, the roller, the scratch images and the memory of composited
    // rows.
    if (firstPut) {
        UpdateInit(stroke, info);
        InitRoller();
        lastUpdate.SetNull();
        FreeScratch();
        ForgetComposited();
    }
    wroteLast_ = false;
    // kNoType (the state after construction) or a type without a renderer returns false with *out
    // null.
    const TRenderer draw = type >= 0 && type < kTypeCount ? renderers_[type] : nullptr;
    if (draw == nullptr) return false;

    const CBrushInfo* brush = stroke->info;
    CMangaBrushParam param(stroke, info, brush->Size(info->size, 1.0) / 2, brush->Size(info->size, 0.0) / 2);
    // noted begins true only when notes can be kept; any dab that changes pixels without noting
    // clears it.
    param.changes = DabNotes();
    bool noted = param.changes != nullptr;
    const bool dotLine = type == BRUSH_DOT_LINE || type == BRUSH_DOT_ERASER;
    const double threshold = GetUpdateStep(brush);

    MangaBench()->Begin(20);
    double t = start;
    int segmentStart = start;
    bool placedAny = false, programRan = false;
    while (t < end) {
        const int u = static_cast<int>(t);
        double segment, r, ratio;
        // A sample that cannot be a dab skips the rest of its segment.
        if (!GetUpdatePos(param, u, t - u, &segment, &r, &ratio)) {
            t = u + 1;  // no dab anywhere on this segment
            continue;
        }
        // In shape mode, entering a new segment puts t back on that segment's vertex.
        if (shapeMode && u != segmentStart) {
            // The next samples of a shape start exactly at its vertex.
            segmentStart = u;
            t = u;
        }
        // A zero-length segment is skipped whole.
        if (segment == 0) {
            t += 1;
            continue;
        }
        // The floor of 0.1 bounds the step computed from it below.
        segment = std::max(segment, 0.1);

        bool placed = false;
        const NRECT before = param.rect;
        param.noted = false;
        // The dot line draws at every sample; other types draw at a stroke's first dab or once the
        // gap reaches `threshold` radii.
        if (dotLine) {
            draw(*this, param, u, t, placed);
        } else if (firstPut || ratio >= threshold) {
            draw(*this, param, u, t, placed);
            programRan = programRan || type == BRUSH_PROGRAM;
        }
        // A drawn dab, or one that widened the rectangle, without notes makes PlanWriteBack
        // composite the whole rectangle.
        if (!param.noted && (placed || !(param.rect == before))) noted = false;
        // The first dab's rectangle grows to maxRadius + 8, so the size circle drawn by the view
        // is covered.
        if (info->showBrushSize && firstPut) {
            const double h = param.scale * param.maxRadius + 8;
            param.Update(param.x, param.y, h);
            if (programRan) param.Extend(TruncSat(h), TruncSat(h));
        }

        // The step is a percentage of the radius divided by the segment length: r = 10, k = 20,
        // segment 50 gives 0.04. With r = 100, k = 2, segment 5 it would be 0.4, which the 0.2 cap
        // limits to at least five samples per segment.
        double step = 1.0;
        if (!dotLine) {
            const double rr = std::max(r, 0.2);
            double k = type == BRUSH_AIR || type == BRUSH_WC ? 2 : rr < 15 ? 20 : 2;
            if (info->wholeRedraw) k = 1;
            step = std::min(0.2, rr * k / 100 / segment);
        }
        const double next = t + step;
        // When t + step rounds back to t, nextafter still advances t, so the loop ends.
        t = next > t ? next : std::nextafter(t, end);

        // Only a placed dab moves the reference point and ends the first-put state.
        if (placed) {
            lastX = param.x;
            lastY = param.y;
            firstPut = false;
            placedAny = true;
        }
    }
    MangaBench()->End(20);

    NRECT rect = param.rect;
    if (programRan) {
        // A script rectangle of 256 or more on either side sets luaMouseEvent.
        rect.Extend(2, 2);
        if (rect.w >= 256 || rect.h >= 256) luaMouseEvent = true;
    }
    *out = rect;
    // Nothing changed: no write-back, and lastUpdate and the stroke's rectangle keep their values.
    if (rect.IsNull() || rect.w <= 0 || rect.h <= 0) return false;

    MangaBench()->Begin(21);
    // writeOnly_ is set by the plan and read only during WriteBack; it is cleared right after.
    PlanWriteBack(rect, noted, info);
    WriteBack(stroke, info, &rect);
    writeOnly_ = nullptr;
    wroteLast_ = true;
    MangaBench()->End(21);

    stroke->updateRect.Add(&rect);
    lastUpdate = rect;
    scriptDirty.SetNull();
    // Can be false even with a rectangle, when dabs only widened it without placing.
    return placedAny;
}

// ---- what the write-back covers --------------------------------------------------

const CChangedRows* CMangaBrush::LastWritten() const {
    // Null after an update that wrote nothing, or when the notes were lost.
    return wroteLast_ && !written_->Lost() ? written_.get() : nullptr;
}

CMangaBrush::CWriteKey CMangaBrush::WriteKey(const CMangaBrushUpdateInfo* info) const {
    CWriteKey k;
    k.type = type;
    k.depth = depth;
    k.b64 = buffer64;
    k.b32 = buffer32;
    k.b8 = buffer8;
    k.b1 = buffer1;
    k.maskOffsetX = maskOffsetX;
    k.maskOffsetY = maskOffsetY;
    k.tmpEraser = tmpEraser;
    k.protectAlpha = protectAlpha;
    k.color = info->color;
    k.bgColor = info->bgColor;
    return k;
}

void CMangaBrush::ForgetComposited() {
    // Only rows in [compositedFirst_, compositedEnd_) can hold a span, so clearing that range
    // empties the whole table.
    for (int y = compositedFirst_; y < compositedEnd_; ++y) composited_[y] = {0, 0};
    compositedFirst_ = compositedEnd_ = 0;
}

CChangedRows* CMangaBrush::DabNotes() {
    // The renderers that note draw into these (edge pens into their pair,
    // which has the same size); notes into another size are lost.
    const Tile8* work8 = depth == 32 ? buffer32.density8 : depth == 8 ? buffer8.density8 : buffer1.density8;
    int w = 0, h = 0;
    if (depth == 64 && buffer64.density16 != nullptr) {
        w = buffer64.density16->Width();
        h = buffer64.density16->Height();
    } else if (depth != 64 && depth != 0 && work8 != nullptr) {
        w = work8->Width();
        h = work8->Height();
    } else {
        return nullptr;
    }
    // A failed resize gives no notes, which makes the update composite its whole rectangle.
    if (!dabNotes_->Fits(w, h) && !dabNotes_->Resize(w, h)) return nullptr;
    return dabNotes_.get();
}

namespace {

template <class TI>
bool LayerSize(const CImageTile<TI>* layer, int* w, int* h) {
    if (layer == nullptr) return false;
    *w = layer->Width();
    *h = layer->Height();
    return true;
}

}  // namespace

void CMangaBrush::PlanWriteBack(const NRECT& rect, bool noted, const CMangaBrushUpdateInfo* info) {
    writeOnly_ = nullptr;
    int lw = 0, lh = 0;
    // The size of the bound depth's layer; depth 0 or a null layer counts as unbound.
    const bool bound = depth == 64   ? LayerSize(buffer64.layer, &lw, &lh)
                       : depth == 32 ? LayerSize(buffer32.layer, &lw, &lh)
                       : depth == 8  ? LayerSize(buffer8.layer, &lw, &lh)
                       : depth == 1  ? LayerSize(buffer1.layer, &lw, &lh)
                                     : false;
    // Without a layer size, all memory is dropped and writeOnly_ stays null, so the whole
    // rectangle is written.
    if (!bound || (!written_->Fits(lw, lh) && !written_->Resize(lw, lh))) {
        written_->Lose();
        ForgetComposited();
        dabNotes_->Clear();
        return;
    }
    written_->Clear();
    NRECT r(rect);
    r.Clip(lw, lh);
    if (r.w <= 0 || r.h <= 0) {
        // Notes outside the layer: nothing to write, and rows elsewhere may
        // have changed work pixels under them.
        if (!dabNotes_->Empty()) ForgetComposited();
        dabNotes_->Clear();
        return;
    }
    const CWriteKey key = WriteKey(info);
    // Any change of binding, colours, offsets or flags makes the composited spans unknown.
    if (!(key == writeKey_)) {
        ForgetComposited();
        writeKey_ = key;
    }
    // A change of layer height rebuilds the per-row table.
    if (static_cast<int>(composited_.size()) != lh) {
        composited_.assign(static_cast<size_t>(lh), {0, 0});
        compositedFirst_ = compositedEnd_ = 0;
    }
    const CChangedRows& dab = *dabNotes_;
    // The write-back is limited only if every dab noted its changes and the notes are intact.
    const bool limited = noted && !dab.Lost();
    const int mx = maskOffsetX, my = maskOffsetY;
    const int x0 = r.x, x1 = r.x + r.w;
    bool escaped = false;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto& done = composited_[y];
        // A row with no known composite, or an unlimited update, is written across the whole
        // clipped width.
        if (!limited || done.first >= done.second) {
            written_->Mark(y, x0, x1);
        } else {
            // The part of the row not composited yet, then what the dabs changed.
            if (x0 < done.first) written_->Mark(y, x0, std::min(x1, done.first));
            if (done.second < x1) written_->Mark(y, std::max(x0, done.second), x1);
            // Notes are in canvas coordinates: row y + my, columns minus mx. With mx = 100 a
            // canvas span [150, 160) becomes layer columns [50, 60).
            dab.ForSpans(y + my, [&](int a, int b) {
                const int64_t la = int64_t{a} - mx, lb = int64_t{b} - mx;
                // A noted span reaching outside the rectangle's columns changed pixels no
                // write-back covers.
                if (la < x0 || lb > x1) escaped = true;
                written_->Mark(y, std::max<int64_t>(la, x0), std::min<int64_t>(lb, x1));
            });
        }
        // A disjoint span replaces the old one: done [0, 10) with [20, 30) becomes [20, 30). An
        // overlapping one merges: [0, 25) with [20, 30) becomes [0, 30).
        if (done.first >= done.second || x1 < done.first || done.second < x0) {
            done = {x0, x1};
        } else {
            done = {std::min(done.first, x0), std::max(done.second, x1)};
        }
    }
    written_->NoteRows(r.y, r.y + r.h);
    // The range of rows that may hold spans only grows until ForgetComposited.
    if (compositedFirst_ >= compositedEnd_) {
        compositedFirst_ = r.y;
        compositedEnd_ = r.y + r.h;
    } else {
        compositedFirst_ = std::min(compositedFirst_, r.y);
        compositedEnd_ = std::max(compositedEnd_, r.y + r.h);
    }
    // Noted rows outside the rectangle changed work pixels that no write-back
    // covered.
    for (int y = dab.FirstRow(); y < dab.EndRow() && !escaped; ++y)
        if (y - my < r.y || y - my >= r.y + r.h) dab.ForSpans(y, [&](int, int) { escaped = true; });
    // The notes are used up; the next update starts from none.
    dabNotes_->Clear();
    if (limited) writeOnly_ = written_.get();
    // Work pixels that changed unnoted, or outside the rectangle, may lie
    // under rows taken for composited: start afresh from the next update.
    if (!limited || escaped) ForgetComposited();
}

void CMangaBrush::WriteBack(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, const NRECT* rect) {
    // Dispatches on the bound depth; depth 0 writes nothing.
    switch (depth) {
    case 64: UpdateBlt64(stroke->info, info, rect); break;
    case 32: UpdateBlt32(stroke->info, info, rect); break;
    case 8: UpdateBlt8(stroke->info, info, rect); break;
    case 1: UpdateBlt1(stroke->info, rect); break;
    default: break;
    }
}

// ---- canvas averages ------------------------------------------------------------

TBpp32 CMangaBrush::PixelGetAverage(const Tile32* image, const std::vector<CVector2<double>>& points) {
    // No image or no points gives the zero pixel.
    if (image == nullptr || points.empty()) return TBpp32(0u);
    CAlphaSum<TBpp32> sum;
    for (const auto& p : points) sum.Add(image->PixelGet(TruncSat(p.x), TruncSat(p.y)));
    return sum.Mean(points.size());
}

TBpp8 CMangaBrush::PixelGetAverage(const Tile8* image, const std::vector<CVector2<double>>& points) {
    if (image == nullptr || points.empty()) return TBpp8(0);
    uint64_t sum = 0;
    // The sum is 64-bit, so any number of 8-bit samples fits; the mean truncates.
    for (const auto& p : points) sum += image->PixelGet(TruncSat(p.x), TruncSat(p.y)).value;
    return TBpp8(static_cast<uint8_t>(sum / points.size()));
}

void CMangaBrush::SetAveragePos(std::vector<CVector2<double>>& points, double x, double y, double size) {
    // 17 points per side span exactly `size`: size 32 gives step 2 and offsets -16 … 16. Points
    // are appended; the vector is not cleared.
    const double step = size / 16;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) points.emplace_back(x - size / 2 + j * step, y - size / 2 + i * step);
}

}  // namespace neet
