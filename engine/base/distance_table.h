// Disc spans, the radial fade of soft dabs, and piecewise-linear slider mapping.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"

namespace neet {

// Spans of a disc of integer radius, one per row offset -r..r. The lens blur,
// the round mask dilation/erosion and the circle average walk these spans.
struct CCircleMisc {
    // Whether (x, y) lies on a span of the disc at (cx, cy); the rows at
    // distance r hold no span.
    static bool IsInsideCircle(int cx, int cy, int r, int x, int y);
    // a = int(sqrt(r² - i²)), the half-width of the span at row offset i
    // (0 where r² - i² is not positive).
    static int SpanHalfWidth(int r, int i);
    // Appends (-a, i), (a, i) for each row offset i. `out` is not cleared.
    static void GetCircleEdge(std::vector<NPOS>& out, int r);
    // The same with the exact half-width; nothing for r < 0.
    static void GetCircleEdgeAA(std::vector<CVector2<double>>& out, int r);
};

struct CDistanceTable {
    // exp(-(d^power)² / 0.146...): 1 at the centre, about 0.1 % at d = 1.
    static double Gauss(double d, double power);
    // The fade table of a dab: trunc((radius + 5) × 4) entries, entry i the
    // strength at squared normalised distance i / max(1, trunc(4 × radius)),
    // scaled to `scale`. Release with std::free. Returns null when the block
    // cannot be allocated (or the radius is not a finite size), so a caller
    // never indexes a table that does not exist.
    static int* CreateFadeTable(double radius, int scale, double hardness);
};

namespace detail {
// The allocator of fade tables (std::malloc); tests replace it to exercise a
// failed allocation.
extern void* (*gFadeTableAlloc)(size_t bytes);
}  // namespace detail

// Piecewise-linear mapping between a slider position and a parameter value.
class CLinearMapper {
public:
    void Add(double position, double value);
    void Clear();
    double GetValue(double x, int range) const;
    double GetPos(double v, int range) const;

private:
    std::vector<double> m_pos;
    std::vector<double> m_value;
};

}  // namespace neet
