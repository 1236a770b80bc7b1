/*
 * Holds one vector object of a comic document and its edits: shapes kept as a rectangle, polygons,
 * frames and lines as vertices, strokes as stroke points, images and text as tiled pixel stores at
 * 32, 8 or 1 bpp with level chains, 3D scenes and the page template. The Set functions choose
 * prop.type and store the geometry; for pixel kinds OnImageUpdate then rebuilds the levels of the
 * store that bpp names and redraws the thumbnails. Every geometry edit branches on prop.type,
 * moving rect for rectangle kinds and the points through ForEachPoint for the others. RegionRect
 * gives the bounds that the thumbnail code renders over. Canvas size and dpi come from core, with
 * 0 × 0 and the default dpi when there is none.
 */
#include "engine/document/vector_object.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/document/align.h"
#include "engine/document/core.h"
#include "engine/document/layer_store.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"
#include "engine/image/rotate90.h"
#include "engine/image/tile_flip.h"

namespace neet {

namespace {

// The levels of a store rebuilt from its pixels: sized from the store, made
// by 2 × 2 averages, flat tiles freed.
template <class Store, class Chain>
void RebuildLevels(Store& store, Chain& chain) {
    // Sizing comes first, so the averages are written into levels that match the store's present
    // size.
    chain.Resize();
    chain.Update();
    chain.Optimize(0, 0, store.Width(), store.Height());
}

// A copy of a linear image as a tiled store.
template <class Store, class Linear>
void StoreFromLinear(Store& store, const Linear* img) {
    // The store takes the image's size, then the whole image is blitted to its origin.
    store.Resize(img->Width(), img->Height());
    CBltInfo<typename Store::PixelType> copy;  // Copy at full opacity
    // BltRect takes a non-const source pointer, hence the const_cast.
    BltRect(&copy, &store, 0, 0, const_cast<Linear*>(img), 0, 0, img->Width(), img->Height());
    store.Optimize(nullptr);
}

// Sums of pixel coordinates stay on the canvas's saturating scale.
int AddSat(int a, int b) { return TruncSat(static_cast<double>(a) + b); }

// Turns the thumbnail by the canvas operation.
template <class Img>
void TurnImage(Img& img, int op) {
    // The three rotations go through work as scratch; the two flips act in place over the whole
    // image through all; any other code leaves the image as it is.
    Img work;
    const NRECT all(0, 0, img.Width(), img.Height());
    switch (op) {
    case 0: RotRight(img, work, nullptr); break;
    case 1: RotLeft(img, work, nullptr); break;
    case 2: Rot180(img, work, nullptr); break;
    case 3: Mirror(&img, &all, nullptr); break;
    case 4: UpsideDown(&img, &all, nullptr); break;
    default: break;
    }
}

// The tiled counterpart of TurnImage, taking the same operation codes.
template <class Store>
void TurnStore(Store& store, int op) {
    Store work;
    switch (op) {
    case 0: RotRightTile(store, work, nullptr); break;
    case 1: RotLeftTile(store, work, nullptr); break;
    case 2: Rot180Tile(store, work, nullptr); break;
    case 3: MirrorTile(store, nullptr); break;
    case 4: UpsideDownTile(store, nullptr); break;
    default: break;
    }
}

// The canvas operations, in the order TurnImage and TurnStore take them.
enum TTurn : int { TurnRight = 0, TurnLeft = 1, TurnHalf = 2, TurnMirror = 3, TurnUpsideDown = 4 };

// Polygons, frames and lines keep their shape in vertices; strokes keep theirs in strokePoints.
bool IsVertexKind(int t) { return t == VectorPolygon || t == VectorFrame || t == VectorLine; }

// Calls fn(x, y) for every vertex or stroke point of the object.
template <class Fn>
void ForEachPoint(std::vector<CVector2<double>>& vertices, std::vector<CVectorStrokePoint>& strokes, int type, Fn fn) {
    // The type picks one list, so a stroke's vertices or a polygon's stroke points are never
    // touched, and for any other type fn is never called.
    if (IsVertexKind(type))
        for (CVector2<double>& v : vertices) fn(v.x, v.y);
    if (type == VectorStroke)
        for (CVectorStrokePoint& p : strokes) fn(p.x, p.y);
}

}  // namespace

// Each level chain is bound to its store before it is sized, so it starts sized to an empty store.
CMangaVector::CMangaVector() {
    mip32.SetBase(&image32);
    mip8.SetBase(&image8);
    mip1.SetBase(&image1);
    mip32.Resize();
    mip8.Resize();
    mip1.Resize();
}

CMangaVector::~CMangaVector() = default;

// Without a core the canvas is 0 × 0 and the dpi is the default.
int CMangaVector::CanvasWidth() const { return core != nullptr ? core->width : 0; }
int CMangaVector::CanvasHeight() const { return core != nullptr ? core->height : 0; }
int CMangaVector::CanvasDpi() const { return core != nullptr ? core->Dpi() : CMangaCore::kDefaultDpi; }

// Canvas dpi over image dpi, with a non-positive image dpi read as the default; an image at 300
// dpi on a 600 dpi canvas gives 2.0, so at zoom 1 its 100 pixels span 200 canvas pixels.
double CMangaVector::ImageRatio() const {
    const int dpi = prop.dpi > 0 ? prop.dpi : CMangaCore::kDefaultDpi;
    return static_cast<double>(CanvasDpi()) / dpi;
}

// Only images are scaled by zoom and dpi ratio; every other kind uses rect as stored.
double CMangaVector::ExtentW() const { return prop.type == VectorImage ? rect.w * prop.zoomx * ImageRatio() : rect.w; }
double CMangaVector::ExtentH() const { return prop.type == VectorImage ? rect.h * prop.zoomy * ImageRatio() : rect.h; }

// All three stores and their levels are counted, whichever one bpp names.
int64_t CMangaVector::Size() const {
    return image32.AllocatedBytes() + image8.AllocatedBytes() + image1.AllocatedBytes() + LevelBytes(mip32) +
           LevelBytes(mip8) + LevelBytes(mip1) + LinearBytes(thumb32) + LinearBytes(thumb8);
}

// Pixels are copied only for text and images, from the store bpp names; strokePoints only for
// strokes, vertices always.
void CMangaVector::Copy(const CMangaVector* src, CMangaCore* c) {
    core = c;
    // core is set first, so even a null or self source rebinds this object to c.
    if (src == nullptr || src == this) return;
    prop = src->prop;
    rot = src->rot;
    pendingRotation = src->pendingRotation;
    cut = src->cut;
    rect = src->rect;
    if (prop.type == VectorText || prop.type == VectorImage) {
        if (prop.type == VectorText) balloon.Copy(&src->balloon);
        bpp = src->bpp;
        // The levels are rebuilt from the copied pixels rather than copied.
        if (bpp == 32) image32.Copy(src->image32), RebuildLevels(image32, mip32);
        if (bpp == 8) image8.Copy(src->image8), RebuildLevels(image8, mip8);
        if (bpp == 1) image1.Copy(src->image1), RebuildLevels(image1, mip1);
        // An empty source keeps this object's own sourceData and sourceName.
        if (prop.type == VectorImage && !src->sourceData.empty()) {
            sourceData = src->sourceData;
            sourceName = src->sourceName;
        }
    }
    if (prop.type == Vector3D) {
        // This object gets its own list, and the scene is initialized with it after the scene
        // copy.
        objects3D = std::make_unique<CObjects3DList>();
        if (src->objects3D != nullptr) objects3D->Copy(src->objects3D.get());
        scene.Copy(&src->scene);
        scene.Initialize(objects3D.get());
    }
    vertices = src->vertices;
    if (prop.type == VectorStroke) strokePoints = src->strokePoints;
    thumb32.Copy(&src->thumb32);
    thumb8.Copy(&src->thumb8);
}

// --- making an object of a kind ---

void CMangaVector::SetRect(double x, double y, double w, double h) {
    // Width and height are kept as given, negative values included.
    prop.type = VectorRect;
    rect.Set(TruncSat(x), TruncSat(y), TruncSat(w), TruncSat(h));
}

void CMangaVector::SetEllipse(double x, double y, double w, double h) {
    prop.type = VectorEllipse;
    rect.Set(TruncSat(x), TruncSat(y), TruncSat(w), TruncSat(h));
}

void CMangaVector::SetFrameRect(double x, double y, double w, double h, double lineWidth) {
    prop.type = VectorFrameRect;
    // A negative size moves the corner to the other side: x 50 with w −20 becomes x 30, w 20.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    rect.Set(TruncSat(x), TruncSat(y), TruncSat(w), TruncSat(h));
    prop.lineWidth = TruncSat(lineWidth);
}

// The vertex list is replaced whole.
void CMangaVector::SetPolygon(const std::vector<CVector2<double>>& v, bool round, double roundRate) {
    prop.type = VectorPolygon;
    prop.round = round;
    prop.roundRate = roundRate;
    vertices = v;
}

void CMangaVector::SetLine(const std::vector<CVector2<double>>& v, bool round, double roundRate, double lineWidth) {
    prop.type = VectorLine;
    prop.lineWidth = TruncSat(lineWidth);
    prop.round = round;
    prop.roundRate = roundRate;
    vertices = v;
}

void CMangaVector::SetFrame(const std::vector<CVector2<double>>& v, double lineWidth) {
    prop.type = VectorFrame;
    prop.lineWidth = TruncSat(lineWidth);
    vertices = v;
}

// prop.m and strokeFlag are stored only; nothing here reads them.
void CMangaVector::SetStroke(const std::vector<CVectorStrokePoint>& points, double lineWidth, double m,
                             bool strokeFlag) {
    prop.type = VectorStroke;
    prop.lineWidth = TruncSat(lineWidth);
    prop.m = m;
    prop.strokeFlag = strokeFlag;
    strokePoints = points;
}

// A null image leaves the object unchanged; otherwise the other two stores keep whatever pixels
// they held.
template <class Store, class Source>
void CMangaVector::SetImage(Store& store, int depth, const Source* img, TVectorType kind) {
    if (img == nullptr) return;
    prop.type = kind;
    bpp = depth;
    // Same store type copies tile by tile; a linear image goes through StoreFromLinear.
    if constexpr (std::is_same_v<Store, Source>)
        store.Copy(*img);  // tile by tile
    else
        StoreFromLinear(store, img);
    // The box takes the image's pixel size at the origin, so callers that keep a position restore
    // it afterwards, as UpdateText does.
    rect.Set(0, 0, img->Width(), img->Height());
    OnImageUpdate();
}

void CMangaVector::SetImg32(const Tile32* img, TVectorType kind) { SetImage(image32, 32, img, kind); }
void CMangaVector::SetImg8(const Tile8* img, TVectorType kind) { SetImage(image8, 8, img, kind); }
void CMangaVector::SetImg1(const Tile1* img, TVectorType kind) { SetImage(image1, 1, img, kind); }
void CMangaVector::SetImg32(const CImage32* img, TVectorType kind) { SetImage(image32, 32, img, kind); }
void CMangaVector::SetImg8(const CImage8* img, TVectorType kind) { SetImage(image8, 8, img, kind); }
void CMangaVector::SetImg1(const CImage1* img, TVectorType kind) { SetImage(image1, 1, img, kind); }

// A null pointer or a non-positive size leaves sourceData empty; the name is stored in any case.
void CMangaVector::SetImg32Data(const uint8_t* bytes, int size, const std::wstring& name) {
    sourceData.assign(bytes, bytes + (bytes != nullptr && size > 0 ? size : 0));
    sourceName = name;
}

// Only bpp is set; no pixels, levels or thumbnails are made here.
void CMangaVector::SetText(const std::wstring& text) {
    prop.type = VectorText;
    prop.name = text;
    bpp = 32;
}

// OnImageUpdate here sizes the thumbnail by the comic branch of ResizeThumb.
void CMangaVector::SetComic(const std::wstring& name) {
    prop.type = VectorComic;
    prop.name = name;
    OnImageUpdate();
}

// A new scene starts at 640 × 480 with an empty object list of its own.
void CMangaVector::Set3D(const std::wstring& name) {
    prop.type = Vector3D;
    prop.name = name;
    rect.Set(0, 0, 640, 480);
    objects3D = std::make_unique<CObjects3DList>();
    scene.Initialize(objects3D.get());
}

// A bpp other than 32, 8 or 1 skips the levels but the thumbnails are still rebuilt.
void CMangaVector::OnImageUpdate() {
    switch (bpp) {
    case 32: RebuildLevels(image32, mip32); break;
    case 8: RebuildLevels(image8, mip8); break;
    case 1: RebuildLevels(image1, mip1); break;
    default: break;
    }
    // ResizeThumb sizes both thumbnails and clears them, white and zero, before they are drawn
    // again.
    ResizeThumb();
    UpdateThumb();
}

// --- geometry ---

void CMangaVector::SetOffset(int x, int y) {
    // Kinds outside TypeRect ignore this call.
    if (!prop.TypeRect()) return;
    rect.x = x;
    rect.y = y;
}

void CMangaVector::MoveOffset(int dx, int dy) {
    if (prop.TypeRect()) {
        // The box moves on the saturating integer scale, while points move in doubles.
        rect.x = AddSat(rect.x, dx);
        rect.y = AddSat(rect.y, dy);
    }
    ForEachPoint(vertices, strokePoints, prop.type, [&](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

// Only point kinds turn; a rectangle kind's box stays as it is.
void CMangaVector::AddRoting(double angle, double cx, double cy) {
    if (IsVertexKind(prop.type)) Rotate(vertices, cx, cy, angle);
    if (prop.type == VectorStroke) Rotate(strokePoints, cx, cy, angle);
}

// Rectangle kinds snap their top-left corner; vertex kinds snap each vertex on its own; strokes
// are not snapped.
void CMangaVector::SnapOffset(const CMangaAlign* align, const CMangaGrid* grid, double zoom, int dpi) {
    if (prop.TypeRect()) {
        double x = rect.x, y = rect.y;
        MangaSnapImage(align, grid, zoom, dpi, rect.x, rect.y, &x, &y);
        rect.x = TruncSat(x);
        rect.y = TruncSat(y);
    }
    if (IsVertexKind(prop.type))
        for (CVector2<double>& v : vertices) MangaSnapImage(align, grid, zoom, dpi, v.x, v.y, &v.x, &v.y);
}

// Boxes scale their size, images their zoom rather than their pixels, text only its position.
void CMangaVector::Resample(double sx, double sy, bool keepCorner) {
    const int t = prop.type;
    const auto scaleOffset = [&] {
        if (keepCorner) return;
        rect.x = TruncSat(rect.x * sx);
        rect.y = TruncSat(rect.y * sy);
    };
    if (t == VectorRect || t == VectorEllipse || t == VectorFrameRect || t == Vector3D) {
        scaleOffset();
        rect.w = TruncSat(rect.w * sx);
        rect.h = TruncSat(rect.h * sy);
    } else if (t == VectorImage) {
        scaleOffset();
        prop.zoomx *= sx;
        prop.zoomy *= sy;
    } else if (t == VectorText) {
        scaleOffset();
    } else if (IsVertexKind(t) || t == VectorStroke) {
        // The minimum is seeded from the first point, so no starting value can leak in.
        double minX = 0, minY = 0;
        bool first = true;
        ForEachPoint(vertices, strokePoints, t, [&](double& x, double& y) {
            minX = first ? x : std::min(minX, x);
            minY = first ? y : std::min(minY, y);
            first = false;
        });
        ForEachPoint(vertices, strokePoints, t, [&](double& x, double& y) {
            // With keepCorner points scale about their top-left minimum: minX 10, x 30, sx 2 gives
            // 50; otherwise about the canvas origin.
            if (keepCorner) {
                x = (x - minX) * sx + minX;
                y = (y - minY) * sy + minY;
            } else {
                x *= sx;
                y *= sy;
            }
        });
        // Widths scale by the mean factor: sx 2 and sy 1 turn width 4 into 6; polygons have none.
        if (t != VectorPolygon) prop.lineWidth = TruncSat(prop.lineWidth * (sx + sy) * 0.5);
    }
}

void CMangaVector::Turn(int op) {
    TurnImage(thumb32, op);
    TurnImage(thumb8, op);
    const int t = prop.type;
    const double W = CanvasWidth(), H = CanvasHeight();
    ForEachPoint(vertices, strokePoints, t, [&](double& x, double& y) {
        const double ox = x, oy = y;
        switch (op) {
        // A right turn sends (x, y) to (H − y, x), as the turned canvas is H wide.
        case TurnRight: x = H - oy, y = ox; break;
        case TurnLeft: x = oy, y = W - ox; break;
        case TurnHalf: x = W - ox, y = H - oy; break;
        case TurnMirror: x = W - ox; break;
        case TurnUpsideDown: y = H - oy; break;
        default: break;
        }
    });
    // Point kinds are finished here.
    if (!prop.TypeRect()) return;
    const double w = ExtentW(), h = ExtentH();
    const int x = rect.x, y = rect.y;
    switch (op) {
    // On a 1000 × 800 canvas a box at (100, 50) sized 200 × 100 turns right to (650, 100) sized
    // 100 × 200.
    case TurnRight: rect.Set(TruncSat(H - (y + h)), x, rect.h, rect.w); break;
    case TurnLeft: rect.Set(y, TruncSat(W - (x + w)), rect.h, rect.w); break;
    case TurnHalf: rect.Set(TruncSat(W - (x + w)), TruncSat(H - (y + h)), rect.w, rect.h); break;
    case TurnMirror: rect.x = TruncSat(W - (x + w)); break;
    case TurnUpsideDown: rect.y = TruncSat(H - (y + h)); break;
    default: break;
    }
    // OnImageUpdate also redraws the thumbnail turned above from the turned pixels.
    if (t == VectorImage) {
        // Every store, whichever bpp names: they stay the same size.
        TurnStore(image32, op);
        TurnStore(image8, op);
        TurnStore(image1, op);
        OnImageUpdate();
    } else if (t == VectorText && (op == TurnRight || op == TurnLeft)) {
        // The text itself does not turn: rendered again, its box takes the
        // image's size back, so that its area and hit tests fit the pixels.
        // Pixels that came without lines to draw them from are kept, their
        // box given back their size.
        if (balloon.LineNum() > 0)
            neet::UpdateText(this, &balloon);
        else
            std::swap(rect.w, rect.h);
    }
}

void CMangaVector::RotRight() { Turn(TurnRight); }
void CMangaVector::RotLeft() { Turn(TurnLeft); }
void CMangaVector::Rot180() { Turn(TurnHalf); }
void CMangaVector::Mirror() { Turn(TurnMirror); }
void CMangaVector::UpsideDown() { Turn(TurnUpsideDown); }

// Boxes centre by rect.w and rect.h, halved in integers, not by the image extent.
void CMangaVector::MoveCenter() {
    const double W = CanvasWidth(), H = CanvasHeight();
    if (prop.TypeRect()) {
        rect.x = TruncSat(W * 0.5 - rect.w / 2);
        rect.y = TruncSat(H * 0.5 - rect.h / 2);
        return;
    }
    // Point kinds move by the canvas centre minus the mean of their points.
    double sumX = 0, sumY = 0;
    int n = 0;
    ForEachPoint(vertices, strokePoints, prop.type, [&](double& x, double& y) {
        sumX += x;
        sumY += y;
        ++n;
    });
    // With no points there is nothing to move, and no division by zero.
    if (n == 0) return;
    // Points (0, 0) and (10, 0) on a 100 × 100 canvas have mean (5, 0), so they move by (45, 50).
    const double mx = W * 0.5 - sumX / n, my = H * 0.5 - sumY / n;
    ForEachPoint(vertices, strokePoints, prop.type, [&](double& x, double& y) {
        x += mx;
        y += my;
    });
}

// Eight handles clockwise from the top-left: even indices are corners, odd ones edge midpoints;
// any other index gives the origin.
CVector2<double> CMangaVector::RectVertex(int i) const {
    const double x = rect.x, y = rect.y, w = ExtentW(), h = ExtentH();
    switch (i) {
    case 0: return {x, y};
    case 1: return {x + w / 2, y};
    case 2: return {x + w, y};
    case 3: return {x + w, y + h / 2};
    case 4: return {x + w, y + h};
    case 5: return {x + w / 2, y + h};
    case 6: return {x, y + h};
    case 7: return {x, y + h / 2};
    default: return {0, 0};
    }
}

// The stored corner with the extent, so an image's handles span its zoomed size.
NRECT CMangaVector::RectVertexRect() const { return NRECT(rect.x, rect.y, TruncSat(ExtentW()), TruncSat(ExtentH())); }

NRECT CMangaVector::RegionRect() const {
    // The 1 × 1 pixels at the truncated points, in doubles so that points
    // far apart (damaged files) cannot overflow the sizes.
    bool any = false;
    double lo[2] = {}, hi[2] = {};
    const auto addPoints = [&](const auto& points) {
        for (const auto& p : points) {
            // Clamping before truncation keeps each value within kPixelLimit.
            const double v[2] = {std::trunc(ClampSat(p.x, kPixelLimit)), std::trunc(ClampSat(p.y, kPixelLimit))};
            for (int k = 0; k < 2; ++k) {
                // Points (2.7, 3) and (5, 1) give lo (2, 1) and hi (6, 4), a 4 × 3 box at (2, 1).
                lo[k] = any ? std::min(lo[k], v[k]) : v[k];
                hi[k] = any ? std::max(hi[k], v[k] + 1) : v[k] + 1;
            }
            any = true;
        }
    };
    const auto fromPoints = [&](double gx, double gy) {
        if (!any) return NRECT();
        // The margin is added on every side: a margin of 2 grows a 4 × 3 box at (2, 1) to 8 × 7 at
        // (0, −1).
        const int x = TruncSat(lo[0] - gx), y = TruncSat(lo[1] - gy);
        return NRECT(x, y, TruncSat(hi[0] + gx - x), TruncSat(hi[1] + gy - y));
    };
    NRECT r;
    switch (prop.type) {
    case VectorRect:
    case VectorEllipse:
    case VectorFrameRect:
    case VectorText:
    case Vector3D: r = rect; break;
    case VectorImage: {
        const double ratio = ImageRatio();
        // An image covers its pixels times zoom, dpi ratio and repeat counts.
        r.Set(rect.x, rect.y, TruncSat(prop.zoomx * ratio * prop.repeatx * rect.w),
              TruncSat(rect.h * prop.repeaty * ratio * prop.zoomy));
        break;
    }
    case VectorPolygon:
        addPoints(vertices);
        r = fromPoints(0, 0);
        // Round polygons grow by an eighth of the bare box on each side.
        if (prop.round) r = fromPoints(r.w / 8, r.h / 8);
        break;
    case VectorLine:
        addPoints(vertices);
        r = fromPoints(prop.lineWidth, prop.lineWidth);
        break;
    case VectorFrame:
        addPoints(vertices);
        r = fromPoints(0, 0);
        break;
    case VectorStroke:
        addPoints(strokePoints);
        r = fromPoints(prop.lineWidth, prop.lineWidth);
        break;
    case VectorComic: r.Set(0, 0, CanvasWidth(), CanvasHeight()); break;
    default: break;
    }
    // A null box becomes 1 × 1 at the origin and a zero side becomes 1, so UpdateThumb's division
    // by r.w and r.h never divides by zero.
    if (r.IsNull()) return NRECT(0, 0, 1, 1);
    if (r.w == 0) r.w = 1;
    if (r.h == 0) r.h = 1;
    return r;
}

// Always succeeds; the centre is halved in integers, so a 5-wide box at 0 centres at 2.
bool CMangaVector::RegionCenter(double* x, double* y) const {
    const NRECT r = RegionRect();
    if (x != nullptr) *x = r.x + r.w / 2;
    if (y != nullptr) *y = r.y + r.h / 2;
    return true;
}

// The cached anchors, then the midpoint of each with the next, the last paired with the first:
// four anchors give eight points, and none give none.
std::vector<CVector2<double>> CMangaVector::Anchor2() const {
    const std::vector<CVector2<double>>& a = cache.anchors;
    std::vector<CVector2<double>> out(a);
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        const CVector2<double>& p = a[i];
        const CVector2<double>& q = a[(i + 1) % n];
        out.emplace_back((p.x + q.x) * 0.5, (p.y + q.y) * 0.5);
    }
    return out;
}

bool UpdateText(CMangaVector* v, CTextBalloon* b) {
    if (v == nullptr || b == nullptr) return false;
    const int x = v->rect.x, y = v->rect.y;
    const int dpi = v->core != nullptr ? v->core->Dpi() : CMangaCore::kDefaultDpi;
    bool drawn;
    // Without anti-aliasing, edge or rotation the text is drawn as 1-bit pixels; otherwise the
    // colour and anti-aliasing are handed to the balloon and it is drawn at 32 bits.
    if (!v->prop.aa && b->edgePixel == 0 && b->rotRad == 0.0) {
        CImage1 bits;
        drawn = b->UpdateImage(&bits, dpi);
        v->SetImg1(&bits, VectorText);
    } else {
        b->textColor = v->prop.color;
        b->antiAlias = v->prop.aa;
        CImage32 pixels;
        drawn = b->UpdateImage(&pixels, dpi);
        v->SetImg32(&pixels, VectorText);
    }
    // SetImg moved the box to the origin, so the saved corner is put back.
    v->rect.x = x;
    v->rect.y = y;
    // The thumbnails are redrawn after the corner is restored.
    v->ResizeThumb();
    v->UpdateThumb();
    // The result is the balloon's, though the object's pixels were replaced either way.
    return drawn;
}

}  // namespace neet
