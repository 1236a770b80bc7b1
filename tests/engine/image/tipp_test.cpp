// The tile-parallel job list: which tiles an operation enters, push order
// inside shared tiles, the tile shift, runs on threads against serial runs
// and direct drawing, cancelled, resumed and repeated runs, refused input.
#include "engine/image/tipp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::Quad;
using TileSet = std::set<std::pair<int, int>>;

// Restores the multithreading switch.
class TippTest : public testing::Test {
protected:
    // Every test that switches threads off, directly or inside a loop, relies on this to leave
    // threads on for the next test, whichever case ran last.
    void TearDown() override { NSetMultiThread(true); }
};

// Scans the grid row by row and records the column and row of each tile that holds pixel storage;
// a tile that is still flat reads as nullptr and is left out, so the result says which tiles a run
// had to create.
TileSet AllocatedTiles(const Tile32& img) {
    TileSet s;
    for (int r = 0; r < img.Rows(); ++r)
        for (int c = 0; c < img.Cols(); ++c)
            if (img.Tile(c, r) != nullptr) s.insert({c, r});
    return s;
}

// Opacity is narrowed to 8 bits, so callers keep it within 0 to 255; every caller here passes 1 to
// 255.
CFillInfo<TBpp32> FillOf(int type, uint32_t colour, int opacity) {
    CFillInfo<TBpp32> f;
    f.type = type;
    f.color = TBpp32(colour);
    f.opacity = static_cast<uint8_t>(opacity);
    return f;
}

// The same settings serve 32-, 8- and 1-bit pixels; opacity is the full channel maximum of P, so
// each depth gets its own opaque value. Pushing an 8- or 1-bit circle onto a list over a 32-bit
// image is refused below.
template <class P>
CCircleInfo<P> CircleOf(P colour) {
    CCircleInfo<P> c{};
    c.color = colour;
    c.opacity = static_cast<TOpacity<P>>(ChannelMax(P{}));
    c.antialias = true;
    c.scale = 5;
    c.stepX = 1;
    c.stepY = 1;
    c.destAlpha = true;
    c.hardness = 1.0;
    return c;
}


// The first pixel inside the image where the two differ, or "".
template <class TILE>
std::string FirstDifference(const TILE& a, const TILE& b) {
    // Walks the size of a, so b must be at least as large. A first mismatch at column 3 of row 0
    // gives "3, 0"; an empty string means the images agree, which the tests compare against "".
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) return std::to_string(x) + ", " + std::to_string(y);
    return "";
}

// Tiles are 128 pixels on a side, so a span enters every column from x / 128 to (x + w - 1) / 128.
// A fill at x 130 of width 10 covers 130 to 139 and enters column 1 only; one at 120 of width 20
// reaches back into column 0.
TEST_F(TippTest, PushEntersEveryTileTheOperationCovers) {
    // Static, so the capture-less lambdas in the case table can name these sources.
    static CImage32 blitSrc(10, 10);
    static Tile32 texSrc;
    // 16 by 16 matches the source rectangle of the texture quads below.
    texSrc.Resize(16, 16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(TippFunc*)> set;
        bool pushed;
        TileSet tiles;
    };
    const Case cases[] = {
        {"fill inside one tile", [](TippFunc* f) { f->FillRect(FillOf(0, 0xFF0000FF, 255), 130, 0, 10, 10); }, true,
         {{1, 0}}},
        {"fill across a tile edge", [](TippFunc* f) { f->FillRect(FillOf(0, 0xFF0000FF, 255), 120, 0, 20, 10); },
         true, {{0, 0}, {1, 0}}},
        {"circle grown by a pixel", [](TippFunc* f) { f->FillCircle(CircleOf(TBpp32(0xFF00FF00)), {127, 127, 1}); },
         true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"empty test fill", [](TippFunc* f) { f->FillTest(0, 0, 0, 0); }, true, {}},
        {"0 x 0 test fill aligned to its tile", [](TippFunc* f) { f->FillTest(130, 5, 0, 0); }, true, {{1, 0}}},
        {"fill left of and above the image", [](TippFunc* f) { f->FillTest(-500, -500, 300, 300); }, true, {}},
        {"fill right of the image", [](TippFunc* f) { f->FillTest(1024, 0, 10, 10); }, true, {}},
        {"polygon grown across the tile edge",
         [](TippFunc* f) { f->FillPolygon(CPolygonInfo(), {{128, 10}, {140, 10}, {135, 30}}, TBpp32(~0u), 255); },
         true, {{0, 0}, {1, 0}}},
        {"blit covers its whole source size",
         [](TippFunc* f) { f->BltRect(CBltInfo<TBpp32>(), 250, 0, 0, 0, 1, 1, &blitSrc); }, true, {{1, 0}, {2, 0}}},
        {"texture quad grown by a pixel",
         [](TippFunc* f) {
             // The quad spans 256 to 266 by 300 to 310; grown by a pixel it becomes 255 to 267,
             // which crosses from column 1 into column 2, while 299 to 311 stays inside row 2 (256
             // to 383).
             f->BltTexmap(CTexmapInfo(), Quad(256, 300, 266, 310, 0, 0, 16, 16), &texSrc);
         },
         true, {{1, 2}, {2, 2}}},
        {"a range far wider than the grid",
         [](TippFunc* f) { f->FillTest(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29); }, true,
         [] {
             // A 1000-pixel image rounds up to 8 tiles each way, so the clamped range enters all
             // 64 tiles without overflowing the tile arithmetic.
             TileSet all;
             for (int r = 0; r < 8; ++r)
                 for (int c = 0; c < 8; ++c) all.insert({c, r});
             return all;
         }()},
        {"8-bit circle", [](TippFunc* f) { f->FillCircle(CircleOf(TBpp8(255)), {300, 300, 20}); }, false, {}},
        {"1-bit circle", [](TippFunc* f) { f->FillCircle(CircleOf(TBpp1(1)), {300, 300, 20}); }, false, {}},
        {"kind without parameters", [](TippFunc* f) { f->SetInst(TippFunc::kFillRect); }, false, {}},
        {"unknown kind", [](TippFunc* f) { f->SetInst(static_cast<TippFunc::Inst>(12)); }, false, {}},
        {"blit without a source", [](TippFunc* f) { f->BltRect(CBltInfo<TBpp32>(), 0, 0, nullptr); }, false, {}},
        {"texture without a source",
         [](TippFunc* f) { f->BltTexmap(CTexmapInfo(), Quad(0, 0, 9, 9, 0, 0, 9, 9), static_cast<Tile32*>(nullptr)); },
         false, {}},
        {"negative width", [](TippFunc* f) { f->FillRect(FillOf(0, 0xFF0000FF, 255), 10, 10, -5, 10); }, false, {}},
        {"fill whose right edge leaves int",
         [](TippFunc* f) { f->FillTest(std::numeric_limits<int>::max() - 5, 0, 100, 100); }, false, {}},
        {"polygon with a NaN vertex",
         [nan](TippFunc* f) { f->FillPolygon(CPolygonInfo(), {{10, 10}, {nan, 20}, {5, 30}}, TBpp32(~0u), 255); },
         false, {}},
        {"circle of infinite radius",
         [inf](TippFunc* f) { f->FillCircle(CircleOf(TBpp32(0xFF00FF00)), {100, 100, inf}); }, false, {}},
        {"circle of negative radius",
         [](TippFunc* f) { f->FillCircle(CircleOf(TBpp32(0xFF00FF00)), {100, 100, -3}); }, false, {}},
        {"quad with a vertex at 1e12",
         [](TippFunc* f) {
             // Vertex 2 at 1e12 is far outside int range, and Push must refuse the quad rather
             // than convert it.
             CTexmapVertex q = Quad(0, 0, 100, 100, 0, 0, 16, 16);
             q.Vertex(2)->x = 1e12;
             f->BltTexmap(CTexmapInfo(), q, &texSrc);
         },
         false, {}},
    };
    // Each case gets a fresh 1000 by 1000 image with no tiles, so the set compared afterwards
    // holds only what this one operation made.
    for (const Case& c : cases) {
        Tile32 dst;
        ASSERT_TRUE(dst.Resize(1000, 1000));
        Tipp list(&dst);
        TippFunc* op = list.CreateFunc();
        c.set(op);
        // A refused operation leaves the list empty, so its case expects no tiles and Execute
        // still returns true.
        EXPECT_EQ(list.Push(op), c.pushed) << c.name;
        // Every touched tile is created for its task, whether drawn or not.
        EXPECT_TRUE(list.Execute()) << c.name;
        EXPECT_EQ(AllocatedTiles(dst), c.tiles) << c.name;
    }
}

// On the shared tiles of the two rectangles, drawing them in the other order gives different
// pixels, so any tile that ran its tasks out of push order would differ from the direct drawing.
TEST_F(TippTest, PushOrderHoldsInEverySharedTile) {
    // A copy fill and a half-transparent fill do not commute. The same
    // settings record, changed between setters, shows that each operation
    // keeps its own copy.
    struct Case {
        bool multi;
        bool copyFirst;
    } const cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        NSetMultiThread(c.multi);
        Tile32 viaList, direct;
        ASSERT_TRUE(viaList.Resize(1000, 700));
        ASSERT_TRUE(direct.Resize(1000, 700));
        CFillInfo<TBpp32> copy = FillOf(0, 0xFFFF0000, 255);
        CFillInfo<TBpp32> over = FillOf(2, 0xFF00FF00, 128);
        const NRECT a(30, 20, 900, 600), b(300, 100, 650, 590);
        Tipp list(&viaList);
        // One record is handed to the first setter and then overwritten before the second; if an
        // operation kept a reference rather than its own copy, both would draw with the second
        // settings.
        CFillInfo<TBpp32> info = c.copyFirst ? copy : over;
        TippFunc* first = list.CreateFunc();
        first->FillRect(info, a.x, a.y, a.w, a.h);
        info = c.copyFirst ? over : copy;
        TippFunc* second = list.CreateFunc();
        second->FillRect(info, b.x, b.y, b.w, b.h);
        ASSERT_TRUE(list.Push(first));
        ASSERT_TRUE(list.Push(second));
        ASSERT_TRUE(list.Execute());
        // The reference draws the same two fills straight onto the image in push order.
        direct.Fill(c.copyFirst ? &copy : &over, a.x, a.y, a.w, a.h);
        direct.Fill(c.copyFirst ? &over : &copy, b.x, b.y, b.w, b.h);
        EXPECT_EQ(FirstDifference(viaList, direct), "") << "multi " << c.multi << " copy first " << c.copyFirst;
    }
}

// A test fill ignores its rectangle inside each tile and paints the whole tile red by the number
// of its task, counted from a base that differs between threaded and serial runs.
TEST_F(TippTest, TestFillPaintsWholeTilesInTheRedOfItsJob) {
    struct Case {
        bool multi;
        int jobBase;
    } const cases[] = {{true, 1000000}, {false, 2000000}};
    for (const Case& c : cases) {
        NSetMultiThread(c.multi);
        Tile32 dst;
        ASSERT_TRUE(dst.Resize(1000, 1000));
        Tipp list(&dst);
        TippFunc* op = list.CreateFunc();
        op->FillTest(100, 100, 100, 100);
        ASSERT_TRUE(list.Push(op));
        ASSERT_TRUE(list.Execute());
        // The fill covers 100 to 199 both ways, which crosses the 128 edge in each direction and
        // so enters four tiles.
        const TileSet four = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        ASSERT_EQ(AllocatedTiles(dst), four);
        // Tasks are numbered in row-major tile order.
        int index = 0;
        for (const auto& [col, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            // On threads the first tile expects red 1000000 % 255 = 145 (0xFF910000) and the next
            // 146; serially 2000000 % 255 = 35 (0xFF230000).
            const uint32_t want = 0xFF000000u | static_cast<uint32_t>((c.jobBase + index++) % 255) << 16;
            const CImage32* tile = dst.Tile(col, row);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_EQ(tile->PixelGet(x, y).value, want)
                        << "multi " << c.multi << " tile " << col << ", " << row << " at " << x << ", " << y;
        }
    }
}

// The fill covers x 100 to 139 and y 100 to 109.
TEST_F(TippTest, EachTileDrawsAtItsOwnOrigin) {
    // The fill at (100, 100) lands at (-28, 100) in the image of the tile at
    // (128, 0) and is clipped there.
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(1000, 1000));
    Tipp list(&dst);
    TippFunc* op = list.CreateFunc();
    op->FillRect(FillOf(0, 0xFF0000FF, 255), 100, 100, 40, 10);
    ASSERT_TRUE(list.Push(op));
    ASSERT_TRUE(list.Execute());
    // The right tile starts at x 128, so its filled columns are 0 to 11 (139 - 128) and column 12
    // stays empty; the left tile is filled from 100 to its last column, 127.
    const CImage32* right = dst.Tile(1, 0);
    const CImage32* left = dst.Tile(0, 0);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    struct Probe {
        const CImage32* tile;
        int x, y;
        bool filled;
    } const probes[] = {
        {right, 0, 100, true},  {right, 11, 109, true}, {right, 12, 100, false},
        {right, 0, 99, false},  {right, 0, 110, false}, {left, 100, 100, true},
        {left, 127, 109, true}, {left, 99, 100, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.tile->PixelGet(p.x, p.y).value == 0xFF0000FFu, p.filled)
            << (p.tile == right ? "right" : "left") << " tile at " << p.x << ", " << p.y;
}

// One operation in both forms: queued on a list, or drawn straight onto the
// image.
template <class TILE>
struct Op {
    // set configures a queued operation; direct draws the same operation onto an image, as the
    // reference.
    std::function<void(TippFunc*)> set;
    std::function<void(TILE&)> direct;
};

// Inclusive at both ends: Rand(1, 2) yields 1 or 2. It needs hi >= lo and draws from the sequence
// seeded by NSrand, so a fixed seed repeats every operation.
int Rand(int lo, int hi) { return lo + NRand() % (hi - lo + 1); }

// Allocates every tile and gives each pixel a value from its coordinates, so a texture read from
// the wrong place shows as a different pixel.
template <class TILE>
void PaintPattern(TILE& img) {
    using P = typename TILE::PixelType;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, kvtest::Pix<P>(x * 3 + y * 11));
}

// An axis-aligned texture quad on whole pixels, at scale 1 or 2, so that the
// tile shift changes no rounding against the direct map.
template <class TILE>
Op<TILE> TexmapOp(TILE* src) {
    // u stops 40 short of the edge and w stays within Width - u, so the source rectangle always
    // fits the texture; the texture must be at least 40 pixels each way.
    const int u = Rand(0, src->Width() - 40), v = Rand(0, src->Height() - 40);
    const int w = Rand(20, src->Width() - u), h = Rand(20, src->Height() - v);
    const int scale = Rand(1, 2);
    // Positions run past all four edges of the 4000 by 3000 targets, so clipping on every side is
    // drawn.
    const int x = Rand(-300, 4100), y = Rand(-300, 3100);
    CTexmapInfo info;
    info.sampling = Rand(0, 2);
    info.opacity = Rand(1, 255);
    info.color = TBpp32(0xFF000000u | static_cast<uint32_t>(Rand(0, 32767)) << 8);
    // The target is the source size times the scale: a source 30 wide at scale 2 covers 60 pixels.
    const CTexmapVertex quad = Quad(x, y, x + w * scale, y + h * scale, u, v, u + w, v + h);
    // Both lambdas copy the settings and quad, so the operation outlives this call; src must stay
    // alive until the operation has run.
    return {[=](TippFunc* f) { f->BltTexmap(info, quad, src); },
            [=](TILE& dst) {
                // A copy, because the direct map takes a non-const vertex and the captured one is
                // const.
                CTexmapVertex q = quad;
                TexmapOld<TILE, TILE>(&info, &dst, src, nullptr, &q);
            }};
}

// Draws the operations through a list on threads, through a list serially,
// and directly, from the same start, and compares the three inside the image.
template <class TILE>
void ExpectRunsAgree(const std::vector<Op<TILE>>& ops, const std::function<void(TILE&)>& start) {
    TILE parallel, serial, direct;
    for (TILE* img : {&parallel, &serial, &direct}) {
        ASSERT_TRUE(img->Resize(4000, 3000));
        start(*img);
    }
    // The same operations run once with threads on into one image and once with them off into
    // another, each through its own list.
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        TILE& dst = multi ? parallel : serial;
        Tipp list(&dst);
        for (const Op<TILE>& op : ops) {
            TippFunc* f = list.CreateFunc();
            op.set(f);
            ASSERT_TRUE(list.Push(f));
        }
        ASSERT_TRUE(list.Execute());
    }
    // The direct reference draws with threads on, the usual setting.
    NSetMultiThread(true);
    for (const Op<TILE>& op : ops) op.direct(direct);
    EXPECT_EQ(FirstDifference(parallel, serial), "") << "parallel against serial";
    EXPECT_EQ(FirstDifference(parallel, direct), "") << "list against direct drawing";
}

TEST_F(TippTest, MixedQueueMatchesSerialRunAndDirectDrawing) {
    CImage32 blitSrc(300, 200);
    kvtest::Pattern(blitSrc);
    // A block of partly transparent pixels makes source alpha matter in the blits.
    blitSrc.Fill(60, 40, 100, 80, TBpp32(0x40204060u));  // partly transparent
    Tile32 texSrc;
    ASSERT_TRUE(texSrc.Resize(400, 300));
    PaintPattern(texSrc);

    // A fixed seed builds the operations once, so all three runs draw identical parameters and a
    // failure repeats.
    NSrand(15);
    std::vector<Op<Tile32>> ops;
    for (int i = 0; i < 160; ++i) {
        // 32767 times 0x0207 slightly exceeds 24 bits; the overflow lands in the alpha byte, which
        // is already set.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(Rand(0, 32767)) * 0x0207u;
        const int opacity = Rand(1, 255);
        // Cycles through five kinds, so each appears 32 times among the 160.
        switch (i % 5) {
            case 0: {
                const CFillInfo<TBpp32> fill = FillOf(Rand(0, 2), colour, opacity);
                // Sizes may be zero and positions may start off the image.
                const NRECT r(Rand(-200, 4100), Rand(-200, 3100), Rand(0, 900), Rand(0, 700));
                ops.push_back({[=](TippFunc* f) { f->FillRect(fill, r.x, r.y, r.w, r.h); },
                               [=](Tile32& d) {
                                   // The direct Fill takes a non-const pointer, while captures in
                                   // this lambda are const.
                                   CFillInfo<TBpp32> info = fill;
                                   d.Fill(&info, r.x, r.y, r.w, r.h);
                               }});
                break;
            }
            case 1: {
                const int cx = Rand(-100, 4100), cy = Rand(-100, 3100);
                std::vector<CVector2<double>> points;
                for (int n = Rand(3, 7); n > 0; --n) points.emplace_back(cx + Rand(-400, 400), cy + Rand(-400, 400));
                ops.push_back({[=](TippFunc* f) { f->FillPolygon(CPolygonInfo(), points, TBpp32(colour), opacity); },
                               [=](Tile32& d) {
                                   CPolygonInfo info;
                                   FillPolygonNZ(&info, &d, points, TBpp32(colour), static_cast<uint8_t>(opacity));
                               }});
                break;
            }
            case 2: {
                CCircleInfo<TBpp32> info = CircleOf(TBpp32(colour));
                info.opacity = static_cast<uint8_t>(opacity);
                const CCirclePos pos{static_cast<double>(Rand(-100, 4100)), static_cast<double>(Rand(-100, 3100)),
                                     static_cast<double>(Rand(1, 300))};
                ops.push_back({[=](TippFunc* f) { f->FillCircle(info, pos); },
                               [=](Tile32& d) { FillCircle(&info, &d, pos); }});
                break;
            }
            case 3: {
                CBltInfo<TBpp32> info;
                info.type = TBltType::NormalDA;
                info.opacity = static_cast<uint8_t>(opacity);
                const int x = Rand(-200, 4100), y = Rand(-200, 3100);
                // The source origin may be negative and the size zero or larger than the source,
                // so clipping against the source is drawn too.
                const int sx = Rand(-20, 250), sy = Rand(-20, 150), w = Rand(0, 320), h = Rand(0, 220);
                CImage32* src = &blitSrc;
                ops.push_back({[=](TippFunc* f) { f->BltRect(info, x, y, sx, sy, w, h, src); },
                               [=](Tile32& d) {
                                   CBltInfo<TBpp32> copy = info;
                                   BltRect(&copy, &d, x, y, src, sx, sy, w, h);
                               }});
                break;
            }
            default:
                ops.push_back(TexmapOp(&texSrc));
                break;
        }
    }
    // Both runs start from tiles already allocated over one rectangle and a copy fill over another
    // that overlaps it, leaving the rest of the grid without tiles.
    ExpectRunsAgree<Tile32>(ops, [](Tile32& img) {
        // Tiles already painted, flat in a colour, and empty.
        img.TileAllocPosRect(0, 0, 1500, 900);
        CFillInfo<TBpp32> base = FillOf(0, 0x80402010u, 255);
        img.Fill(&base, 1000, 500, 2000, 1500);
    });
}

// Deriving from TippTest keeps the restore of the threads switch for these typed tests.
template <class TILE>
class TippTexmapDepths : public TippTest {};
using TileDepths = testing::Types<Tile64, Tile8, Tile1>;
TYPED_TEST_SUITE(TippTexmapDepths, TileDepths);

// Texture maps only, on the 64-, 8- and 1-bit grids, with their own seed.
TYPED_TEST(TippTexmapDepths, TextureQueueMatchesSerialRunAndDirectDrawing) {
    TypeParam src;
    ASSERT_TRUE(src.Resize(300, 260));
    PaintPattern(src);
    NSrand(8);
    std::vector<Op<TypeParam>> ops;
    for (int i = 0; i < 30; ++i) ops.push_back(TexmapOp(&src));
    ExpectRunsAgree<TypeParam>(ops, [](TypeParam& img) { img.TileAllocPosRect(0, 0, 700, 500); });
}

// What a cancelling callback saw: the percentage of its one report.
double gCancelledAt = -1;
// Keeps only the first percentage it is given and returns false, which asks the run to stop.
bool CancelAndRecord(CCallbackInfo info) {
    if (gCancelledAt < 0) gCancelledAt = info.percent;
    return false;
}

// The fill below covers all 64 tiles of the 1024 by 1024 grid, one task per tile in row-major
// order.
TEST_F(TippTest, CancelledRunLeavesTheTilesOfLaterTasksAsTheyWere) {
    // 64 tasks: six batches on threads, 64 items serially. The progress
    // throttle may hold reports back; whichever report reaches the callback
    // cancels, and every task after its batch (or item) must not have drawn.
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile32 dst;
        ASSERT_TRUE(dst.Resize(1024, 1024));
        CFillInfo<TBpp32> grey = FillOf(0, 0xFF808080u, 255);
        // Grey first, so a tile that a task never reached keeps a value distinct from the fill.
        dst.Fill(&grey, 0, 0, 1024, 1024);
        Tipp list(&dst);
        TippFunc* op = list.CreateFunc();
        op->FillRect(FillOf(0, 0xFF0000FFu, 255), 0, 0, 1024, 1024);
        ASSERT_TRUE(list.Push(op));
        gCancelledAt = -1;
        const bool done = list.Execute(&CancelAndRecord);
        // With no report the whole run finishes and every task draws.
        int drawn = 64;
        if (gCancelledAt >= 0) {
            const int units = multi ? 6 : 64;  // the percentage is i of these
            // On threads 50 percent gives step 3, and (3 + 1) × 12 = 48 tasks drawn; serially 50
            // percent gives step 32 and 33 items drawn. Six batches of 12 cover 64 tasks with a
            // short last batch.
            const int step = static_cast<int>(std::lround(gCancelledAt * units / 100));
            drawn = std::min(64, multi ? (step + 1) * 12 : step + 1);
        }
        // Execute reports success only when no callback cancelled it.
        EXPECT_EQ(done, gCancelledAt < 0) << "multi " << multi;
        for (int task = 0; task < 64; ++task) {
            const uint32_t want = task < drawn ? 0xFF0000FFu : 0xFF808080u;
            // Probes one pixel inside the tile of each task, at (5, 7) from its corner.
            EXPECT_EQ(dst.PixelGet((task % 8) * neet::kTileEdge + 5, (task / 8) * neet::kTileEdge + 7).value, want)
                << "multi " << multi << " task " << task;
        }
    }
}

TEST_F(TippTest, ResumedTimeLimitedRunEqualsOneExecute) {
    // Half-transparent fills show a unit drawn twice or left out.
    auto queue = [](Tipp& list) {
        for (int i = 0; i < 6; ++i) {
            TippFunc* op = list.CreateFunc();
            // Each of the six large fills overlaps the others; their colours shift 0x3311 by 0, 4
            // or 8 bits, so overlaps drawn twice or missed change the result.
            op->FillRect(FillOf(2, 0xFF000000u | (0x3311u << (i % 3) * 4), 100), i * 50, i * 40, 1700, 1500);
            list.Push(op);
        }
    };
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile32 once, resumed;
        ASSERT_TRUE(once.Resize(2000, 1800));
        ASSERT_TRUE(resumed.Resize(2000, 1800));
        {
            Tipp list(&once);
            queue(list);
            ASSERT_TRUE(list.Execute());
        }
        Tipp list(&resumed);
        queue(list);
        // A one-unit time limit makes each ExecuteEx do part of the work and return with the
        // descriptor still unfinished.
        NRunInfo run(&TippThread::Func);
        run.timeLimit = 1;
        int calls = 0;
        // The call cap ends the loop if the descriptor never reaches finished.
        while (run.status == NRunInfo::kUnfinished && calls < 1000) {
            EXPECT_TRUE(list.ExecuteEx(&run));
            ++calls;
        }
        EXPECT_EQ(run.status, NRunInfo::kFinished) << "multi " << multi;
        // A finished descriptor draws nothing more, on threads or serially.
        EXPECT_TRUE(list.ExecuteEx(&run));
        EXPECT_EQ(FirstDifference(once, resumed), "") << "multi " << multi << " after " << calls << " calls";
    }
}

TEST_F(TippTest, LaterPushesAreDrawnInTilesTheFirstRunDidNotTouch) {
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(1000, 1000));
    Tipp list(&dst);
    TippFunc* first = list.CreateFunc();
    first->FillRect(FillOf(0, 0xFFFF0000u, 255), 10, 10, 20, 20);
    ASSERT_TRUE(list.Push(first));
    ASSERT_TRUE(list.Execute());
    TippFunc* second = list.CreateFunc();
    second->FillRect(FillOf(0, 0xFF00FF00u, 255), 600, 600, 20, 20);
    ASSERT_TRUE(list.Push(second));
    ASSERT_TRUE(list.Execute());
    EXPECT_EQ(dst.PixelGet(15, 15).value, 0xFFFF0000u);
    EXPECT_EQ(dst.PixelGet(610, 610).value, 0xFF00FF00u);
    // Execute emptied the lists: a third run draws nothing again.
    CFillInfo<TBpp32> clear = FillOf(0, 0, 255);
    dst.Fill(&clear, 0, 0, 1000, 1000);
    ASSERT_TRUE(list.Execute());
    EXPECT_EQ(dst.PixelGet(15, 15).value, 0u);
    EXPECT_EQ(dst.PixelGet(610, 610).value, 0u);
}

TEST_F(TippTest, TileThatCannotBeCreatedFailsTheRunAndDrawsNothingThere) {
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(1000, 1000));
    dst.TileAlloc(0, 0);
    Tipp list(&dst);
    TippFunc* op = list.CreateFunc();
    // The fill covers 100 to 199, so it needs tile (0, 0), allocated above, and tile (1, 0), which
    // does not exist yet.
    op->FillRect(FillOf(0, 0xFF0000FFu, 255), 100, 10, 100, 10);  // tiles (0, 0) and (1, 0)
    ASSERT_TRUE(list.Push(op));
    {
        // Allocation is capped while the run executes, so tile (1, 0) (128 × 128 pixels of 4
        // bytes) cannot be created.
        kvtest::MallocLimit limit(1024);
        EXPECT_FALSE(list.Execute());
    }
    EXPECT_EQ(dst.PixelGet(100, 10).value, 0xFF0000FFu) << "the tile that exists is drawn";
    EXPECT_EQ(dst.Tile(1, 0), nullptr);
    EXPECT_EQ(dst.PixelGet(150, 10).value, 0u);
    // The dropped units do not come back on the next run.
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(dst.Tile(1, 0), nullptr);
}

TEST_F(TippTest, GridEditsOutsideTheGridChangeNothing) {
    Tile32 dst;
    // 300 and 200 round up to 3 columns and 2 rows of 128-pixel tiles.
    ASSERT_TRUE(dst.Resize(300, 200));  // 3 x 2 tiles
    Tipp list(&dst);
    ASSERT_EQ(list.Cols(), 3);
    ASSERT_EQ(list.Rows(), 2);
    struct Index {
        int col, row, index;
    } const indices[] = {{0, 0, 0}, {2, 0, 2}, {0, 1, 3}, {2, 1, 5}, {-1, 0, -1}, {3, 0, -1}, {0, 2, -1}, {0, -1, -1}};
    for (const Index& i : indices) {
        EXPECT_EQ(list.UnitIndex(i.col, i.row), i.index) << i.col << ", " << i.row;
        EXPECT_EQ(list.AddUnit(i.col, i.row) != nullptr, i.index >= 0) << i.col << ", " << i.row;
    }
    TippFunc* op = list.CreateFunc();
    op->FillRect(FillOf(0, 0xFF0000FFu, 255), 0, 0, 300, 200);
    ASSERT_TRUE(list.Push(op));
    // Columns and rows outside the grid are ignored; only (1, 1) loses its tasks, so that tile is
    // never created and pixel (150, 150) inside it stays 0.
    list.ClearList(-1, 0);
    list.ClearList(3, 0);
    list.ClearUnit(0, 2);
    list.ClearList(1, 1);  // this one empties tile (1, 1)
    // The empty units added above are skipped by every worker.
    ASSERT_TRUE(list.Execute());
    EXPECT_EQ(AllocatedTiles(dst), (TileSet{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}}));
    EXPECT_EQ(dst.PixelGet(150, 150).value, 0u);

    // A descriptor on another worker cannot run the list's tasks.
    NRunInfo foreign([](void*) {});
    EXPECT_FALSE(list.ExecuteEx(&foreign));
    EXPECT_EQ(foreign.status, NRunInfo::kUnfinished);
}

// Clear frees the parameters but keeps the kind; an 8-bit circle records its own kind, and SetInst
// sets a kind with no parameters.
TEST_F(TippTest, OperationsKeepTheirKindAndFreeTheirParameters) {
    TippFunc op;
    EXPECT_EQ(op.Kind(), TippFunc::kNone);
    EXPECT_EQ(op.Params(), nullptr);
    op.FillPolygon(CPolygonInfo(), {{0, 0}, {5, 0}, {0, 5}}, TBpp32(0xFFFFFFFFu), 255);
    EXPECT_EQ(op.Kind(), TippFunc::kFillPolygon);
    EXPECT_NE(op.Params(), nullptr);
    op.Clear();
    EXPECT_EQ(op.Kind(), TippFunc::kFillPolygon);
    EXPECT_EQ(op.Params(), nullptr);
    op.FillCircle(CircleOf(TBpp8(255)), {1, 1, 1});
    EXPECT_EQ(op.Kind(), TippFunc::kFillCircle8);
    op.SetInst(TippFunc::kTexmap32);
    EXPECT_EQ(op.Kind(), TippFunc::kTexmap32);
    EXPECT_EQ(op.Params(), nullptr);
}

// Builds and drops a list three times for each of the four depths.
TEST_F(TippTest, LeakSelfTestBuildsAndDropsListsOfEveryDepth) {
    // Under the sanitizer build this is where a block or vertex list that is
    // not freed shows up.
    for (int i = 0; i < 3; ++i)
        for (int depth : {32, 8, 1, 64}) TippLeakTest(depth);
}

}  // namespace
}  // namespace neet
