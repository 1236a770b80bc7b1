// Drawing one vector object into a linear 32-bit image: the outline cache in
// output pixels, then the fill, blit or template drawing of the kind.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/base/bezier.h"
#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/document/align.h"
#include "engine/document/core.h"
#include "engine/document/vector_object.h"
#include "engine/image/blt_rot.h"
#include "engine/image/draw_line.h"
#include "engine/image/fill.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

using Points = std::vector<CVector2<double>>;

constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kWhite{0xFFFFFFFFu};

// Scales from files or callers that are not finite positive numbers draw
// nothing.
bool UsableScale(double s) { return std::isfinite(s) && s > 0; }
bool UsableScale(const CRenderVectorInfo* info) { return UsableScale(info->sx) && UsableScale(info->sy); }

// A canvas point in output pixels.
CVector2<double> Mapped(const CRenderVectorInfo* info, double x, double y) {
    return {(x + info->dx) * info->sx + info->ox, (y + info->dy) * info->sy + info->oy};
}

Points MappedPoints(const CRenderVectorInfo* info, const Points& points) {
    Points out;
    out.reserve(points.size());
    for (const CVector2<double>& p : points) out.push_back(Mapped(info, p.x, p.y));
    return out;
}

// A 1-pixel line across the whole image.
void ColumnLine(CImage32* image, double x, TBpp32 colour, unsigned char opacity) {
    DrawLine(image, x, 0.0, x, image->Height() - 1.0, colour, opacity);
}
void RowLine(CImage32* image, double y, TBpp32 colour, unsigned char opacity) {
    DrawLine(image, 0.0, y, image->Width() - 1.0, y, colour, opacity);
}

// The panel gap around a frame's outline (its second ring) while frames are
// edited: red guide lines and the gap filled pale red.
void DrawFrameEdit(CImage32* image, const CRenderVectorInfo* info, const Points& inner, CPolygonInfo* polygon) {
    constexpr unsigned char kLine = 128, kGap = 48;
    double x, y, w, h;
    if (IsRect(inner, &x, &y, &w, &h)) {
        for (double c : {x - 1, x, x + w, x + w - 1}) ColumnLine(image, c, kRed, kLine);
        for (double r : {y - 1, y, y + h, y + h - 1}) RowLine(image, r, kRed, kLine);
        CFillInfo<TBpp32> fill;
        fill.type = kFillBlendDA;
        fill.color = kRed;
        fill.opacity = kGap;
        image->Fill(&fill, TruncSat(x - info->gapX), TruncSat(y - info->gapY), TruncSat(w + 2.0 * info->gapX),
                    TruncSat(h + 2.0 * info->gapY));
        return;
    }
    const int n = static_cast<int>(inner.size());
    if (info->activeVertex >= 0 && info->activeVertex < n) {
        const CVector2<double>& v = inner[info->activeVertex];
        ColumnLine(image, v.x, kRed, kLine);
        ColumnLine(image, v.x + 1, kRed, kLine);
        RowLine(image, v.y, kRed, kLine);
        RowLine(image, v.y + 1, kRed, kLine);
    }
    if (n < 3) return;
    CVector2<double> c(0, 0);
    for (const CVector2<double>& p : inner) c.x += p.x, c.y += p.y;
    c.x /= n;
    c.y /= n;
    // Each edge moved away from the centre by the gap along the axis it
    // does not mostly run along.
    std::vector<CLine> edges;
    edges.reserve(inner.size());
    for (int i = 0; i < n; ++i) {
        const CVector2<double>& a = inner[i];
        const CVector2<double>& b = inner[(i + 1) % n];
        CLine e(a.x, a.y, b.x, b.y);
        if (std::fabs(a.x - b.x) < std::fabs(a.y - b.y)) {
            const double d = c.x > (a.x + b.x) * 0.5 ? -info->gapX : info->gapX;
            e.x0 += d;
            e.x1 += d;
        } else {
            const double d = c.y > (a.y + b.y) * 0.5 ? -info->gapY : info->gapY;
            e.y0 += d;
            e.y1 += d;
        }
        edges.push_back(e);
    }
    Points gap(inner.size());
    for (int i = 0; i < n; ++i)
        if (!edges[i].GetCrossPoint(&edges[(i + 1) % n], &gap[i])) return;  // two parallel neighbours
    FillPolygon(polygon, image, gap, kRed, kGap);
}

// Unrotated, unrounded rectangles: whole pixels, no polygon set-up. At full
// opacity the pixels are replaced, alpha included.
void FillBox(CImage32* image, const CRenderVectorInfo* info, const NRECT& r, TBpp32 color, uint8_t alpha) {
    const CVector2<double> p = Mapped(info, r.x, r.y);
    CFillInfo<TBpp32> fill;
    fill.type = alpha == 255 ? kFillCopy : kFillBlendDA;
    fill.color = TBpp32((static_cast<uint32_t>(alpha) << 24) | (color.value & 0xFFFFFFu));
    fill.opacity = 255;
    image->Fill(&fill, FloorSat(p.x), FloorSat(p.y), CeilSat(r.w * info->sx), CeilSat(r.h * info->sy));
}

// Mipmap level k (1 … 9) of the chain for the scale f: 0.5^(k+1) < f ≤ 0.5^k;
// 0 (the store itself) above 0.5 and at or below 0.5^10.
int LevelOf(double f) {
    int k = 0;
    while (f <= 0.5 && k < 10) {
        f *= 2;
        ++k;
    }
    return k == 10 ? 0 : k;
}

// The copies of one image store at the remaining factors (fx, fy) of the
// source chosen, each copy a plain blit at exactly 1.0 and a stretch
// otherwise. Only copies that can reach the image are visited, so repeat
// counts from files cost nothing where nothing shows.
template <class Source>
void BlitCopies(CImage32* image, CBltInfo<TBpp32>* blt, Source* src, double fx, double fy, bool stretchAlways,
                double x0, double y0, int nx, int ny) {
    const int sw = src->Width(), sh = src->Height();
    const double dw = fx * sw, dh = fy * sh;
    if (!UsableScale(dw) || !UsableScale(dh)) return;
    const bool plain = fx == 1.0 && fy == 1.0 && !stretchAlways;
    // Copy j spans [x0 + j·dw, x0 + (j + 1)·dw): the ones meeting [0, width).
    const auto range = [](double origin, double size, double extent, int count, int* first, int* last) {
        *first = static_cast<int>(std::clamp(std::floor(-origin / size) - 1, 0.0, count - 1.0));
        *last = static_cast<int>(std::clamp(std::ceil((extent - origin) / size) + 1, 0.0, count - 1.0));
    };
    int j0, j1, i0, i1;
    range(x0, dw, image->Width(), nx, &j0, &j1);
    range(y0, dh, image->Height(), ny, &i0, &i1);
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            const int px = FloorSat(x0 + j * dw), py = FloorSat(y0 + i * dh);
            if (plain)
                BltRect(blt, image, px, py, src, 0, 0, sw, sh);
            else
                BltStrP(blt, image, px, py, dw, dh, *src, 0, 0, sw, sh);
        }
    }
}

// A store and its chain drawn at the factors (fx, fy): from the level of fx
// at the factors that remain. A 1-bit store has 8-bit levels, and read
// itself it is always stretched.
template <class Store, class Chain>
void BlitStore(CImage32* image, CBltInfo<TBpp32>* blt, Store& store, Chain& chain, double fx, double fy, double x0,
               double y0, int nx, int ny) {
    const int k = LevelOf(fx);
    if (k == 0) {
        constexpr bool kOneBit = std::is_same_v<typename Store::PixelType, TBpp1>;
        BlitCopies(image, blt, &store, fx, fy, kOneBit, x0, y0, nx, ny);
    } else {
        const double m = std::ldexp(1.0, k);
        BlitCopies(image, blt, chain.Level(k), fx * m, fy * m, false, x0, y0, nx, ny);
    }
}

}  // namespace

void CMangaVector::UpdateEdgeCache(CMangaVectorCache& out, CRenderVectorInfo* info) const {
    out.outline.clear();
    out.polygons.clear();
    if (info == nullptr) return;
    if (info->anchors) out.anchors.clear();
    const int t = prop.type;
    const bool box = t == VectorRect || t == VectorEllipse || t == VectorFrameRect || t == VectorImage ||
                     t == VectorText || t == Vector3D;
    if (info->anchors) {
        // Canvas coordinates moved by the live move; boxes and outlines close
        // on their first handle, lines stay open.
        const auto add = [&](const CVector2<double>& p) { out.anchors.emplace_back(p.x + info->dx, p.y + info->dy); };
        if (box) {
            for (int i = 0; i < kRectVertexMax; ++i) add(RectVertex(i));
            add(RectVertex(0));
        } else if (t == VectorPolygon || t == VectorFrame || t == VectorLine) {
            for (const CVector2<double>& v : vertices) add(v);
            if (t != VectorLine && !vertices.empty()) add(vertices.front());
        }
    }
    if (!UsableScale(info)) return;
    const double w = rect.w * info->sx, h = rect.h * info->sy;
    const CVector2<double> corner = Mapped(info, rect.x, rect.y);
    const double cx = corner.x + 0.5 * w, cy = corner.y + 0.5 * h;
    // Line widths follow the horizontal scale only.
    const double lineWidth = info->sx * prop.lineWidth;
    CShape shape;
    CShape2 frame;
    switch (t) {
    case VectorRect:
        if (prop.round)
            shape.RoundRect(cx, cy, w, h, rot, prop.roundRate);
        else
            shape.Rect(cx, cy, w, h, rot);
        out.outline = std::move(shape.vertex);
        break;
    case VectorEllipse:
        shape.Ellipse(cx, cy, w, h, rot);
        out.outline = std::move(shape.vertex);
        break;
    case VectorFrameRect: {
        const Points corners = {corner, {corner.x + w, corner.y}, {corner.x + w, corner.y + h}, {corner.x, corner.y + h}};
        frame.Frame(corners, std::max(1.0, lineWidth), true);
        out.polygons = std::move(frame.rings);
        break;
    }
    case VectorPolygon:
        out.outline = MappedPoints(info, vertices);
        if (prop.round) {
            CBezierPath path;
            path.CreateShape(out.outline, prop.roundRate);
            out.outline.clear();
            path.ExportVertex(out.outline);
        }
        break;
    case VectorLine:
        shape.NLine(MappedPoints(info, vertices), lineWidth);
        out.outline = std::move(shape.vertex);
        break;
    case VectorFrame:
        frame.Frame(MappedPoints(info, vertices), std::max(1.0, lineWidth), true);
        out.polygons = std::move(frame.rings);
        break;
    default: break;
    }
}

bool CMangaVector::RenderObject(CImage32* image, CRenderVectorInfo* info) {
    UpdateEdgeCache(cache, info);
    return RenderObjectMT(image, info, cache, -1);
}

bool CMangaVector::RenderObjectMT(CImage32* image, CRenderVectorInfo* info, CMangaVectorCache& edges, int slot) {
    if (image == nullptr || info == nullptr || !UsableScale(info)) return true;
    const bool aa = info->aaMode == 1 ? true : info->aaMode == 2 ? false : prop.aa;
    CPolygonInfo polygon;
    polygon.antiAlias = polygon.osaa = aa;
    const TBpp32 colour = prop.color;
    const uint8_t opacity = prop.alpha;
    switch (prop.type) {
    case VectorRect:
        if (rot != 0 || prop.round)
            FillPolygon(&polygon, image, edges.outline, colour, opacity);
        else
            FillBox(image, info, rect, colour, opacity);
        break;
    case VectorEllipse: FillPolygon(&polygon, image, edges.outline, colour, opacity); break;
    case VectorPolygon:
        if (prop.oddEven)
            FillPolygon(&polygon, image, edges.outline, colour, opacity);
        else
            FillPolygonNZ(&polygon, image, edges.outline, colour, opacity);
        break;
    case VectorLine:
    case VectorStroke: FillPolygonNZ(&polygon, image, edges.outline, colour, opacity); break;
    case VectorFrame:
    case VectorFrameRect: {
        // Panel borders along the axes stay sharp whatever the layer asks.
        double x, y, w, h;
        if (prop.type == VectorFrameRect || IsRect(vertices, &x, &y, &w, &h)) polygon.antiAlias = polygon.osaa = false;
        if (info->frameEdit && edges.polygons.size() >= 2) DrawFrameEdit(image, info, edges.polygons[1], &polygon);
        FillPolygon(&polygon, image, edges.polygons, colour, opacity);
        break;
    }
    case VectorImage: DrawImage(image, info, edges, slot); break;
    case VectorText:
        if (!info->skipText) DrawImage(image, info, edges, slot);
        break;
    case VectorComic: DrawComicTemplate(image, info); break;
    case Vector3D:
        if (!info->hideGuides && slot == -1) return Draw3D(image, info);
        break;
    default: break;
    }
    return true;
}

void CMangaVector::DrawImage(CImage32* image, const CRenderVectorInfo* info, CMangaVectorCache& edges, int slot) {
    const bool isImage = prop.type == VectorImage;
    const double ratio = isImage ? ImageRatio() : 1.0;
    const double fx = (isImage ? prop.zoomx : 1.0) * info->sx * ratio;
    const double fy = (isImage ? prop.zoomy : 1.0) * info->sy * ratio;
    if (!UsableScale(fx) || !UsableScale(fy)) return;
    const int nx = isImage ? std::max(1, prop.repeatx) : 1;
    const int ny = isImage ? std::max(1, prop.repeaty) : 1;
    const CVector2<double> o = Mapped(info, rect.x, rect.y);
    CBltInfo<TBpp32> blt;
    blt.type = TBltType::NormalDA;
    blt.opacity = prop.alpha;
    blt.cacheIndex = slot;
    if (bpp != 32) blt.color = prop.color;  // coverage painted in the object's colour
    int w = 0, h = 0;
    switch (bpp) {
    case 32:
        BlitStore(image, &blt, image32, mip32, fx, fy, o.x, o.y, nx, ny);
        w = image32.Width(), h = image32.Height();
        break;
    case 8:
        BlitStore(image, &blt, image8, mip8, fx, fy, o.x, o.y, nx, ny);
        w = image8.Width(), h = image8.Height();
        break;
    case 1:
        BlitStore(image, &blt, image1, mip1, fx, fy, o.x, o.y, nx, ny);
        w = image1.Width(), h = image1.Height();
        break;
    default: return;
    }
    // The handles of the first copy, closed.
    const double W = w * fx, H = h * fy;
    edges.outline.insert(edges.outline.end(), {{o.x, o.y},
                                               {o.x + W / 2, o.y},
                                               {o.x + W, o.y},
                                               {o.x + W, o.y + H / 2},
                                               {o.x + W, o.y + H},
                                               {o.x + W / 2, o.y + H},
                                               {o.x, o.y + H},
                                               {o.x, o.y + H / 2},
                                               {o.x, o.y}});
}

bool CMangaVector::Draw3D(CImage32* image, const CRenderVectorInfo* info) {
    sceneOrigin[0] = rect.x + info->dx;
    sceneOrigin[1] = rect.y + info->dy;
    const CVector2<double> o = Mapped(info, rect.x, rect.y);
    const NRECT screen(TruncSat(o.x), TruncSat(o.y), TruncSat(rect.w * info->sx), TruncSat(rect.h * info->sy));
    const NRECT bounds(0, 0, image->Width(), image->Height());
    NRECT visible;
    visible.GetAnd(&screen, &bounds);
    if (visible.IsNull() || visible.w <= 0 || visible.h <= 0) return false;
    CImage32 picture, shadow;
    if (!picture.Resize(visible.w, visible.h) || !shadow.Resize(visible.w, visible.h)) return true;
    picture.Fill(kWhite);
    shadow.Fill(kRed);
    scene.guide = info->anchors;
    scene.dimming = core != nullptr && core->align != nullptr && core->align->Brush() == AlignBrushPerspective;
    sceneClipOffset[0] = screen.x < visible.x ? screen.x : 0;
    sceneClipOffset[1] = screen.y < visible.y ? screen.y : 0;
    const NRECT placed(static_cast<int>(sceneClipOffset[0]), static_cast<int>(sceneClipOffset[1]), screen.w, screen.h);
    scene.Rasterlize(&picture, &shadow, &placed);
    CBltInfo<TBpp32> key;
    key.type = TBltType::Key;
    key.keyColor = kRed;
    key.opacity = 16;
    picture.Blt(&key, 0, 0, &shadow);
    image->Fill(screen.x, screen.y, screen.w, screen.h, kWhite);
    CBltInfo<TBpp32> over;
    over.type = TBltType::Normal;
    over.opacity = prop.alpha;
    image->Blt(&over, visible.x, visible.y, &picture);
    lastScreenRect = visible;
    return true;
}

}  // namespace neet
