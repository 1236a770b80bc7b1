#include "engine/document/layer_overlay.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/base/utility.h"
#include "engine/image/blt.h"
#include "engine/image/free_transform.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

using Point = CMangaLayerOverlayData::Point;
using Level = CMipmapTile<CImage32, CImage32>;

// A side scaled by f, halves away from zero, held inside the int range (and
// a NaN at 0) so that the conversion cannot overflow; ForceResolution then
// keeps it inside the canvas limits.
int ScaledSide(int side, double f) {
    const double v = std::round(side * f);
    return v > 0 ? static_cast<int>(std::min(v, double(kMaxCanvasSide) + 1)) : 0;
}

// A coordinate onto a whole pixel, halves away from zero; values from files
// beyond the pixel range stop at its edge and NaN becomes 0.
double RoundPixel(double v) { return std::round(ClampSat(v, kPixelLimit)); }

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

bool PlacementFinite(const CMangaLayerOverlayData& m) {
    return Finite(m.x, m.y) && Finite(m.mulx, m.muly) && std::isfinite(m.rot);
}

// A point of the image's own frame (origin at its centre) as placed.
Point Place(const CMangaLayerOverlayData& m, double px, double py) {
    const double c = std::cos(m.rot), s = std::sin(m.rot);
    const double sx = px * m.mulx, sy = py * m.muly;
    return {sx * c - sy * s + m.x, sx * s + sy * c + m.y};
}

// The closed outline a material is picked by and a frame drawn along: the
// four corners of an image or rectangle, the points of a polygon.
std::vector<Point> Outline(const CMangaLayerOverlayData& m) {
    if (m.kind == CMangaLayerOverlayData::KindFramePolygon) return m.points;
    std::vector<Point> c(4);
    m.GetCoordinate(c[0], c[1], c[2], c[3]);
    return c;
}

// The sign rule for a convex outline (edges included): inside while every
// edge sees the point on the same side.
bool InsideConvex(const std::vector<Point>& p, double px, double py) {
    const size_t n = p.size();
    int side = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const double c = (b.x - a.x) * (py - b.y) - (b.y - a.y) * (px - b.x);
        if (std::isnan(c)) return false;  // a placement that is not a number holds nothing
        const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
        if (s == 0) continue;
        if (side != 0 && s != side) return false;
        side = s;
    }
    return true;
}

// The crossing rule: a ray to the right crosses the outline an odd number of
// times. Holds for concave outlines too.
bool InsideCrossing(const std::vector<Point>& p, double px, double py) {
    const size_t n = p.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = p[i];
        const Point& b = p[j];
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// One image material as drawn into a tiled image: blended as it is at a
// whole-pixel position, or mapped through the corners of its placement.
// Drawing is split into bands of rows, so that the tile rows of the
// destination can be drawn by separate workers.
struct ImageDraw {
    Tile32* src = nullptr;
    bool blit = false;
    int x = 0;  // blit: the top-left corner on the destination
    int y = 0;
    CTexmapVertex corners;  // mapped: the placement's corners
    int sampling = 0;
    int top = 0;  // the destination rows it can reach
    int bottom = -1;

    // Blended at (x, y) without resampling.
    static ImageDraw Blit(Tile32& src, int x, int y) {
        ImageDraw d;
        d.src = &src;
        d.blit = true;
        d.x = x;
        d.y = y;
        d.top = y;
        d.bottom = y + src.Height() - 1;  // positions are saturated at 2^30
        return d;
    }

    // The whole of src centred on (cx, cy), turned and zoomed.
    static ImageDraw Map(Tile32& src, double cx, double cy, double rot, double zx, double zy, int sampling) {
        ImageDraw d;
        d.src = &src;
        d.sampling = sampling;
        CRotZoomTransform<Tile32, Tile32> t;
        t.ofsX = cx;
        t.ofsY = cy;
        t.rot = rot;
        t.zoomX = zx;
        t.zoomY = zy;
        t.flip = false;
        t.Export(0, 0, src.Width(), src.Height(), d.corners);
        double ymin = d.corners.Vertex(0)->y, ymax = ymin;
        for (int i = 1; i < d.corners.Num(); ++i) {
            ymin = std::min(ymin, d.corners.Vertex(i)->y);
            ymax = std::max(ymax, d.corners.Vertex(i)->y);
        }
        d.top = FloorSat(ymin);
        d.bottom = CeilSat(ymax);
        return d;
    }

    // The rows first … last of the drawing, through row cache `slot`.
    void Rows(Tile32& dst, int first, int last, int slot) const {
        if (bottom < first || top > last) return;
        if (blit) {
            const int y0 = std::max(first, y), y1 = std::min(last, bottom);
            CBltInfo<TBpp32> info;
            info.type = TBltType::NormalDA;
            info.opacity = 255;
            info.cacheIndex = slot;
            BltRect(&info, &dst, x, y0, src, 0, y0 - y, src->Width(), y1 - y0 + 1);
            return;
        }
        CTexmapInfo info;
        info.color = TBpp32(0xFF000000u);
        info.sampling = sampling;
        info.opacity = 255;
        CTexmapVertex own = corners;
        TexmapOldRows<Tile32, Tile32>(&info, &dst, src, nullptr, &own, first, last);
    }
};

// Draws the images in order, one job per tile row of dst; each job draws its
// rows of every image, so later images still cover earlier ones.
void DrawImages(Tile32& dst, const std::vector<ImageDraw>& draws) {
    if (draws.empty() || dst.Rows() <= 0) return;
    int top = INT_MAX, bottom = INT_MIN;
    for (const ImageDraw& d : draws) {
        top = std::min(top, d.top);
        bottom = std::max(bottom, d.bottom);
    }
    const int first = std::max(top, 0) >> kTileShift;
    const int last = std::min(bottom, dst.Height() - 1) >> kTileShift;
    if (bottom < 0 || first > last) return;
    RunTileRows(first, last, [&](int row, int slot) {
        const int y = row << kTileShift;
        for (const ImageDraw& d : draws) d.Rows(dst, y, y + kTileEdge - 1, slot);
    });
}

// How Update draws an image material: unscaled and unturned, blended at the
// floor of its centre less half its size; otherwise mapped from the level of
// its mean scale, bilinear. False when there is nothing to draw.
bool PlanImage(CMangaLayerOverlayData& m, ImageDraw* out) {
    const int w = m.image.Width(), h = m.image.Height();
    if (w <= 0 || h <= 0 || !PlacementFinite(m)) return false;
    const int a = FloorSat(m.x), b = FloorSat(m.y);
    if (m.IsNormal()) {
        *out = ImageDraw::Blit(m.image, a - w / 2, b - h / 2);
        return true;
    }
    const int level = CMangaLayerOverlay::ScaleLevel((m.mulx + m.muly) * 0.5);
    Tile32* src = level == 0 ? &m.image : m.imageMipmap.Level(level);
    if (src == nullptr) return false;
    const double f = std::ldexp(1.0, -level);
    *out = ImageDraw::Map(*src, a, b, m.rot, m.mulx / f, m.muly / f, 1);
    return true;
}

// A frame is a band of its width inside its outline, as the program's other
// panel frames are drawn.
void DrawFrame(Tile32& dst, const CMangaLayerOverlayData& m) {
    CShape2 band;
    band.Frame(Outline(m), m.fw, true);
    CPolygonInfo info;
    FillPolygon(&info, &dst, band.rings, m.color, 255);
}

}  // namespace

// ---- one material -------------------------------------------------------------

CMangaLayerOverlayData::CMangaLayerOverlayData() {
    imageMipmap.SetBase(&image);
    imageMipmap.Resize();
}

void CMangaLayerOverlayData::Copy(const CMangaLayerOverlayData* src) {
    if (src == nullptr || src == this) return;
    image.Copy(src->image);
    imageMipmap.Copy(src->imageMipmap);
    kind = src->kind;
    static_cast<CMangaLayerOverlayProp&>(*this) = *src;
}

int64_t CMangaLayerOverlayData::Size() const {
    int64_t bytes = image.AllocatedBytes();
    for (int k = 1; k <= Level::kLevels; ++k) {
        if (const Tile32* level = imageMipmap.Level(k)) bytes += level->AllocatedBytes();
    }
    return bytes;
}

int CMangaLayerOverlayData::GetCoordinate(Point& p0, Point& p1, Point& p2, Point& p3) const {
    if (kind == KindImage) {
        const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
        p0 = Place(*this, -hw, -hh);
        p1 = Place(*this, hw, -hh);
        p2 = Place(*this, hw, hh);
        p3 = Place(*this, -hw, hh);
    } else if (kind == KindFrameRect) {
        p0 = {x0, y0};
        p1 = {x1, y0};
        p2 = {x1, y1};
        p3 = {x0, y1};
    } else {
        p0 = p1 = p2 = p3 = Point();
    }
    return kind;
}

std::vector<Point> CMangaLayerOverlayData::GetCoordinate8() const {
    if (kind == KindImage) {
        const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
        return {Place(*this, -hw, -hh), Place(*this, 0, -hh), Place(*this, hw, -hh), Place(*this, hw, 0),
                Place(*this, hw, hh),   Place(*this, 0, hh),  Place(*this, -hw, hh), Place(*this, -hw, 0)};
    }
    if (kind == KindFrameRect) {
        const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
        return {{x0, y0}, {mx, y0}, {x1, y0}, {x1, my}, {x1, y1}, {mx, y1}, {x0, y1}, {x0, my}};
    }
    return {};
}

Point CMangaLayerOverlayData::GetCenterCoordinate() const {
    const std::vector<Point> p = Outline(*this);
    Point sum;
    for (const Point& q : p) sum += q;
    return p.empty() ? Point() : sum / static_cast<double>(p.size());
}

Point CMangaLayerOverlayData::GetBottomCoordinate() const {
    const std::vector<Point> p = Outline(*this);
    Point bottom;
    for (size_t i = 0; i < p.size(); ++i) {
        if (i == 0 || p[i].y > bottom.y) bottom = p[i];
    }
    return bottom;
}

void CMangaLayerOverlayData::GetMul(double px, double py, double* mx, double* my) const {
    const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
    if (mx != nullptr) *mx = hw > 0 ? std::fabs(px - x) / hw : mulx;
    if (my != nullptr) *my = hh > 0 ? std::fabs(py - y) / hh : muly;
}

TBpp32 CMangaLayerOverlayData::GetPixel(double px, double py) const {
    if (kind != KindImage) return TBpp32(0u);
    const int w = image.Width(), h = image.Height();
    const double dx = px - x, dy = py - y;
    const double c = std::cos(rot), s = std::sin(rot);
    const double u = (dx * c + dy * s) / mulx;
    const double v = (-dx * s + dy * c) / muly;
    // Compared as doubles first: a placement from a file may put the point
    // anywhere, and only a column and row on the image become ints.
    const double col = w / 2 + std::trunc(u), row = h / 2 + std::trunc(v);
    if (!(col >= 0 && col < w && row >= 0 && row < h)) return TBpp32(0u);
    return image.PixelGet(static_cast<int>(col), static_cast<int>(row));
}

bool CMangaLayerOverlayData::IsInside(double px, double py) const {
    if (kind == KindFramePolygon) return InsideCrossing(points, px, py);
    return InsideConvex(Outline(*this), px, py);
}

void CMangaLayerOverlayData::Align() {
    if (kind == KindFrameRect) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        x0 = RoundPixel(x0);
        y0 = RoundPixel(y0);
        x1 = RoundPixel(x1);
        y1 = RoundPixel(y1);
    } else if (kind == KindFramePolygon) {
        for (Point& p : points) p = {RoundPixel(p.x), RoundPixel(p.y)};
    }
}

void CMangaLayerOverlayData::SetImagePos(double x_, double y_, double mulx_, double muly_, double rot_) {
    x = x_;
    y = y_;
    mulx = mulx_;
    muly = muly_;
    rot = rot_;
}

void CMangaLayerOverlayData::SetFrameRectPos(double x0_, double y0_, double x1_, double y1_, int fw_) {
    x0 = x0_;
    y0 = y0_;
    x1 = x1_;
    y1 = y1_;
    fw = fw_;
}

void CMangaLayerOverlayData::SetFramePolyPos(const std::vector<Point>& points_, int fw_) {
    points = points_;
    fw = fw_;
}

// ---- the list and its image ---------------------------------------------------

CMangaLayerOverlay::CMangaLayerOverlay() {
    overlayMipmap.SetBase(&overlay);
    overlayMipmap.Resize();
}

int CMangaLayerOverlay::ScaleLevel(double s) {
    if (s > 0.5) return 0;
    double lower = 0.25;  // 0.5^(i + 1)
    for (int i = 1; i < Level::kLevels; ++i, lower *= 0.5) {
        if (s > lower) return i;
    }
    return Level::kLevels;
}

CMangaLayerOverlayData* CMangaLayerOverlay::Insert(int index, const CMangaLayerOverlayProp& prop, int32_t kind) {
    // A full list is left alone, its marks included.
    if (!CanAddMaterial()) return nullptr;
    CMangaLayerOverlayData* m = list.add(index);
    if (m == nullptr) return nullptr;
    static_cast<CMangaLayerOverlayProp&>(*m) = prop;
    m->kind = kind;
    return m;
}

void CMangaLayerOverlay::FinishImage(CMangaLayerOverlayData* m, bool redraw) {
    m->imageMipmap.Resize();
    m->imageMipmap.Update();
    if (redraw) Update();
}

bool CMangaLayerOverlay::AddImg(int index, const CImage32& image, const CMangaLayerOverlayProp& prop, bool redraw) {
    CMangaLayerOverlayData* m = Insert(index, prop, CMangaLayerOverlayData::KindImage);
    if (m == nullptr) return false;
    m->image.Copy(image);
    FinishImage(m, redraw);
    return true;
}

bool CMangaLayerOverlay::AddImg(const Tile32& image, const CMangaLayerOverlayProp& prop, bool redraw) {
    CMangaLayerOverlayData* m = Insert(-1, prop, CMangaLayerOverlayData::KindImage);
    if (m == nullptr) return false;
    m->image.Copy(image);
    FinishImage(m, redraw);
    return true;
}

bool CMangaLayerOverlay::AddFrame(int index, const CMangaLayerOverlayProp& prop, bool rectangle, bool redraw) {
    const int32_t kind = rectangle ? CMangaLayerOverlayData::KindFrameRect : CMangaLayerOverlayData::KindFramePolygon;
    if (Insert(index, prop, kind) == nullptr) return false;
    if (redraw) Update();
    return true;
}

bool CMangaLayerOverlay::Update() {
    overlay.Clear();
    // Runs of images are drawn on the tile-row fan-out; a frame between them
    // waits for the images below it.
    std::vector<ImageDraw> run;
    for (int i = 0; i < list.Count(); ++i) {
        CMangaLayerOverlayData* m = list.Item(i);
        if (m->kind == CMangaLayerOverlayData::KindImage) {
            ImageDraw d;
            if (PlanImage(*m, &d)) run.push_back(d);
            continue;
        }
        DrawImages(overlay, run);
        run.clear();
        DrawFrame(overlay, *m);
    }
    DrawImages(overlay, run);
    overlayMipmap.Clear();
    UpdateMipmapFast(&overlayMipmap, 0, 0, overlay.Width(), overlay.Height());
    return true;
}

bool CMangaLayerOverlay::UpdateMoving(double zoom) {
    const int level = ScaleLevel(zoom);
    Tile32* dst = level == 0 ? &overlay : overlayMipmap.Level(level);
    if (dst == nullptr) return false;
    const double c = std::ldexp(1.0, -level);
    dst->Clear();
    std::vector<ImageDraw> draws;
    for (int i = 0; i < list.Count(); ++i) {
        CMangaLayerOverlayData* m = list.Item(i);
        if (m->kind != CMangaLayerOverlayData::KindImage || !PlacementFinite(*m)) continue;
        if (m->image.Width() <= 0 || m->image.Height() <= 0) continue;
        draws.push_back(
            ImageDraw::Map(m->image, TruncSat(m->x * c), TruncSat(m->y * c), m->rot, m->mulx * c, m->muly * c, 0));
    }
    DrawImages(*dst, draws);
    return level >= Level::kLevels || overlayMipmap.Update(level);
}

void CMangaLayerOverlay::Clear() {
    list.clear();
    Update();
}

bool CMangaLayerOverlay::ExistsFrame() const {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->IsFrame()) return true;
    }
    return false;
}

bool CMangaLayerOverlay::CanResetMul() const {
    const CMangaLayerOverlayData* m = list.Item(list.Current());
    return m != nullptr && (m->mulx != 1.0 || m->muly != 1.0);
}

bool CMangaLayerOverlay::CanResetRot() const {
    const CMangaLayerOverlayData* m = list.Item(list.Current());
    return m != nullptr && m->rot != 0.0;
}

bool CMangaLayerOverlay::IsInside(double px, double py, int* index) const {
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (list.Item(i)->IsInside(px, py)) {
            if (index != nullptr) *index = i;
            return true;
        }
    }
    if (index != nullptr) *index = -1;
    return false;
}

TBpp32 CMangaLayerOverlay::GetPixel(double px, double py, int* index) const {
    TBpp32 c(0u);
    for (int i = list.Count() - 1; i >= 0; --i) {
        c = list.Item(i)->GetPixel(px, py);
        if (c.a != 0) {
            if (index != nullptr) *index = i;
            return c;
        }
    }
    if (index != nullptr) *index = -1;
    return c;
}

void CMangaLayerOverlay::Resize(int w, int h) {
    overlay.Resize(w, h);
    overlayMipmap.Resize();
}

void CMangaLayerOverlay::Copy(const CMangaLayerOverlay* other) {
    if (other == nullptr || other == this) return;
    list.clear();
    for (int i = 0; i < other->list.Count(); ++i) {
        CMangaLayerOverlayData* d = list.add(nullptr);
        if (d != nullptr) d->Copy(other->list.Item(i));
    }
    Resize(other->overlay.Width(), other->overlay.Height());
    Update();
}

int64_t CMangaLayerOverlay::Size() const {
    int64_t bytes = 0;
    for (int i = 0; i < list.Count(); ++i) bytes += list.Item(i)->Size();
    return bytes;
}

void CMangaLayerOverlay::Trim(int dx, int dy, int w, int h) {
    MoveMaterials(dx, dy);
    Resize(w, h);
    Update();
}

void CMangaLayerOverlay::Resolution(double fx, double fy) {
    ScaleMaterials(fx, fy);
    int w = ScaledSide(overlay.Width(), fx);
    int h = ScaledSide(overlay.Height(), fy);
    ForceResolution(w, h);
    Resize(w, h);
    Update();
}

void CMangaLayerOverlay::MoveMaterials(int dx, int dy) {
    for (int i = 0; i < list.Count(); ++i) {
        CMangaLayerOverlayData* m = list.Item(i);
        m->x += dx;
        m->y += dy;
        m->x0 += dx;
        m->y0 += dy;
        m->x1 += dx;
        m->y1 += dy;
        for (Point& p : m->points) p += Point(dx, dy);
    }
}

void CMangaLayerOverlay::ScaleMaterials(double fx, double fy) {
    // The canvas refuses such factors; the placements would only be lost.
    if (!(std::isfinite(fx) && std::isfinite(fy) && fx > 0 && fy > 0)) return;
    for (int i = 0; i < list.Count(); ++i) {
        CMangaLayerOverlayData* m = list.Item(i);
        m->x *= fx;
        m->y *= fy;
        m->mulx *= fx;
        m->muly *= fy;
        m->x0 *= fx;
        m->y0 *= fy;
        m->x1 *= fx;
        m->y1 *= fy;
        for (Point& p : m->points) p = {p.x * fx, p.y * fy};
    }
}

void CMangaLayerOverlay::ConvertGrey() {
    const auto grey = [](TBpp32 c) {
        c.r = c.g = c.b = static_cast<uint8_t>(ARGB2Y(c));
        return c;
    };
    for (int i = 0; i < list.Count(); ++i) {
        CMangaLayerOverlayData* m = list.Item(i);
        if (m->kind != CMangaLayerOverlayData::KindImage) continue;
        Tile32& img = m->image;
        // A flat tile turns grey as a flat tile: the same pixels, no memory.
        for (int row = 0; row < img.Rows(); ++row) {
            for (int col = 0; col < img.Cols(); ++col) {
                if (CImage32* t = img.Tile(col, row))
                    t->Filter(FILTER_GREY, TBpp32(0u));
                else
                    img.SetTileColor(col, row, grey(img.TileColor(col, row)));
            }
        }
        m->imageMipmap.Update();
    }
}

}  // namespace neet
