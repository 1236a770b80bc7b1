#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/image/image.h"
#include "engine/image/selection_outline.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

constexpr uint32_t kClear = 0xFF808080u, kLight = 0xFFFFFFFFu, kDark = 0xFF000000u;

struct Plot {
    int x, y;
    uint32_t color;
};

// The edges drawn into a 64 × 64 grey (opaque, as the view is) image, then every plotted pixel is
// compared with the expected plot and every other pixel must stay clear.
std::string Draw(CAnts& ants, const std::vector<Plot>& expected, unsigned long phase, int ox, int oy) {
    CImage32 image(64, 64);
    image.Fill(TBpp32(kClear));
    ants.PutRegionFast(&image, phase, TBpp32(kLight), TBpp32(kDark), ox, oy);
    std::vector<uint32_t> want(64 * 64, kClear);
    for (const Plot& p : expected) want[p.y * 64 + p.x] = p.color;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (image.PixelGet(x, y).value != want[y * 64 + x])
                return "at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

CAnts Outline(std::vector<TAntsData> edges, int w = 40, int h = 40) {
    CAnts a;
    a.SetEdges(std::move(edges), w, h);
    a.clipX = a.clipY = 0;
    a.clipW = a.clipH = 64;
    return a;
}

std::vector<TAntsData> Row(int x0, int x1, int y) {
    std::vector<TAntsData> e;
    for (int x = x0; x < x1; ++x) e.push_back({x, y, 0});
    return e;
}

TEST(CAntsPutRegionFast, PhasesShiftTheDashesByOnePixel) {
    CAnts a = Outline(Row(0, 16, 2));
    std::vector<Plot> phase0, phase1;
    for (int x = 0; x < 16; ++x) {
        phase0.push_back({x, 2, (x & 4) ? kDark : kLight});
        phase1.push_back({x, 2, ((x + 1) & 4) ? kDark : kLight});
    }
    EXPECT_EQ(Draw(a, phase0, 0, 0, 0), "");
    EXPECT_EQ(phase1[3].color, kDark);  // the dark part starts one pixel earlier
    EXPECT_EQ(Draw(a, phase1, 1, 0, 0), "");
    // A vertical run dashes by its rows.
    CAnts v = Outline({{5, 0, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1}, {5, 4, 1}, {5, 5, 1}});
    std::vector<Plot> col;
    for (int y = 0; y < 6; ++y) col.push_back({5 + 3, y + 1, ((y + 1 + 2) & 4) ? kDark : kLight});
    EXPECT_EQ(Draw(v, col, 2, 3, 1), "");
}

TEST(CAntsPutRegionFast, ZoomMakesRunsOfTheZoomRoundedUp) {
    struct Case {
        double zoom;
        std::vector<TAntsData> edges;
        std::vector<Plot> plot;
    };
    const Case cases[] = {
        // zoom 4: (2, 1) starts at (8, 4), a run of 4 along x.
        {4.0, {{2, 1, 0}}, {{8, 4, kLight}, {9, 4, kLight}, {10, 4, kLight}, {11, 4, kLight}}},
        {4.0, {{2, 1, 1}}, {{8, 4, kDark}, {8, 5, kDark}, {8, 6, kDark}, {8, 7, kDark}}},
        // zoom 2.5: (2, 1) starts at (5, 2), a run of 3.
        {2.5, {{2, 1, 0}}, {{5, 2, kDark}, {6, 2, kDark}, {7, 2, kDark}}},
        // zoom 0.5: neighbouring edges fall on one pixel.
        {0.5, {{2, 0, 0}, {3, 0, 0}, {4, 2, 1}}, {{1, 0, kLight}, {2, 1, kLight}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        CAnts a = Outline(c.edges);
        a.zoom = c.zoom;
        EXPECT_EQ(Draw(a, c.plot, 0, 0, 0), "");
    }
}

TEST(CAntsPutRegionFast, BorderEdgesAreDrawnOnePixelIn) {
    // A 10 × 8 mask: the right border's vertical edge and the bottom
    // border's horizontal edge move left and up.
    CAnts a = Outline({{10, 3, 1}, {4, 8, 0}, {9, 3, 1}}, 10, 8);
    a.zoom = 2.0;
    EXPECT_EQ(
        Draw(a, {{19, 6, kDark}, {19, 7, kDark}, {8, 15, kLight}, {9, 15, kLight}, {18, 6, kDark}, {18, 7, kDark}}, 0,
             0, 0),
        "");
}

TEST(CAntsPutRegionFast, TurnedAndMirroredRunsFollowTheScreen) {
    // 90°: a row of horizontal edges becomes a column on screen; its dashes
    // go by the screen rows.
    CAnts turned = Outline(Row(0, 12, 0));
    turned.angle = -3.0 * std::numbers::pi / 2;  // wrapped once into [0, 2π)
    std::vector<Plot> column;
    for (int x = 0; x < 12; ++x) column.push_back({30, 5 + x, ((5 + x) & 4) ? kDark : kLight});
    EXPECT_EQ(Draw(turned, column, 0, 30, 5), "");
    EXPECT_NEAR(turned.angle, std::numbers::pi / 2, 1e-12);
    // Mirrored: the start moves left of the origin and the run goes left.
    CAnts mirrored = Outline({{2, 1, 0}});
    mirrored.zoom = 4.0;
    mirrored.mirrored = true;
    EXPECT_EQ(Draw(mirrored, {{32, 4, kLight}, {31, 4, kDark}, {30, 4, kDark}, {29, 4, kDark}}, 0, 40, 0), "");
}

TEST(CAntsPutRegionFast, OnlyTheStartIsClipped) {
    CAnts a = Outline({{1, 1, 0}, {5, 1, 0}});
    a.zoom = 4.0;
    a.clipX = 5;
    a.clipW = 12;  // 5 … 16: the second edge starts at 20 and is skipped
    EXPECT_EQ(Draw(a, {}, 0, 0, 0), "");
    a.clipX = 4;
    a.clipW = 1;  // the first edge starts at 4: all four pixels drawn
    EXPECT_EQ(Draw(a, {{4, 4, kDark}, {5, 4, kDark}, {6, 4, kDark}, {7, 4, kDark}}, 0, 0, 0), "");
}

// A 300 × 260 page with a rectangular selection, shown in a 200 × 150 view.
struct AntsPage : kvtest::CompositeDoc {
    CMangaView view{&doc};
    CMangaSelect* sel;

    AntsPage() : CompositeDoc(300, 260) {
        Add(LayerType32Bpp, 1);
        sel = doc.ActiveSelect();
        sel->ants.GetRegionRect(&sel->mask, 2, 2, 100, 100);
        view.ResizeView(200, 150);
        view.SetViewAt(0, 0, 0, 0);
        view.UpdateView(0);
        view.Dirty().Clear();
    }
    bool Ants(bool force) { return view.event->OnAnts(0, 0, 0, 0, force); }
};

TEST(CMangaViewEventAnts, WhenTheAntsAreDrawn) {
    struct Row {
        const char* name;
        bool ants, selectPen, transform;
        int display;
        bool force, drawn;
    };
    const Row rows[] = {
        {"outline", true, false, false, 1, false, true},     {"outline and tint", true, false, false, 3, false, true},
        {"tint only", true, false, false, 2, false, false},  {"tint only, forced", true, false, false, 2, true, true},
        {"ants off", false, false, false, 1, true, false},   {"select pen", true, true, false, 1, true, false},
        {"transforming", true, false, true, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AntsPage page;
        page.system.antsEnabled = row.ants;
        page.system.selectPen = row.selectPen;
        page.system.selectDisplay = row.display;
        page.view.floating->transformMode = row.transform;
        EXPECT_EQ(page.Ants(row.force), row.drawn);
        EXPECT_EQ(page.view.Dirty().Size(), row.drawn ? 1u : 0u);
        if (row.drawn) EXPECT_EQ(page.view.Dirty().Rect(), NRECT(0, 0, 200, 150));
        page.view.floating->transformMode = false;
    }
    AntsPage empty;
    empty.sel->ants.SetEdges({}, 300, 260);
    EXPECT_FALSE(empty.Ants(true));
}

// The ants go on the view cache image, the view image stays clean; with the
// rulers shown none lands in their band.
TEST(CMangaViewEventAnts, DrawnOnTheCacheAndNotInTheRulerBand) {
    for (const bool rulers : {false, true}) {
        SCOPED_TRACE(rulers);
        AntsPage page;
        page.system.rulerShow = rulers;
        page.system.viewFlag4 = rulers;
        page.view.UpdateView(0);
        ASSERT_TRUE(page.Ants(false));
        const CImage32& cache = *page.view.ViewCache();
        const CImage32& clean = *page.view.View();
        // The selection's top edge runs along window row 2 from x = 2, its
        // bottom edge along row 102, its left edge down column 2.
        bool top = false, bottom = false;
        for (int x = 0; x < 100; ++x) {
            top = top || cache.PixelGet(x, 2).value != clean.PixelGet(x, 2).value;
            bottom = bottom || cache.PixelGet(x, 102).value != clean.PixelGet(x, 102).value;
        }
        EXPECT_EQ(top, !rulers);
        EXPECT_TRUE(bottom);
        EXPECT_EQ(cache.PixelGet(2, 50).value != clean.PixelGet(2, 50).value, !rulers);
    }
}

}  // namespace
}  // namespace neet
