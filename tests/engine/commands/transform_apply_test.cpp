// Resampling a floating transform into a layer: exact copies where the
// transform is the identity, bit-equality with the cells mapped one by one
// in list order, the parallel path equal to the serial one, the refusals and
// a stopped run, at every depth.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/commands/manga_act.h"
#include "engine/image/free_transform.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/view/floating/view_floating.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;

// Restores the multithreading switch after a test.
struct MultiThreadSwitch {
    // The destructor always turns multithreading back on rather than restoring the earlier
    // setting, so every test treats "on" as the state between scopes.
    explicit MultiThreadSwitch(bool on) { NSetMultiThread(on); }
    ~MultiThreadSwitch() { NSetMultiThread(true); }
};

// Maps each tile type to its depth-specific CMangaAct entry points, so a typed test can call
// RotZoom, Free or Mesh by one name whatever TypeParam is.
template <class TILE>
struct Entries;
// Each generated specialization forwards its arguments unchanged to the CMangaAct function whose
// name carries the bit depth, and returns that function's result.
#define KV_ENTRIES(BITS)                                                                                           \
    template <>                                                                                                    \
    struct Entries<Tile##BITS> {                                                                                   \
        static bool RotZoom(CTexmapInfo& i, Tile##BITS* d, Tile##BITS* s, double x, double y, double r, double zx, \
                            double zy, bool f, TCallbackFunc cb) {                                                 \
            return CMangaAct::RotZoom##BITS(i, d, s, x, y, r, zx, zy, f, cb);                                      \
        }                                                                                                          \
        static bool Free(CTexmapInfo& i, Tile##BITS* d, Tile##BITS* s, const CMangaViewFloating* fl,               \
                         TCallbackFunc cb) {                                                                       \
            return CMangaAct::FreeTransform##BITS(i, d, s, fl, cb);                                                \
        }                                                                                                          \
        static bool Mesh(CTexmapInfo& i, Tile##BITS* d, Tile##BITS* s, const CMangaViewFloating* fl, int div,      \
                         TCallbackFunc cb) {                                                                       \
            return CMangaAct::Mesh##BITS(i, d, s, fl, div, cb);                                                    \
        }                                                                                                          \
    };
// One specialization per type in the Tiles list; a tile type added there without a matching line
// here would not compile.
KV_ENTRIES(64)
KV_ENTRIES(32)
KV_ENTRIES(8)
KV_ENTRIES(1)
#undef KV_ENTRIES

// A w × h source: a painted block over several tiles (allocated), one tile
// left flat at a painted value, the rest flat empty.
template <class TILE>
void Source(TILE& src, int w, int h) {
    using T = typename TILE::PixelType;
    // The painted block covers at most the top-left 200 × 150 pixels. Each pixel gets x + y * 7 +
    // 1, so neighbours differ: (0,0) gets 1, (1,0) gets 2 and (0,1) gets 8.
    src.Resize(w, h);
    for (int y = 0; y < std::min(h, 150); ++y)
        for (int x = 0; x < std::min(w, 200); ++x) PointSet(&src, x, y, kvtest::Pix<T>(x + y * 7 + 1));
    // The size check makes sure the source reaches tile column 2 and tile row 1 before that tile
    // is set to one flat value. A 300 × 200 source passes it.
    if (w > 256 && h > 128) src.SetTileColor(2, 1, kvtest::Pix<T>(5));
}

// The destination: a layer with a painted band the transform lands partly on.
template <class TILE>
void Layer(TILE& dst, int w, int h) {
    using T = typename TILE::PixelType;
    // Only rows 40 to 89 are painted, with x * 3 + y across the full width. The rest of the layer
    // stays as Resize leaves it, so a transform lands partly on paint and partly on empty pixels.
    dst.Resize(w, h);
    for (int y = 40; y < 90; ++y)
        for (int x = 0; x < w; ++x) PointSet(&dst, x, y, kvtest::Pix<T>(x * 3 + y));
}

// The pixel an exact copy leaves on an empty layer: the source pixel itself,
// except that the 64-bit writer's full opacity is 255 << 8, which stored
// layers rely on, so the alpha comes out as that writer gives it.
template <class TILE, class P>
void Expect(TILE& expected, int x, int y, P p) {
    if constexpr (std::is_same_v<TILE, Tile64>) {
        CTexmapInfo info;
        TexelSet(&info, &expected, x, y, p);
    } else {
        PointSet(&expected, x, y, p);
    }
}

// Only the sampling mode is set and everything else keeps its default. The tests use 0, 1 and 2.
CTexmapInfo Info(int sampling) {
    CTexmapInfo info;
    info.sampling = sampling;
    return info;
}

// The reference: the cells mapped one after the other onto a fresh layer.
template <class TILE>
void Reference(TILE& ref, int w, int h, TILE& src, const CTexmapInfo& info, std::vector<CTexmapVertex> cells) {
    // The reference starts from the same banded layer as each run, so the comparison also checks
    // how the cells blend with the paint already there.
    Layer(ref, w, h);
    // The cells arrive by value, so mapping them through TexmapOld's non-const pointer leaves the
    // caller's list unchanged.
    for (CTexmapVertex& c : cells) TexmapOld<TILE, TILE>(&info, &ref, &src, nullptr, &c);
}

template <class TILE>
class TransformApply : public ::testing::Test {};
using Tiles = ::testing::Types<Tile64, Tile32, Tile8, Tile1>;
// Every TYPED_TEST below runs once for each of the four depths.
TYPED_TEST_SUITE(TransformApply, Tiles);

// --- exact copies -------------------------------------------------------------

TYPED_TEST(TransformApply, IdentityTransformsCopyTheSourceExactly) {
    using TILE = TypeParam;
    using E = Entries<TILE>;
    TILE src;
    Source(src, 300, 200);
    // The offsets keep the 300 × 200 copy inside the 400 × 300 layer: it spans x 37..336 and y
    // 21..220.
    const int dx = 37, dy = 21;
    // FreePersp is the Free entry with the perspective flag set, so both free-corner paths get
    // checked.
    enum class Kind { RotZoom, Free, FreePersp };
    struct Row {
        Kind kind;
        int sampling;
        bool flip;
    };
    const Row rows[] = {
        {Kind::RotZoom, 0, false},
        {Kind::RotZoom, 1, false},
        {Kind::Free, 0, false},
        {Kind::FreePersp, 0, false},
        {Kind::RotZoom, 0, true},
        {Kind::Free, 0, true},
        {Kind::FreePersp, 0, true},
        // A 1-bit source is sampled nearest whatever the info says.
        {Kind::RotZoom, 2, false},
    };
    for (bool parallel : {true, false})
        for (const Row& r : rows) {
            // Sampling 2 is tested only on the 1-bit tile, where the result must still match a
            // plain copy.
            if (r.sampling == 2 && !std::is_same_v<TILE, Tile1>) continue;
            SCOPED_TRACE(std::to_string(parallel) + " kind " + std::to_string(static_cast<int>(r.kind)) + " sampling " +
                         std::to_string(r.sampling) + " flip " + std::to_string(r.flip));
            // Set again for each row, so every row runs once parallel and once serial.
            MultiThreadSwitch mt(parallel);
            TILE dst, expected;
            dst.Resize(400, 300);
            expected.Resize(400, 300);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    Expect(expected, dx + (r.flip ? 299 - x : x), dy + y, PointGet(&src, x, y));
            CTexmapInfo info = Info(r.sampling);
            CMangaViewFloating fl(nullptr);
            fl.flip = r.flip;
            fl.perspective = r.kind == Kind::FreePersp;
            // The four corners, clockwise from top-left, are the source rectangle shifted by (37,
            // 21), which makes the free mapping an identity plus a translation.
            fl.FreeV(0) = {double(dx), double(dy)};
            fl.FreeV(1) = {double(dx + 300), double(dy)};
            fl.FreeV(2) = {double(dx + 300), double(dy + 200)};
            fl.FreeV(3) = {double(dx), double(dy + 200)};
            // RotZoom receives the centre of the placed rectangle, (187, 121), with no rotation
            // and unit zoom. The free kinds read their geometry from fl instead.
            const bool ok = r.kind == Kind::RotZoom
                                ? E::RotZoom(info, &dst, &src, dx + 150.0, dy + 100.0, 0, 1, 1, r.flip, nullptr)
                                : E::Free(info, &dst, &src, &fl, nullptr);
            EXPECT_TRUE(ok);
            // The destination was only resized, so every pixel outside the copy must stay as empty
            // as it is in expected.
            EXPECT_TRUE(kvtest::SamePixels(dst, expected));
        }
}

// --- against the cells mapped one by one ----------------------------------------

TYPED_TEST(TransformApply, MatchesTheCellsMappedInListOrderAndParallelEqualsSerial) {
    using TILE = TypeParam;
    using E = Entries<TILE>;
    // The layer is large enough for every corner used below, which reach x 470 and y 380.
    constexpr int W = 520, H = 400;
    TILE src;
    Source(src, 300, 200);
    // A fixed seed keeps the three random rotate-zoom cases the same on every run.
    std::mt19937 rng(58);
    std::uniform_real_distribution<double> d01(0.0, 1.0);
    struct Case {
        std::string name;
        int sampling;
        std::vector<CTexmapVertex> cells;
        std::function<bool(CTexmapInfo&, TILE*, TILE*)> run;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 3; ++i) {
        // The ranges are: offset x in [100, 400), offset y in [80, 280), rotation in [0, 6.28) and
        // each zoom in [0.4, 1.6). Only the second case flips.
        const double ox = 100 + 300 * d01(rng), oy = 80 + 200 * d01(rng), rot = 6.28 * d01(rng);
        const double zx = 0.4 + 1.2 * d01(rng), zy = 0.4 + 1.2 * d01(rng);
        const bool flip = i == 1;
        CRotZoomTransform<TILE, TILE> rz;
        rz.ofsX = ox, rz.ofsY = oy, rz.rot = rot, rz.zoomX = zx, rz.zoomY = zy, rz.flip = flip;
        std::vector<CTexmapVertex> cells(1);
        // The transform object exports the single cell for the whole 300 × 200 source. The RotZoom
        // entry must give exactly what mapping that cell gives.
        rz.Export(0, 0, 300, 200, cells[0]);
        // Each geometry is repeated for sampling 0, 1 and 2, and the lambda copies the parameters
        // it needs.
        for (int s = 0; s < 3; ++s)
            cases.push_back({"rotzoom " + std::to_string(i), s, cells, [=](CTexmapInfo& in, TILE* d, TILE* sr) {
                                 return E::RotZoom(in, d, sr, ox, oy, rot, zx, zy, flip, nullptr);
                             }});
    }
    // Free corners: convex with perspective, convex without, self-crossing
    // with perspective (falls back to the bilinear grid).
    struct FreeRow {
        std::string name;
        CVector2<double> v[4];
        bool persp;
    };
    const FreeRow frees[] = {
        {"convex persp", {{30, 20}, {470, 60}, {400, 380}, {60, 300}}, true},
        {"convex bilinear", {{30, 20}, {470, 60}, {400, 380}, {60, 300}}, false},
        {"crossing persp", {{30, 20}, {400, 380}, {470, 60}, {60, 300}}, true},
    };
    // The unique_ptrs keep each floating object's address fixed while the vector grows. The
    // lambdas hold raw pointers, which stay valid while this shared vector lives to the end of the
    // test.
    auto floating = std::make_shared<std::vector<std::unique_ptr<CMangaViewFloating>>>();
    for (const FreeRow& f : frees) {
        floating->push_back(std::make_unique<CMangaViewFloating>(nullptr));
        CMangaViewFloating* fl = floating->back().get();
        for (int i = 0; i < 4; ++i) fl->FreeV(i) = f.v[i];
        fl->perspective = f.persp;
        CTexmapVertex corners;
        // u is 300 for corners 1 and 2 and v is 200 for corners 2 and 3, pairing top-left,
        // top-right, bottom-right and bottom-left with the source rectangle. For example, i = 2
        // adds (400, 380, 300, 200).
        for (int i = 0; i < 4; ++i) corners.Add(f.v[i].x, f.v[i].y, i == 1 || i == 2 ? 300 : 0, i >= 2 ? 200 : 0);
        CFreeTransformAutoGeometry g;
        // A grid of 10 divisions and perspective depth 6 is the geometry the Free entry has to
        // match for this 300-wide source.
        g.bilinear.div = 10;
        g.persp.depth = 6;
        g.perspective = f.persp;
        std::vector<CTexmapVertex> cells;
        g.Export(corners, cells);
        for (int s = 0; s < 3; ++s)
            cases.push_back({f.name, s, cells,
                             [fl](CTexmapInfo& in, TILE* d, TILE* sr) { return E::Free(in, d, sr, fl, nullptr); }});
    }
    // A folded 3 × 3 mesh: the middle point pulled past the right column.
    {
        floating->push_back(std::make_unique<CMangaViewFloating>(nullptr));
        CMangaViewFloating* fl = floating->back().get();
        fl->meshColumns = 3, fl->meshRows = 3;
        fl->mesh.assign(9, {});
        std::vector<std::vector<TTexmapVertex>> grid(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Points sit 200 apart across and 150 apart down from (40, 30). The middle one
                // would be (240, 180) but is moved to (470, 200), beyond the right column at x
                // 440.
                CVector2<double> p{40.0 + 200 * c, 30.0 + 150 * r};
                if (r == 1 && c == 1) p = {470, 200};
                fl->Mesh(c, r) = p;
                // Texture coordinates step 150 across and 100 down, so the three-by-three grid
                // spans the full 300 × 200 source.
                grid[r].push_back({p.x, p.y, c * 150.0, r * 100.0});
            }
        CFreeTransformMeshGeometry m;
        // This division count must equal the 40 passed to the Mesh entry below.
        m.div = 40;
        std::vector<CTexmapVertex> cells;
        m.Export(grid, cells);
        for (int s = 0; s < 3; ++s)
            cases.push_back({"folded mesh", s, cells,
                             [fl](CTexmapInfo& in, TILE* d, TILE* sr) { return E::Mesh(in, d, sr, fl, 40, nullptr); }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " sampling " + std::to_string(c.sampling));
        TILE ref;
        CTexmapInfo info = Info(c.sampling);
        // One reference serves both runs, so matching it twice also shows the parallel result
        // equals the serial one.
        Reference(ref, W, H, src, info, c.cells);
        for (bool parallel : {true, false}) {
            SCOPED_TRACE(parallel ? "parallel" : "serial");
            MultiThreadSwitch mt(parallel);
            TILE dst;
            // Each run starts from a fresh banded layer, so neither run sees the other's output.
            Layer(dst, W, H);
            EXPECT_TRUE(c.run(info, &dst, &src));
            EXPECT_TRUE(kvtest::SamePixels(dst, ref));
        }
    }
}

// A wide source gets a finer bilinear grid (integer w / 64), and a mesh of
// one control cell is cut into the division count given.
TYPED_TEST(TransformApply, GridFinenessFollowsTheSourceAndTheDivision) {
    using TILE = TypeParam;
    using E = Entries<TILE>;
    constexpr int W = 1100, H = 420;
    TILE src;
    // At 1000 pixels wide, integer division by 64 gives 15 grid divisions (15.6 truncated).
    Source(src, 1000, 300);
    CMangaViewFloating fl(nullptr);
    fl.perspective = false;
    const CVector2<double> v[4] = {{20, 30}, {1050, 10}, {900, 400}, {90, 300}};
    for (int i = 0; i < 4; ++i) fl.FreeV(i) = v[i];
    CTexmapVertex corners;
    // The reference corners come from the same helper the entry uses, with u and v from the 1000 ×
    // 300 source.
    CMangaAct::GetFreeVertex(corners, &fl, 1000, 300);
    CTexmapInfo info = Info(1);
    auto refFor = [&](int div, TILE& ref) {
        CFreeTransformGeometry g;
        g.div = div;
        std::vector<CTexmapVertex> cells;
        g.Export(corners, cells);
        Reference(ref, W, H, src, info, cells);
    };
    TILE ref15, ref10;
    refFor(15, ref15);
    refFor(10, ref10);
    // Without this difference, matching ref15 at the Free call would not prove that the
    // 15-division grid was the one chosen.
    ASSERT_FALSE(kvtest::SamePixels(ref15, ref10)) << "the quad must tell the two grids apart";

    CMangaViewFloating m(nullptr);
    m.meshColumns = 2, m.meshRows = 2;
    m.mesh.assign(4, {});
    // Point i sits at column i % 2 and row i / 2, with u = column * 1000 and v = row * 300. This
    // one control cell is then cut 40 ways.
    const CVector2<double> mv[4] = {{30, 40}, {800, 20}, {70, 390}, {1000, 350}};
    std::vector<std::vector<TTexmapVertex>> grid(2);
    for (int i = 0; i < 4; ++i) {
        m.Mesh(i % 2, i / 2) = mv[i];
        grid[i / 2].push_back({mv[i].x, mv[i].y, (i % 2) * 1000.0, (i / 2) * 300.0});
    }
    CFreeTransformMeshGeometry mg;
    mg.div = 40;
    std::vector<CTexmapVertex> meshCells;
    mg.Export(grid, meshCells);
    TILE refMesh;
    Reference(refMesh, W, H, src, info, meshCells);

    for (bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        MultiThreadSwitch mt(parallel);
        TILE dst, mesh;
        Layer(dst, W, H);
        EXPECT_TRUE(E::Free(info, &dst, &src, &fl, nullptr));
        EXPECT_TRUE(kvtest::SamePixels(dst, ref15));
        Layer(mesh, W, H);
        EXPECT_TRUE(E::Mesh(info, &mesh, &src, &m, 40, nullptr));
        EXPECT_TRUE(kvtest::SamePixels(mesh, refMesh));
    }
}

// --- status --------------------------------------------------------------------

TYPED_TEST(TransformApply, RefusedInputDrawsNothing) {
    using TILE = TypeParam;
    using E = Entries<TILE>;
    // empty is never resized, so the entries have to refuse it as a source of no size.
    TILE src, empty, dst, before;
    Source(src, 300, 200);
    Layer(dst, 400, 300);
    Layer(before, 400, 300);
    CMangaViewFloating fl(nullptr);
    // FreeV(0) keeps its default; only the other three corners are set.
    fl.FreeV(1) = {300, 0}, fl.FreeV(2) = {300, 200}, fl.FreeV(3) = {0, 200};
    CMangaViewFloating thin(nullptr);
    // A single column gives GetMeshVertex no grid (see the last test), so the Mesh entry refuses
    // this one.
    thin.meshColumns = 1, thin.meshRows = 3;
    CTexmapInfo info = Info(1);
    for (bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        MultiThreadSwitch mt(parallel);
        EXPECT_FALSE(E::RotZoom(info, nullptr, &src, 150, 100, 0, 1, 1, false, nullptr));
        EXPECT_FALSE(E::RotZoom(info, &dst, nullptr, 150, 100, 0, 1, 1, false, nullptr));
        // Using the destination as its own source is refused.
        EXPECT_FALSE(E::RotZoom(info, &dst, &dst, 150, 100, 0, 1, 1, false, nullptr));
        EXPECT_FALSE(E::RotZoom(info, &dst, &empty, 150, 100, 0, 1, 1, false, nullptr));
        EXPECT_FALSE(E::Free(info, &dst, &dst, &fl, nullptr));
        EXPECT_FALSE(E::Free(info, &dst, &src, nullptr, nullptr));
        EXPECT_FALSE(E::Free(info, &dst, &empty, &fl, nullptr));
        EXPECT_FALSE(E::Mesh(info, &dst, &src, &thin, 40, nullptr));
        EXPECT_FALSE(E::Mesh(info, &dst, &empty, &fl, 40, nullptr));
        EXPECT_FALSE(E::Mesh(info, &dst, &src, nullptr, 40, nullptr));
        // dst must still equal its untouched twin after all ten refusals, in both modes.
        EXPECT_TRUE(kvtest::SamePixels(dst, before));
    }
}

// Counts callback calls. It is a global because the callbacks capture nothing.
int gReports = 0;
// Returning false asks the run to stop: the parallel run below then reports failure.
bool StopAtFirst(CCallbackInfo) {
    ++gReports;
    return false;
}
bool NeverStop(CCallbackInfo) {
    ++gReports;
    return true;
}

TYPED_TEST(TransformApply, AStoppedRunLeavesWholeTilesAsTheyWereAndSerialNeverReports) {
    using TILE = TypeParam;
    using E = Entries<TILE>;
    // 256 × 2048 gives 2 tile columns by 16 tile rows of 128 pixels.
    constexpr int W = 256, H = 2048;
    TILE src;
    Source(src, 300, 200);
    CTexmapInfo info = Info(0);
    // One quad over a tall layer: more tile rows than one batch of workers.
    CRotZoomTransform<TILE, TILE> rz;
    // Zooms of 2 and 12 stretch the 300 × 200 source to 600 × 2400 around (128, 1024), so with a
    // slight turn the quad covers the whole tall layer.
    rz.ofsX = 128, rz.ofsY = 1024, rz.rot = 0.05, rz.zoomX = 2, rz.zoomY = 12;
    std::vector<CTexmapVertex> cells(1);
    rz.Export(0, 0, 300, 200, cells[0]);
    TILE ref, before;
    Reference(ref, W, H, src, info, cells);
    Layer(before, W, H);
    {
        MultiThreadSwitch mt(true);
        TILE dst;
        Layer(dst, W, H);
        gReports = 0;
        // The run stops after its first report and returns false.
        EXPECT_FALSE(E::RotZoom(info, &dst, &src, 128, 1024, 0.05, 2, 12, false, &StopAtFirst));
        EXPECT_FALSE(kvtest::SamePixels(dst, ref)) << "later batches must not run";
        EXPECT_FALSE(kvtest::SamePixels(dst, before)) << "the first batch runs";
        // Every tile is either drawn whole or left whole.
        for (int ty = 0; ty < H / 128; ++ty)
            for (int tx = 0; tx < W / 128; ++tx) {
                bool asRef = true, asBefore = true;
                for (int y = ty * 128; y < ty * 128 + 128; ++y)
                    for (int x = tx * 128; x < tx * 128 + 128; ++x) {
                        // Both comparisons go through each pixel's raw value, so a tile passes
                        // only if it matches either image in every pixel.
                        asRef = asRef && PointGet(&dst, x, y).value == PointGet(&ref, x, y).value;
                        asBefore = asBefore && PointGet(&dst, x, y).value == PointGet(&before, x, y).value;
                    }
                EXPECT_TRUE(asRef || asBefore) << "tile " << tx << ", " << ty;
            }
    }
    {
        MultiThreadSwitch mt(false);
        TILE dst;
        Layer(dst, W, H);
        gReports = 0;
        // Serially the callback is never called, so the stop request has no effect and the run
        // completes.
        EXPECT_TRUE(E::RotZoom(info, &dst, &src, 128, 1024, 0.05, 2, 12, false, &StopAtFirst));
        EXPECT_EQ(gReports, 0) << "the serial path never reports";
        EXPECT_TRUE(kvtest::SamePixels(dst, ref));
    }
    {
        MultiThreadSwitch mt(true);
        TILE dst;
        Layer(dst, W, H);
        // A callback that keeps going lets the parallel run finish and match the reference.
        EXPECT_TRUE(E::RotZoom(info, &dst, &src, 128, 1024, 0.05, 2, 12, false, &NeverStop));
        EXPECT_TRUE(kvtest::SamePixels(dst, ref));
    }
}

// --- the source points ------------------------------------------------------------

TEST(TransformApplyVertices, FreeCornersTakeTheSourceRectangleMirroredByFlip) {
    CMangaViewFloating fl(nullptr);
    const CVector2<double> v[4] = {{1, 2}, {30, 4}, {28, 50}, {3, 45}};
    for (int i = 0; i < 4; ++i) fl.FreeV(i) = v[i];
    struct Row {
        bool flip;
        double u[4], v[4];
    };
    // For a 200 × 100 source the corners take u 0, 200, 200, 0 and v 0, 0, 100, 100. Flip mirrors
    // u only, giving 200, 0, 0, 200.
    const Row rows[] = {{false, {0, 200, 200, 0}, {0, 0, 100, 100}}, {true, {200, 0, 0, 200}, {0, 0, 100, 100}}};
    for (const Row& r : rows) {
        fl.flip = r.flip;
        CTexmapVertex out;
        out.Add(9, 9, 9, 9);  // emptied first
        // Called on a vertex that already holds one entry; the size check below shows the call
        // replaces it.
        CMangaAct::GetFreeVertex(out, &fl, 200, 100);
        ASSERT_EQ(out.Num(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(r.flip) + " corner " + std::to_string(i));
            EXPECT_EQ(out.Vertex(i)->x, v[i].x);
            EXPECT_EQ(out.Vertex(i)->y, v[i].y);
            EXPECT_EQ(out.Vertex(i)->u, r.u[i]);
            EXPECT_EQ(out.Vertex(i)->v, r.v[i]);
        }
    }
}

TEST(TransformApplyVertices, MeshPointsSpreadTheSourceEvenly) {
    CMangaViewFloating fl(nullptr);
    // Three columns by four rows over a 200 × 100 source.
    fl.meshColumns = 3, fl.meshRows = 4;
    fl.mesh.assign(12, {});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) fl.Mesh(c, r) = {c * 11.0 + r, r * 7.0 - c};
    // Handed one stale row, so the call must reshape the grid to four rows.
    std::vector<std::vector<TTexmapVertex>> grid(1);
    CMangaAct::GetMeshVertex(grid, &fl, 200, 100);
    ASSERT_EQ(grid.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(grid[r].size(), 3u);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::to_string(c) + ", " + std::to_string(r));
            EXPECT_EQ(grid[r][c].x, c * 11.0 + r);
            EXPECT_EQ(grid[r][c].y, r * 7.0 - c);
            // u = c * 200 / (3 - 1), so column 2 gets 200. v = r * 100 / (4 - 1), so row 3 gets
            // 100 and row 1 gets 33.33.
            EXPECT_EQ(grid[r][c].u, c * 100.0);
            EXPECT_EQ(grid[r][c].v, (100.0 / 3) * r);
        }
    }
    fl.meshColumns = 1;
    // With a single column the same grid comes back cleared instead of keeping its earlier four
    // rows.
    CMangaAct::GetMeshVertex(grid, &fl, 200, 100);
    EXPECT_TRUE(grid.empty()) << "a grid needs two points a side";
}

}  // namespace
