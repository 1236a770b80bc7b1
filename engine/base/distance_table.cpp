/*
 * Computes integer disc spans for round filters, the radial fade table of soft dabs, and a
 * piecewise-linear mapping between slider positions and values. CCircleMisc derives each row's
 * half-width from r² - i² with 64-bit arithmetic. CDistanceTable builds a malloc'd table of Gauss
 * values indexed by squared distance. CLinearMapper keeps two parallel vectors of points and
 * interpolates between neighbours in either direction.
 */
#include "engine/base/distance_table.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace neet {

namespace detail {
// The default matches the std::free that releases fade tables.
void* (*gFadeTableAlloc)(size_t bytes) = std::malloc;
}  // namespace detail

bool CCircleMisc::IsInsideCircle(int cx, int cy, int r, int x, int y) {
    // Rows outside the disc's height are rejected before any squaring.
    if (y < cy - r || y > cy + r) return false;
    const long long dy = y - cy;
    // 64-bit products keep r² from overflowing an int for large radii.
    const long long d = static_cast<long long>(r) * r - dy * dy;
    if (d <= 0) return false;
    // For r = 2 at row offset 1: d = 3, a = 1, so x must lie within cx - 1..cx + 1.
    const int a = static_cast<int>(std::sqrt(static_cast<double>(d)));
    return cx - a <= x && x <= cx + a;
}

int CCircleMisc::SpanHalfWidth(int r, int i) {
    const int64_t d = int64_t{r} * r - int64_t{i} * i;
    return d > 0 ? static_cast<int>(std::sqrt(static_cast<double>(d))) : 0;
}

void CCircleMisc::GetCircleEdge(std::vector<NPOS>& out, int r) {
    // For r = 2 this appends ten points; the rows at ±2 give half-width 0, so both points are (0,
    // ±2). A negative r appends nothing, since i starts above r.
    for (int i = -r; i <= r; i++) {
        const int a = SpanHalfWidth(r, i);
        NPOS p;
        p.x = -a;
        p.y = i;
        out.push_back(p);
        p.x = a;
        out.push_back(p);
    }
}

void CCircleMisc::GetCircleEdgeAA(std::vector<CVector2<double>>& out, int r) {
    if (r < 0) return;
    for (int i = -r; i <= r; i++) {
        const double d = static_cast<double>(r) * r - static_cast<double>(i) * i;
        const double a = d > 0 ? std::sqrt(d) : 0.0;
        out.emplace_back(-a, static_cast<double>(i));
        out.emplace_back(a, static_cast<double>(i));
    }
}

double CDistanceTable::Gauss(double d, double power) {
    // The power is applied to d before squaring; power 1 skips std::pow.
    if (power != 1.0) d = std::pow(d, power);
    return std::exp(-(d * d) / 0.14609203798392983);
}

int* CDistanceTable::CreateFadeTable(double radius, int scale, double hardness) {
    // For radius 10: n = 60 entries.
    const double n = (radius + 5.0) * 4.0;
    // A count that does not fit an int cannot be a dab's table; refusing it
    // keeps the conversion below defined.
    if (!(n < static_cast<double>(INT_MAX / static_cast<int>(sizeof(int))))) return nullptr;
    const int count = static_cast<int>(n);
    // At least one int is allocated so that null always means failure.
    int* table = static_cast<int*>(detail::gFadeTableAlloc(sizeof(int) * static_cast<size_t>(count > 0 ? count : 1)));
    // A count of 0 or less (radius -5 or below) returns the one-int block without filling it.
    if (!table || count <= 0) return table;

    const int l4 = static_cast<int>(radius * 4.0);
    // The divisor is held at 1 or more, so a radius under 0.25 cannot divide by zero.
    const double l = l4 > 1 ? static_cast<double>(l4) : 1.0;
    double power = hardness;
    if (!(power >= 1.0)) power = 1.0;  // NaN clamps to the soft end too
    if (power > 100.0) power = 100.0;
    for (int i = 0; i < count; i++) {
        // For radius 10 (l = 40): entry 0 is the full scale, entry 40 is distance 1, about 0.1 %
        // of scale, which truncates to 0 for scale 255.
        double g = Gauss(std::sqrt(static_cast<double>(i) / l), power);
        if (g < 0.0) g = 0.0;
        if (g > 1.0) g = 1.0;
        table[i] = static_cast<int>(g * scale);
    }
    return table;
}

void CLinearMapper::Add(double position, double value) {
    m_pos.push_back(position);
    m_value.push_back(value);
}

void CLinearMapper::Clear() {
    m_pos.clear();
    m_value.clear();
}

double CLinearMapper::GetValue(double x, int range) const {
    const int n = static_cast<int>(m_pos.size());
    // With no points the mapping is the identity.
    if (n == 0) return x;
    const double b = x / range;
    if (b >= m_pos[n - 1]) return m_value[n - 1];
    if (b < m_pos[0]) return m_value[0];
    // The downward search takes the first point at or below b, so positions must be ascending.
    // Points (0,0), (0.5,10), (1,100), range 100, x = 75: b = 0.75, k = 1, 10 + 90 × 0.25 / 0.5 =
    // 55.
    for (int k = n - 2; k >= 0; k--) {
        if (b >= m_pos[k]) {
            return m_value[k] + (m_value[k + 1] - m_value[k]) * (b - m_pos[k]) / (m_pos[k + 1] - m_pos[k]);
        }
    }
    return m_value[0];
}

double CLinearMapper::GetPos(double v, int range) const {
    const int n = static_cast<int>(m_value.size());
    if (n == 0) return v;
    // The inverse of GetValue needs ascending values: with the same points, v = 55 gives 100 ×
    // (0.5 + 0.5 × 45 / 90) = 75.
    if (v >= m_value[n - 1]) return range * m_pos[n - 1];
    if (v < m_value[0]) return range * m_pos[0];
    for (int k = n - 2; k >= 0; k--) {
        if (v >= m_value[k]) {
            return range * (m_pos[k] + (m_pos[k + 1] - m_pos[k]) * (v - m_value[k]) / (m_value[k + 1] - m_value[k]));
        }
    }
    return range * m_pos[0];
}

}  // namespace neet
