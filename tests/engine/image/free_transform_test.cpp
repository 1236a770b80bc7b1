#include "engine/image/free_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/image/image_tile.h"

namespace neet {
namespace {

// The four corners of a rotate-zoom transform: destination (x, y) and source
// (u, v), top-left, top-right, bottom-right, bottom-left of the source.
TEST(CRotZoomTransform, ExportCorners) {
    struct Corner {
        double x, y, u, v;
    };
    struct Case {
        const char* name;
        double ofsX, ofsY, rot, zoomX, zoomY;
        bool flip;
        double x0, y0, w, h;
        Corner c[4];
    } const cases[] = {
        // Centred on the rectangle's own centre, unzoomed: the rectangle itself.
        {"identity", 60, 45, 0, 1, 1, false, 10, 20, 100, 50,
         {{10, 20, 10, 20}, {110, 20, 110, 20}, {110, 70, 110, 70}, {10, 70, 10, 70}}},
        // Mirrored: the positions stay, the left corners read the right column.
        {"flip", 60, 45, 0, 1, 1, true, 10, 20, 100, 50,
         {{10, 20, 110, 20}, {110, 20, 10, 20}, {110, 70, 10, 70}, {10, 70, 110, 70}}},
        // A quarter turn clockwise on screen: the top-left source corner lands
        // at (ofsX + h·zoomY / 2, ofsY − w·zoomX / 2).
        {"quarter turn", 500, 400, std::numbers::pi / 2, 2, 1, false, 0, 0, 200, 100,
         {{550, 200, 0, 0}, {550, 600, 200, 0}, {450, 600, 200, 100}, {450, 200, 0, 100}}},
        // Zoom 0 along x: every corner on one vertical line.
        {"flat", 5, 5, 0, 0, 1, false, 0, 0, 8, 4, {{5, 3, 0, 0}, {5, 3, 8, 0}, {5, 7, 8, 4}, {5, 7, 0, 4}}},
    };
    for (const Case& k : cases) {
        CRotZoomTransform<Tile32, Tile32> t;
        t.ofsX = k.ofsX;
        t.ofsY = k.ofsY;
        t.rot = k.rot;
        t.zoomX = k.zoomX;
        t.zoomY = k.zoomY;
        t.flip = k.flip;
        CTexmapVertex out;
        t.Export(k.x0, k.y0, k.w, k.h, out);
        ASSERT_EQ(out.Num(), 4) << k.name;
        for (int i = 0; i < 4; ++i) {
            const TTexmapVertex* v = out.Vertex(i);
            EXPECT_NEAR(v->x, k.c[i].x, 1e-9) << k.name << " corner " << i;
            EXPECT_NEAR(v->y, k.c[i].y, 1e-9) << k.name << " corner " << i;
            EXPECT_EQ(v->u, k.c[i].u) << k.name << " corner " << i;
            EXPECT_EQ(v->v, k.c[i].v) << k.name << " corner " << i;
        }
    }
}

}  // namespace
}  // namespace neet
