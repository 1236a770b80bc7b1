/*
 * Turns polygon outlines into filled pixels. CPolySides keeps the edges as pointers to the
 * caller's vertices, and CalcSideInfo adds each edge's slope and direction. For each scan line,
 * the crossings are collected half-open at a fixed offset below the line, sorted, and paired into
 * spans by the even-odd or the non-zero rule. The CPolygonMisc row fills either draw those spans
 * straight into a 32-bit image row, or first draw them into rows of an 8-bit coverage image and
 * then blend those rows into the image, zeroing the coverage as they go. The fill templates from
 * polygon_impl.h are instantiated here for linear, display and tiled images.
 */
#include "engine/image/polygon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "engine/image/blend_pixel.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/polygon_impl.h"

namespace neet {

// ---------------------------------------------------------------------------
// Edge table

bool CPolySides::Add(const CVector2<double>* a, const CVector2<double>* b) {
    // Only the two vertex pointers are stored, so later moves of the caller's vertices show
    // through. xMajor, dxdy and down stay at their defaults until CalcSideInfo runs.
    TPolySide s;
    s.from = a;
    s.to = b;
    try {
        sides_.push_back(s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Example: an edge from (0, 0) to (4, 2) gives dx 4 and dy 2, so xMajor is true, dxdy is 2 and
// down is true. A horizontal edge gets dxdy 0, and Intersect never uses that value because it
// never reports a crossing for such an edge.
void CPolySides::CalcSideInfo() {
    for (TPolySide& s : sides_) {
        const double dx = s.to->x - s.from->x;
        const double dy = s.to->y - s.from->y;
        s.xMajor = std::fabs(dx) > std::fabs(dy);
        s.dxdy = dy == 0.0 ? 0.0 : dx / dy;
        s.down = s.to->y > s.from->y;
    }
}

// The two clauses cover both edge directions, so together they test whether the edge's y range
// overlaps the band, ends included. With y 10 and h 4, an edge from y 2 to y 12 is added, and one
// from y 15 to y 20 is not. Edges added before a failure stay in band.
bool CPolySides::AddInside(CPolySides& band, double y, double h) const {
    const double bottom = y + h;
    for (const TPolySide& s : sides_) {
        const double fy = s.from->y;
        const double ty = s.to->y;
        if (((fy >= y && ty <= bottom) || (ty >= y && fy <= bottom)) && !band.Add(s.from, s.to)) return false;
    }
    return true;
}

// The scan line moves down by a fixed amount so that vertices on whole, half
// and quarter pixels never lie on it.
static constexpr double kScanOffset = 0.00123456789;

// The crossing x is measured from the upper end along dxdy. For the edge (0, 0) to (4, 2) and ys
// 1.00123, x is 2 × 1.00123, or 2.00246.
static inline bool Intersect(const CPolySides::TPolySide& s, double ys, double* x) {
    const CVector2<double>* upper = s.from;
    const CVector2<double>* lower = s.to;
    if (upper->y > lower->y) std::swap(upper, lower);
    // Half-open: the upper end belongs to the edge, the lower end to the next
    // one, so an outline passing through a vertex on the scan line is counted
    // once, and horizontal edges never.
    if (!(upper->y <= ys && ys < lower->y)) return false;
    *x = upper->x + (ys - upper->y) * s.dxdy;
    return true;
}

// An index outside the table gives false and leaves x unwritten.
bool CPolySides::FindIntersection(int i, double y, double* x) const {
    if (i < 0 || i >= Count()) return false;
    return Intersect(sides_[i], y + kScanOffset, x);
}

void CPolySides::Get(const CVector2<double>** a, const CVector2<double>** b, double* dxdy, int i) const {
    *a = sides_[i].from;
    *b = sides_[i].to;
    *dxdy = sides_[i].dxdy;
}

void CPolySides::Get(const CVector2<double>** a, const CVector2<double>** b, bool* down, int i) const {
    *a = sides_[i].from;
    *b = sides_[i].to;
    *down = sides_[i].down;
}

// ---------------------------------------------------------------------------
// Shared pieces of the fills

namespace polygon_detail {

// The list is cleared first and is left empty on failure, so callers never see crossings from a
// partial scan. Because the list is sorted, entries 0 and 1, then 2 and 3, and so on, bound the
// even-odd spans.
bool CollectCrossings(const CPolySides& edges, double y, std::vector<double>& xs) {
    xs.clear();
    const double ys = y + kScanOffset;
    const int n = edges.Count();
    double x;
    try {
        for (int i = 0; i < n; ++i) {
            if (Intersect(edges.Side(i), ys, &x)) xs.push_back(x);
        }
    } catch (const std::bad_alloc&) {
        xs.clear();
        return false;
    }
    std::sort(xs.begin(), xs.end());
    return true;
}

// Each crossing carries the winding step of its edge: +1 for an edge running down and -1 for one
// running up. NonZeroSpans adds these steps up to find where the count is not zero.
bool CollectCrossings(const CPolySides& edges, double y, std::vector<Crossing>& cs) {
    cs.clear();
    const double ys = y + kScanOffset;
    const int n = edges.Count();
    double x;
    try {
        for (int i = 0; i < n; ++i) {
            const CPolySides::TPolySide& s = edges.Side(i);
            if (Intersect(s, ys, &x)) cs.push_back({x, s.down ? 1 : -1});
        }
    } catch (const std::bad_alloc&) {
        cs.clear();
        return false;
    }
    std::sort(cs.begin(), cs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    return true;
}

// Pixels whose centres lie in [a, b) are covered. For a 2.3 and b 5.6, left is floor(2.8) = 2 and
// right is floor(6.1) = 6, so columns 2 to 5 are covered. When no centre falls inside, as with a
// 2.3 and b 2.4, end equals left and one pixel is still drawn.
HardSpan RoundSpan(double a, double b) {
    // Floor, not truncation: a span left of the image rounds as it would
    // anywhere else, so it never turns into a single pixel at column 0.
    const int left = FloorSat(a + 0.5);
    const int right = FloorSat(b + 0.5);
    return {left, right > left ? right - 1 : right};
}

// The anti-aliased branch returns INT_MIN, so the callers' std::max into lastHard leaves it
// unchanged. The hard branch returns the last column it drew.
int CoverSpan(CImage8& coverage, double a, double b, int k, unsigned char value, bool antiAlias) {
    if (antiAlias) {
        coverage.DrawXLineAA(a, b, k, Bpp8(value), 255);
        return INT_MIN;
    }
    const HardSpan s = RoundSpan(a, b);
    coverage.DrawXLine(s.left, s.end, k, Bpp8(value), 255);
    return s.end;
}

}  // namespace polygon_detail

// ---------------------------------------------------------------------------
// Single-row fills

namespace {

using polygon_detail::Crossing;
using polygon_detail::Extent;

// The four sub-rows of a row sit at 0.125, 0.375, 0.625 and 0.875 below its top.
constexpr int kMiscSubRows = 4;

// Whether the call has an image with that row and an options record.
bool RowInside(const CPolygonInfo* info, const CImage32* image, int row) {
    // Null arguments or a row outside the image make every row fill return before drawing.
    return info != nullptr && image != nullptr && row >= 0 && row < image->Height();
}

// Coverage row k is read at the same column indices as the image, so it must be at least as wide.
bool CoverageFits(const CImage8& coverage, const CImage32* image, int rows) {
    return coverage.Width() >= image->Width() && coverage.Height() >= rows;
}

// The single-row fills draw every span and leave clipping to the span fills.
constexpr auto kKeepAll = [](double, double) { return false; };

// The oversampled blend of the four sub-rows into one pixel.
void BlendCovered(TBpp32* p, TBpp32 colour, int w) {
    // w is the averaged coverage, from 0 to 255. Onto a fully transparent pixel, the colour is
    // written with its alpha scaled by w: alpha 200 at w 128 becomes 200 × 128 / 255 = 100. Fully
    // opaque and partly transparent destinations use the two different pixel blends.
    if (colour.a == 255 && w == 255) {
        *p = colour;
    } else if (p->a == 0) {
        *p = colour;
        if (w != 255) p->a = static_cast<uint8_t>((colour.a * w) / 255);
    } else if (p->a == 255) {
        PixelSet(p, &colour, static_cast<uint8_t>(w));
    } else {
        PixelSetDA(p, &colour, static_cast<uint8_t>(w));
    }
}

// Averages coverage rows 0..3 of the extent's columns into the image row,
// clears them and widens the dirty rectangle; nothing when no span was drawn.
void GatherFour(CPolygonInfo* info, CImage8& coverage, CImage32* image, int row, TBpp32 colour, const Extent& ext) {
    if (!ext.any) return;
    const int width = image->Width();
    int from, to;
    ext.Columns(width, &from, &to);
    uint8_t* c[kMiscSubRows];
    for (int k = 0; k < kMiscSubRows; ++k) c[k] = reinterpret_cast<uint8_t*>(coverage.PixelAddress(0, k));
    TBpp32* px = image->PixelAddress(0, row);
    for (int x = from; x <= to; ++x) {
        // The shift floors the average: coverages 255, 255, 255 and 0 give 191.
        const int w = (c[0][x] + c[1][x] + c[2][x] + c[3][x]) >> 2;
        // Zeroing the four rows here keeps the coverage buffer all 0, which the next row's fill
        // requires.
        c[0][x] = c[1][x] = c[2][x] = c[3][x] = 0;
        BlendCovered(px + x, colour, w);
    }
    // Only the two ends of the extent are added, clamped to the image columns, because the dirty
    // rectangle widens to include each point it is given.
    info->dirty.Add(std::clamp(ext.lo, 0, width - 1), row);
    info->dirty.Add(std::clamp(ext.hi, 0, width - 1), row);
}

}  // namespace

void CPolygonMisc::Fill(CPolygonInfo* info, const CPolySides& edges, CImage32* image, int row, TBpp32 colour,
                        unsigned char opacity) {
    if (!RowInside(info, image, row)) return;
    std::vector<double> xs;
    if (!polygon_detail::CollectCrossings(edges, row + 0.5, xs)) return;
    // An odd count means the crossings cannot be paired, so the whole row is abandoned rather than
    // filled wrongly.
    if (xs.empty() || (xs.size() & 1)) return;
    const int width = image->Width();
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double a = xs[i];
        const double b = xs[i + 1];
        if (a == b) continue;
        polygon_detail::ImageSpan(image, a, b, row, colour, opacity, info->antiAlias);
        // The dirty ends are floored and ceiled to whole columns and clamped to 0 and the image
        // width.
        info->dirty.Add(FloorSat(std::max(0.0, a)), row);
        info->dirty.Add(CeilSat(std::min(static_cast<double>(width), b)), row);
    }
}

void CPolygonMisc::FillNZ(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                          TBpp32 colour, unsigned char opacity) {
    if (!RowInside(info, image, row)) return;
    // At full opacity, overlapping non-zero spans can be drawn straight into the image. Otherwise
    // each span goes into coverage row 0 at the opacity value and is blended once per pixel below.
    const bool direct = opacity == 255;
    if (!direct && !CoverageFits(coverage, image, 1)) return;
    std::vector<Crossing> cs;
    if (!polygon_detail::CollectCrossings(edges, row + 0.5, cs)) return;
    if (cs.empty() || (cs.size() & 1)) return;
    const int width = image->Width();
    Extent ext;
    polygon_detail::NonZeroSpans(cs, kKeepAll, [&](double a, double b) {
        ext.Widen(a, b);
        if (direct) {
            polygon_detail::ImageSpan(image, a, b, row, colour, 255, info->antiAlias);
        } else {
            ext.lastHard = std::max(ext.lastHard,
                                    polygon_detail::CoverSpan(coverage, a, b, 0, opacity, info->antiAlias));
        }
        info->dirty.Add(FloorSat(std::max(0.0, a)), row);
        info->dirty.Add(CeilSat(std::min(static_cast<double>(width), b)), row);
    });
    if (direct || !ext.any) return;
    int from, to;
    ext.Columns(width, &from, &to);
    uint8_t* c = reinterpret_cast<uint8_t*>(coverage.PixelAddress(0, 0));
    TBpp32* px = image->PixelAddress(0, row);
    // Each coverage byte is used as the blend weight and reset to 0 in the same pass.
    for (int x = from; x <= to; ++x) {
        const uint8_t v = c[x];
        c[x] = 0;
        PixelSetDA(px + x, &colour, v);
    }
}

namespace {

// Collects the crossings of the four sub-rows of a row; false when a scan line
// has an odd count or a list cannot grow, which abandons the row.
template <class List>
bool CollectFour(const CPolySides& edges, int row, List (&lists)[kMiscSubRows]) {
    // Sub-row k is scanned at row + (k + 0.5) × 0.25. If any of the four scan lines fails, none of
    // them is drawn.
    for (int k = 0; k < kMiscSubRows; ++k) {
        if (!polygon_detail::CollectCrossings(edges, row + (k + 0.5) * 0.25, lists[k])) return false;
        if (lists[k].size() & 1) return false;
    }
    return true;
}

}  // namespace

// Even-odd spans of sub-row k go into coverage row k at the opacity value. GatherFour then
// averages the four rows into image pixels.
void CPolygonMisc::FillOS(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                          TBpp32 colour, unsigned char opacity) {
    if (!RowInside(info, image, row) || !CoverageFits(coverage, image, kMiscSubRows)) return;
    std::vector<double> xs[kMiscSubRows];
    if (!CollectFour(edges, row, xs)) return;
    Extent ext;
    for (int k = 0; k < kMiscSubRows; ++k) {
        for (size_t i = 0; i + 1 < xs[k].size(); i += 2) {
            const double a = xs[k][i];
            const double b = xs[k][i + 1];
            if (a == b) continue;
            ext.Widen(a, b);
            ext.lastHard = std::max(ext.lastHard,
                                    polygon_detail::CoverSpan(coverage, a, b, k, opacity, info->antiAlias));
        }
    }
    GatherFour(info, coverage, image, row, colour, ext);
}

// Same as FillOS, but spans come from the non-zero rule. The dirty ends are added for each span as
// it is drawn.
void CPolygonMisc::FillNZOS(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                            TBpp32 colour, unsigned char opacity) {
    if (!RowInside(info, image, row) || !CoverageFits(coverage, image, kMiscSubRows)) return;
    std::vector<Crossing> cs[kMiscSubRows];
    if (!CollectFour(edges, row, cs)) return;
    Extent ext;
    for (int k = 0; k < kMiscSubRows; ++k) {
        polygon_detail::NonZeroSpans(cs[k], kKeepAll, [&](double a, double b) {
            ext.Widen(a, b);
            ext.lastHard = std::max(ext.lastHard,
                                    polygon_detail::CoverSpan(coverage, a, b, k, opacity, info->antiAlias));
            info->dirty.Add(FloorSat(a), row);
            info->dirty.Add(CeilSat(b), row);
        });
    }
    GatherFour(info, coverage, image, row, colour, ext);
}

// ---------------------------------------------------------------------------
// Instances: windows and thumbnails (32-bit linear and display images) and
// layers (tiled images of every painted depth; the non-zero rule also fills
// 8- and 1-bit masks).
#define KV_POLYGON_INSTANCES(T, FN)                                                                            \
    template bool FN<T>(CPolygonInfo*, T*, const std::vector<CVector2<double>>&, T::PixelType, unsigned char); \
    template bool FN<T>(CPolygonInfo*, T*, const CPolySides&, T::PixelType, unsigned char, int, int);
// Each line instantiates both the vertex-list form and the edge-table form of the fill for that
// image type.
KV_POLYGON_INSTANCES(CImage8, FillPolygon)
KV_POLYGON_INSTANCES(CImage32, FillPolygon)
KV_POLYGON_INSTANCES(CImageViewWin32, FillPolygon)
KV_POLYGON_INSTANCES(Tile1, FillPolygon)
KV_POLYGON_INSTANCES(Tile8, FillPolygon)
KV_POLYGON_INSTANCES(Tile32, FillPolygon)
KV_POLYGON_INSTANCES(CImage8, FillPolygonNZ)
KV_POLYGON_INSTANCES(CImage32, FillPolygonNZ)
KV_POLYGON_INSTANCES(CImageViewWin32, FillPolygonNZ)
KV_POLYGON_INSTANCES(Tile1, FillPolygonNZ)
KV_POLYGON_INSTANCES(Tile8, FillPolygonNZ)
KV_POLYGON_INSTANCES(Tile32, FillPolygonNZ)
#undef KV_POLYGON_INSTANCES
// Several outlines at once: script polygon lists on layers, the rings of
// vector frames.
#define KV_POLYGON_LIST_INSTANCE(T)                                                                                  \
    template bool FillPolygon<T>(CPolygonInfo*, T*, const std::vector<std::vector<CVector2<double>>>&, T::PixelType, \
                                 unsigned char);
KV_POLYGON_LIST_INSTANCE(CImage32)
KV_POLYGON_LIST_INSTANCE(Tile1)
KV_POLYGON_LIST_INSTANCE(Tile8)
KV_POLYGON_LIST_INSTANCE(Tile32)
#undef KV_POLYGON_LIST_INSTANCE

}  // namespace neet
