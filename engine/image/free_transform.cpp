#include "engine/image/free_transform.h"

#include <cmath>

namespace neet {

void CRotZoomGeometry::Export(double x0, double y0, double w, double h, CTexmapVertex& out) const {
    const double hx = 0.5 * w * zoomX;
    const double hy = 0.5 * h * zoomY;
    const double uL = flip ? x0 + w : x0;
    const double uR = flip ? x0 : x0 + w;
    const double vT = y0, vB = y0 + h;
    const double c = std::cos(rot), s = std::sin(rot);
    auto add = [&](double dx, double dy, double u, double v) {
        out.Add(dx * c - dy * s + ofsX, dx * s + dy * c + ofsY, u, v);
    };
    add(-hx, -hy, uL, vT);
    add(hx, -hy, uR, vT);
    add(hx, hy, uR, vB);
    add(-hx, hy, uL, vB);
}

}  // namespace neet
