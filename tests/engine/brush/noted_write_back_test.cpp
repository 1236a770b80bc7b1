// The write-back of the renderers that note their dabs covers only what the
// dabs changed and what the stroke has not composited yet. After every update
// the layer must hold what compositing the whole rectangle gives, which is
// what a renderer that notes nothing gets; and the layer pixels that changed
// must lie inside what the brush reports as written.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/changed_rows.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;

// The brush's own renderer, with its notes withheld: the write-back then
// composites every update's whole rectangle.
void DrawUnnoted(CMangaBrush& b, CMangaBrushParam& p, int index, double t, bool& placed) {
    kvtest::RecordAndDraw(b, p, index, t, placed);
    p.noted = false;
}

struct NotedRow {
    const char* name;
    int depth;
    int type;
    bool soft, mask, protectAlpha;
};

const NotedRow kNotedRows[] = {
    {"Pen32", 32, BRUSH_PEN, false, false, false},
    {"Pen32Masked", 32, BRUSH_PEN, false, true, false},
    {"Pen32ProtectAlpha", 32, BRUSH_PEN, false, false, true},
    {"Eraser32", 32, BRUSH_ERASER, false, false, false},
    {"SoftEraser32", 32, BRUSH_ERASER, true, true, false},
    {"Edge32", 32, BRUSH_EDGE, false, false, false},
    {"Edge2_32", 32, BRUSH_EDGE2, false, true, false},
    {"Pen64", 64, BRUSH_PEN, false, true, false},
    {"Eraser64", 64, BRUSH_ERASER, false, false, false},
    {"Pen8", 8, BRUSH_PEN, false, false, false},
    {"Eraser8", 8, BRUSH_ERASER, false, true, false},
    {"Edge8", 8, BRUSH_EDGE, false, false, false},
    {"Edge1", 1, BRUSH_EDGE, false, false, false},
    {"Pen1", 1, BRUSH_PEN, false, false, false},
};

// Every pixel of `now` that differs from `before` lies in the written spans
// (or, without them, in the rectangle).
template <class TI>
::testing::AssertionResult ChangesWritten(const CImageTile<TI>& before, const CImageTile<TI>& now,
                                          const CChangedRows* written, const NRECT& rect) {
    for (int y = 0; y < now.Height(); ++y) {
        std::vector<char> in(now.Width(), 0);
        if (written != nullptr)
            written->ForSpans(y, [&](int a, int b) { std::fill(in.begin() + a, in.begin() + b, 1); });
        else
            for (int x = 0; x < now.Width(); ++x) in[x] = rect.Inside(x, y);
        for (int x = 0; x < now.Width(); ++x)
            if (!(before.PixelGet(x, y) == now.PixelGet(x, y)) && !in[x])
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed unwritten";
    }
    return ::testing::AssertionSuccess();
}

template <class TI>
void CheckUpdate(CImageTile<TI>& noted, CImageTile<TI>& whole, CImageTile<TI>& before, const CMangaBrush& brush,
                 const NRECT& rect, const std::string& where) {
    ASSERT_TRUE(kvtest::SamePixels(noted, whole)) << where;
    ASSERT_TRUE(ChangesWritten(before, noted, brush.LastWritten(), rect)) << where;
    before.Copy(noted);
}

class NotedWriteBack : public ::testing::TestWithParam<NotedRow> {};

TEST_P(NotedWriteBack, EveryUpdateEqualsCompositingTheWholeRectangle) {
    const NotedRow row = GetParam();
    for (const uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(row.depth));
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        BrushCanvas a, b;
        for (BrushCanvas* c : {&a, &b}) {
            c->Bind(row.depth, row.mask);
            c->brush.SetType(static_cast<TBrushType>(row.type));
            c->brush.SetProtectAlpha(row.protectAlpha);
            if (row.type == BRUSH_ERASER) c->brushInfo.SetEraser();
            c->brushInfo.softEdge = row.soft;
            c->brushInfo.prop.value[0] = 30;  // the edge width
            c->info.color = TBpp32(0xFF802010u);
            c->info.bgColor = TBpp32(0xC040E0A0u);
        }
        b.brush.SetRenderer(row.type, DrawUnnoted);
        // Sizes from a few pixels to dabs drawn by workers, each stroke a
        // random walk with its pressure.
        const double size = seed == 1 ? uniform(4, 20) : seed == 2 ? uniform(30, 90) : uniform(200, 260);
        for (BrushCanvas* c : {&a, &b}) {
            c->brushInfo.SetSize(size, true);
            c->info.size = size;
        }
        std::vector<CStrokePoint> points;
        double x = uniform(20, 280), y = uniform(20, 240);
        for (int i = 0; i < 24; ++i) {
            x = std::clamp(x + uniform(-40, 40), -30.0, 330.0);
            y = std::clamp(y + uniform(-40, 40), -30.0, 290.0);
            points.emplace_back(x, y, uniform(0.1, 1.0), 0.0, 1000 + i * 16);
        }
        Tile64 before64;
        Tile32 before32;
        Tile8 before8;
        Tile1 before1;
        before64.Copy(a.layer64);
        before32.Copy(a.layer32);
        before8.Copy(a.layer8);
        before1.Copy(a.layer1);
        auto check = [&](const NRECT& rect, const std::string& where) {
            switch (row.depth) {
            case 64: CheckUpdate(a.layer64, b.layer64, before64, a.brush, rect, where); break;
            case 32: CheckUpdate(a.layer32, b.layer32, before32, a.brush, rect, where); break;
            case 8: CheckUpdate(a.layer8, b.layer8, before8, a.brush, rect, where); break;
            case 1: CheckUpdate(a.layer1, b.layer1, before1, a.brush, rect, where); break;
            }
        };
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string where = std::string(row.name) + " seed " + std::to_string(seed) + " point " +
                                      std::to_string(i);
            // Midway the colour changes, the threads are switched off for a
            // while, and the stroke is drawn again from its start.
            if (i == 10)
                for (BrushCanvas* c : {&a, &b}) c->info.color = TBpp32(0x90104080u);
            // A new stroke: the document takes the layer as the new copy and
            // empties the work images.
            if (i == 16) {
                for (BrushCanvas* c : {&a, &b}) {
                    c->copy64.Copy(c->layer64);
                    c->copy32.Copy(c->layer32);
                    c->copy8.Copy(c->layer8);
                    c->copy1.Copy(c->layer1);
                    c->density.ClearDensity();
                    c->stroke.Clear();
                }
            }
            NSetMultiThread(i < 14 || i > 17);
            NRECT out;
            for (BrushCanvas* c : {&a, &b}) {
                const int count = c->stroke.Count();
                c->stroke.Add(points[i]);
                if (i == 20)
                    c->brush.Update(&c->stroke, &c->info, 0, c->stroke.Count(), &out);
                else
                    c->brush.UpdateAll(&c->stroke, &c->info, count, true, &out);
            }
            check(out, where);
            if (HasFatalFailure()) return;
        }
        NSetMultiThread(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NotedWriteBack, ::testing::ValuesIn(kNotedRows),
                         [](const ::testing::TestParamInfo<NotedRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace neet
