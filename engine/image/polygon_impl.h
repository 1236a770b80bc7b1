// Bodies of the polygon fill templates of polygon.h, for instantiating them on
// further image types.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"
#include "engine/image/polygon.h"

namespace neet {

namespace polygon_detail {

struct Crossing {
    double x;
    int dir;  // +1 for an edge running down the image, -1 for one running up
};

// The crossings of every edge of the table with the scan line y, sorted by x.
// The lists grow as needed: outlines of text, hatching and speed lines can
// cross one row thousands of times. False, the list empty, when it cannot grow.
bool CollectCrossings(const CPolySides& edges, double y, std::vector<double>& xs);
bool CollectCrossings(const CPolySides& edges, double y, std::vector<Crossing>& cs);

// The pixels a hard (not anti-aliased) span from a to b covers: rounded ends,
// the right end exclusive unless the span rounds to a single pixel.
struct HardSpan {
    int left;
    int end;  // inclusive
};
HardSpan RoundSpan(double a, double b);

// Draws a span at full strength into row k of the coverage buffer with the
// value `value`, so that overlapping spans of one sub-row do not add up.
// Returns the last column a hard span wrote, or INT_MIN for an anti-aliased
// span (which never writes beyond trunc(b)).
int CoverSpan(CImage8& coverage, double a, double b, int k, unsigned char value, bool antiAlias);

// Whole-pixel extent of the drawn spans of one row, and the last column a
// hard span wrote (its rounded end may lie one beyond the extent).
struct Extent {
    bool any = false;
    int lo = 0;
    int hi = 0;
    int lastHard = INT_MIN;

    void Widen(double a, double b) {
        if (!any) {
            lo = TruncSat(a);
            hi = TruncSat(b);
        } else {
            if (a < lo) lo = TruncSat(a);
            if (b > hi) hi = TruncSat(b);
        }
        any = true;
    }
    // Columns to gather: the extent limited to the image, widened to the
    // last column a hard span wrote.
    void Columns(int width, int* from, int* to) const {
        *from = std::clamp(lo, 0, width - 1);
        *to = std::clamp(hi, 0, width - 1);
        *to = std::max(*to, std::min(lastHard, width - 1));
    }
};

template <class T>
void ImageSpan(T* image, double a, double b, int y, typename T::PixelType colour, unsigned char opacity,
               bool antiAlias) {
    if (antiAlias) {
        image->DrawXLineAA(a, b, y, colour, opacity);
    } else {
        const HardSpan s = RoundSpan(a, b);
        image->DrawXLine(s.left, s.end, y, colour, opacity);
    }
}

// The spans of non-zero winding of one sorted crossing list: calls
// draw(a, b) for each span that skip(a, b) lets through. A span that starts
// where the last drawn one ended starts on the whole pixel, so that the pixel
// they share is not left half covered by anti-aliased ends.
template <class Skip, class Draw>
void NonZeroSpans(const std::vector<Crossing>& cs, Skip skip, Draw draw) {
    double prev = -999.9;
    int w = 0;
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
        w += cs[i].dir;
        double a = cs[i].x;
        const double b = cs[i + 1].x;
        if (a == b || w == 0 || skip(a, b)) continue;
        if (a == prev) a = std::floor(a);
        draw(a, b);
        prev = b;
    }
}

// One fill call: the working storage and the row loop shared by both rules.
template <class T, bool NonZero>
class PolygonRows {
public:
    using Pixel = typename T::PixelType;

    PolygonRows(CPolygonInfo* info, T* image, Pixel colour, unsigned char opacity)
        : info_(info),
          image_(image),
          colour_(colour),
          opacity_(opacity),
          width_(ImageWidth(image)),
          subRows_(4 * std::clamp(info->osaaMag, 1, 4)) {}

    bool Run(const CPolySides& edges, int firstRow, int lastRow) {
        // Only oversampled rows gather through the coverage rows; plain fills
        // (many small ones, such as the shadows of a 3D mesh) need none.
        if ((info_->osaa && !coverage_.Resize(width_, subRows_)) || !ReserveLists(edges)) return false;
        if (width_ <= 0) return true;  // an image without pixels (a tiled image not sized yet)
        if (info_->osaa) ClearCoverage();
        for (int64_t r = firstRow; r <= lastRow; ++r) {
            const int row = static_cast<int>(r);
            // Only edges near the current rows are tested; the band is
            // rebuilt every 16 rows from the whole table.
            if (r == firstRow || (row & 15) == 0) {
                band_.Clear();
                if (!edges.AddInside(band_, row, 16.0)) return false;  // not after ReserveLists
                band_.CalcSideInfo();
            }
            if (info_->osaa) {
                OversampledRow(row);
            } else {
                PlainRow(row);
            }
        }
        return true;
    }

private:
    // No scan line crosses more edges than the table holds, so lists of that
    // many entries never grow while rows are drawn: a fill that cannot get
    // its storage fails before it draws anything. The band gets its room by
    // taking the whole table once (Clear keeps the capacity).
    bool ReserveLists(const CPolySides& edges) {
        try {
            const size_t n = static_cast<size_t>(edges.Count());
            xs_.reserve(n);
            cs_.reserve(n);
            band_.Clear();
            const bool ok = edges.AddInside(band_, -std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::infinity());
            band_.Clear();
            return ok;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    void ClearCoverage() {
        for (int k = 0; k < subRows_; ++k) std::fill_n(CoverageRow(k), width_, uint8_t{0});
    }
    uint8_t* CoverageRow(int k) { return reinterpret_cast<uint8_t*>(coverage_.PixelAddress(0, k)); }

    // A drawn span of a plain row. A hard span is rounded to pixels before
    // the image clips it, so that its pixels do not depend on where the image
    // begins (a tile drawn at its own origin matches the whole layer).
    void PlainSpan(double a, double b, int r) {
        const double ca = std::max(0.0, a);
        const double cb = std::min(static_cast<double>(width_), b);
        if (info_->antiAlias)
            ImageSpan(image_, ca, cb, r, colour_, opacity_, true);
        else
            ImageSpan(image_, a, b, r, colour_, opacity_, false);
        info_->dirty.Add(FloorSat(ca), r);
        info_->dirty.Add(CeilSat(cb), r);
    }

    void PlainRow(int r) {
        const auto outside = [this](double a, double b) { return b < 0 || a >= width_; };
        if constexpr (NonZero) {
            CollectCrossings(band_, r, cs_);
            if (cs_.empty() || (cs_.size() & 1)) return;
            NonZeroSpans(cs_, outside, [&](double a, double b) { PlainSpan(a, b, r); });
        } else {
            CollectCrossings(band_, r, xs_);
            const size_t n = xs_.size();
            if (n == 0 || (n & 1)) return;
            for (size_t i = 0; i + 1 < n; i += 2) {
                const double a = xs_[i];
                const double b = xs_[i + 1];
                if (a == b || outside(a, b)) continue;
                PlainSpan(a, b, r);
            }
        }
    }

    void OversampledRow(int r) {
        const auto outside = [this](double a, double b) { return b < 0 || a >= width_; };
        Extent ext;                 // whole pixels (the non-zero rule keeps these)
        double lo = 0.0, hi = 0.0;  // the even-odd rule keeps the exact ends
        const auto draw = [&](double a, double b, int k) {
            if (!ext.any) {
                lo = a;
                hi = b;
            } else {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
            ext.Widen(a, b);
            ext.lastHard = std::max(ext.lastHard, CoverSpan(coverage_, a, b, k, opacity_, info_->antiAlias));
        };
        for (int k = 0; k < subRows_; ++k) {
            const double y = r + (k + 0.5) / subRows_;
            if constexpr (NonZero) {
                CollectCrossings(band_, y, cs_);
                NonZeroSpans(cs_, outside, [&](double a, double b) {
                    draw(a, b, k);
                    // The dirty rectangle holds the drawn part only: a span
                    // far outside the image must not overflow its sums.
                    info_->dirty.Add(FloorSat(std::max(0.0, a)), r);
                    info_->dirty.Add(CeilSat(std::min(static_cast<double>(width_), b)), r);
                });
            } else {
                // No odd-count test here: an odd last crossing is ignored.
                CollectCrossings(band_, y, xs_);
                for (size_t i = 0; i + 1 < xs_.size(); i += 2) {
                    if (xs_[i] != xs_[i + 1] && !outside(xs_[i], xs_[i + 1])) draw(xs_[i], xs_[i + 1], k);
                }
            }
        }
        if (!ext.any) return;

        int from, to;
        if constexpr (NonZero) {
            ext.Columns(width_, &from, &to);
            Gather(from, to, r);
            info_->dirty.Add(std::clamp(ext.lo, 0, width_ - 1), r);
            info_->dirty.Add(std::clamp(ext.hi, 0, width_ - 1), r);
        } else {
            // Ends at or beyond the last column become that column.
            const auto limit = [this](double v) { return v >= width_ ? width_ - 1.0 : std::max(0.0, v); };
            const double l = limit(lo);
            const double h = limit(hi);
            from = static_cast<int>(l);
            to = std::max(static_cast<int>(h), std::min(ext.lastHard, width_ - 1));
            Gather(from, to, r);
            info_->dirty.Add(static_cast<int>(std::floor(l)), r);
            info_->dirty.Add(static_cast<int>(std::ceil(h)), r);
        }
    }

    // Averages the sub-rows of columns from..to into the row and clears them.
    void Gather(int from, int to, int r) {
        uint8_t* rows[16];
        for (int k = 0; k < subRows_; ++k) rows[k] = CoverageRow(k);
        for (int x = from; x <= to; ++x) {
            int s = 0;
            for (int k = 0; k < subRows_; ++k) {
                s += rows[k][x];
                rows[k][x] = 0;
            }
            PointSetDA(image_, x, r, colour_, static_cast<unsigned char>(s / subRows_));
        }
    }

    CPolygonInfo* info_;
    T* image_;
    Pixel colour_;
    unsigned char opacity_;
    int width_;
    int subRows_;
    CImage8 coverage_;
    CPolySides band_;
    std::vector<double> xs_;
    std::vector<Crossing> cs_;
};

// Builds one edge table from every outline of at least 3 vertices and picks
// the rows to scan: the outlines' whole-pixel extent and one row above and
// below it. A single polygon is a list of one outline.
template <class T, bool NonZero>
bool FillOutlines(CPolygonInfo* info, T* image, std::span<const std::vector<CVector2<double>>> outlines,
                  typename T::PixelType colour, unsigned char opacity) {
    if (info == nullptr || image == nullptr) return false;
    bool any = false;
    double minY = 0.0, maxY = 0.0;
    for (const std::vector<CVector2<double>>& vertices : outlines) {
        if (vertices.size() < 3) continue;
        for (const CVector2<double>& v : vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
            minY = any ? std::min(minY, v.y) : v.y;
            maxY = any ? std::max(maxY, v.y) : v.y;
            any = true;
        }
    }
    if (!any) return false;
    const int height = ImageHeight(image);
    const int ymin = TruncSat(minY);
    const int ymax = TruncSat(maxY);
    CPolySides edges;
    for (const std::vector<CVector2<double>>& vertices : outlines) {
        const size_t n = vertices.size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const CVector2<double>* a = &vertices[i];
            const CVector2<double>* b = &vertices[(i + 1) % n];
            if ((a->y < 0 && b->y < 0) || (a->y > height && b->y > height)) continue;
            if (!edges.Add(a, b)) return false;
        }
    }
    const int top = std::max(ymin, 0);
    if (top >= height || ymax < 0) return false;
    PolygonRows<T, NonZero> rows(info, image, colour, opacity);
    return rows.Run(edges, top - 1, std::min(ymax, height - 1) + 1);
}

}  // namespace polygon_detail

template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const std::vector<CVector2<double>>& vertices,
                 typename T::PixelType colour, unsigned char opacity) {
    return polygon_detail::FillOutlines<T, false>(info, image, std::span(&vertices, 1), colour, opacity);
}

template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const std::vector<std::vector<CVector2<double>>>& outlines,
                 typename T::PixelType colour, unsigned char opacity) {
    return polygon_detail::FillOutlines<T, false>(info, image, outlines, colour, opacity);
}

template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const CPolySides& edges, typename T::PixelType colour,
                 unsigned char opacity, int firstRow, int lastRow) {
    if (info == nullptr || image == nullptr) return false;
    polygon_detail::PolygonRows<T, false> rows(info, image, colour, opacity);
    return rows.Run(edges, firstRow, lastRow);
}

template <class T>
bool FillPolygonNZ(CPolygonInfo* info, T* image, const std::vector<CVector2<double>>& vertices,
                   typename T::PixelType colour, unsigned char opacity) {
    return polygon_detail::FillOutlines<T, true>(info, image, std::span(&vertices, 1), colour, opacity);
}

template <class T>
bool FillPolygonNZ(CPolygonInfo* info, T* image, const CPolySides& edges, typename T::PixelType colour,
                   unsigned char opacity, int firstRow, int lastRow) {
    if (info == nullptr || image == nullptr) return false;
    polygon_detail::PolygonRows<T, true> rows(info, image, colour, opacity);
    return rows.Run(edges, firstRow, lastRow);
}

}  // namespace neet
