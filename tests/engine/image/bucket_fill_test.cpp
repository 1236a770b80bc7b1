// The scanline floods against a plain breadth-first flood over a linear array.
#include "engine/image/bucket_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "engine/image/blt.h"
#include "engine/image/bucket_fill_impl.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

// ---- the reference --------------------------------------------------------------------

// 4-connected breadth-first flood from (x, y) over a w × h grid: 255 where
// pass(i) (i = x + y·w) holds and the pixel is reached, confined to rect.
std::vector<uint8_t> ReferenceFlood(int w, int h, int x, int y, const std::function<bool(int)>& pass,
                                    const NRECT* rect = nullptr) {
    // The result is zero-filled and indexed as x + y·w, so a pixel stays 0 unless the flood
    // reaches it.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    // A point counts only if it is on the canvas and, when a rectangle is given, in the half-open
    // span [x, Right()) × [y, Bottom()).
    auto in = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return false;
        return rect == nullptr || (px >= rect->x && px < rect->Right() && py >= rect->y && py < rect->Bottom());
    };
    std::queue<std::pair<int, int>> q;
    // A start off the canvas or the rectangle, or one failing its own test, gives an all-zero
    // result.
    if (!in(x, y) || !pass(x + y * w)) return out;
    // Each pixel is marked before it is queued, so `out` doubles as the visited set and no pixel
    // is queued twice.
    out[x + y * w] = 255;
    q.emplace(x, y);
    while (!q.empty()) {
        const auto [px, py] = q.front();
        q.pop();
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : d) {
            const int nx = px + s[0], ny = py + s[1];
            // Neighbours already marked are skipped here, which keeps the search linear in the
            // number of pixels.
            if (!in(nx, ny) || out[nx + ny * w] != 0 || !pass(nx + ny * w)) continue;
            out[nx + ny * w] = 255;
            q.emplace(nx, ny);
        }
    }
    return out;
}

// Flattens the mask in the same x + y·w order as ReferenceFlood, so the two vectors compare index
// by index.
std::vector<uint8_t> Linear(const Tile8& mask) {
    std::vector<uint8_t> out(static_cast<size_t>(mask.Width()) * mask.Height());
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x) out[x + y * mask.Width()] = mask.PixelGet(x, y).value;
    return out;
}

// The first differing pixel, for a readable failure.
std::string FirstDiff(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int w) {
    // Both vectors must be the same size. The index maps back to a point by i % w and i / w; for
    // example, with w = 300, i = 601 gives (1, 2). Equal vectors give the empty string that the
    // tests expect.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "at (" + std::to_string(i % w) + ", " + std::to_string(i / w) + ") got " + std::to_string(got[i]) +
                   " want " + std::to_string(want[i]);
    return "";
}

// A 32-bit row reader over a linear array, as the document's composite is
// read; with the flag, pixels inside `marked` are moved by 127 per channel
// as the document marks its selection.
struct LinearReader32 {
    // `marked` is used only when CacheLine is called with the flag. `row` is scratch space, and
    // `rows` keeps every flagged copy.
    int w = 0, h = 0;
    std::vector<TBpp32> px;
    NRECT marked;
    std::vector<TBpp32> row;
    // Rows outside 0..h−1 give null. Without the flag the pointer goes straight into `px`. With
    // the flag, each call returns a fresh copy.
    TBpp32* CacheLine(int y, bool flag) {
        if (y < 0 || y >= h) return nullptr;
        if (!flag) return px.data() + static_cast<size_t>(y) * w;
        row.assign(px.begin() + static_cast<ptrdiff_t>(y) * w, px.begin() + static_cast<ptrdiff_t>(y + 1) * w);
        for (int x = 0; x < w; ++x)
            if (x >= marked.x && x < marked.Right() && y >= marked.y && y < marked.Bottom()) {
                uint8_t* c = reinterpret_cast<uint8_t*>(&row[x].value);
                // Each byte moves by 127 toward the other half: 0xFF becomes 0x80, 0x00 becomes
                // 0x7F and 0x80 becomes 0x01. A white pixel therefore differs from its marked twin
                // by 127 in every byte.
                for (int k = 0; k < 4; ++k) c[k] = static_cast<uint8_t>(c[k] >= 128 ? c[k] - 127 : c[k] + 127);
            }
        // Three rows are alive at once in the flood: keep each in its own store.
        rows.push_back(row);
        // push_back on a deque leaves existing elements in place, so pointers returned earlier
        // stay valid while later rows are read.
        return rows.back().data();
    }
    std::deque<std::vector<TBpp32>> rows;
};
// Size queries for the reader, written as free functions that take the reader pointer.
int BucketReaderWidth(const LinearReader32* r) { return r->w; }
int BucketReaderHeight(const LinearReader32* r) { return r->h; }

// Builds a pixel from its packed 32-bit value.
TBpp32 C32(uint32_t v) {
    TBpp32 c;
    c.value = v;
    return c;
}

// ---- the colour test -------------------------------------------------------------------

TEST(BucketPixelBreak, Rows) {
    struct Row {
        const char* name;
        uint32_t a, b;
        int tolerance;
        bool breaks;
    };
    // Tolerances 0 and 1 are both exact. At tolerance 2, one byte may differ by 6 but not 7, and
    // the differences add across bytes: 2 + 2 + 2 = 6 passes while 3 + 2 + 2 = 7 breaks. Two
    // colours with alpha 0 still compare their other bytes: they pass at 2 and break at 1.
    const Row rows[] = {
        {"equal never breaks", 0x80102030, 0x80102030, 0, false},
        {"tolerance 1 is exact", 0xFF102030, 0xFF102031, 1, true},
        {"tolerance 0 is exact", 0xFF102030, 0xFF102031, 0, true},
        {"tolerance 2 passes 6 in one channel", 0xFF102036, 0xFF102030, 2, false},
        {"tolerance 2 breaks at 7", 0xFF102037, 0xFF102030, 2, true},
        {"sum over channels", 0xFF122232, 0xFF102030, 2, false},
        {"sum over channels breaks", 0xFF132232, 0xFF102030, 2, true},
        {"transparent against opaque at 254", 0x00000000, 0xFFFFFFFF, 254, true},
        {"opaque against transparent at 254", 0xFF000000, 0x00FF00FF, 254, true},
        {"two transparent colours at 2", 0x00FF0000, 0x000000FF, 2, false},
        {"two transparent colours exact at 1", 0x00FF0000, 0x000000FF, 1, true},
        {"alpha within tolerance, colour over white", 0xFE000000, 0xFF000000, 2, false},
        {"alpha beyond tolerance", 0xFA000000, 0xFF000000, 2, true},
    };
    // The row name is printed on failure, so a broken row can be identified.
    for (const Row& r : rows) EXPECT_EQ(BucketPixelBreak(C32(r.a), C32(r.b), r.tolerance), r.breaks) << r.name;
}

// The scalar test must agree with the CBlt32 bucket kernel, where a nonzero destination byte means
// a break.
TEST(BucketPixelBreak, EqualsTheBucketKernelOnRandomPairs) {
    // A fixed seed keeps the random pairs the same on every run.
    std::mt19937 rng(54);
    for (int tolerance : {0, 1, 2, 5, 20, 127, 254}) {
        CBltInfo<TBpp8> info;
        info.type = TBltType::Bucket;
        info.tolerance = tolerance;
        for (int round = 0; round < 20; ++round) {
            // Half of the references have their top four bits cleared, so low-alpha references get
            // exercised too.
            const uint32_t ref = rng() & (rng() % 2 ? 0xFFFFFFFFu : 0x0FFFFFFFu);
            info.refColor = C32(ref);
            std::vector<TBpp32> src(256);
            // The XOR changes the top and third bytes by at most 3 and the other two bytes by at
            // most 7, which keeps many pixels near the tolerance edge.
            for (auto& s : src) {
                // Near the reference often, so both outcomes occur.
                s.value = rng() % 3 == 0 ? rng() : ref ^ (rng() & 0x03070307u);
            }
            std::vector<TBpp8> dst(src.size());
            // The kernel reads the reference colour and tolerance from `info` and writes one byte
            // per source pixel.
            CBlt32::Bucket(&info, dst.data(), src.data(), static_cast<int>(src.size()));
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(dst[i].value != 0, BucketPixelBreak(src[i], C32(ref), tolerance))
                    << std::hex << src[i].value << " " << ref << std::dec << " t " << tolerance;
        }
    }
}

// ---- every form against the reference ----------------------------------------------

struct FloodCase {
    const char* name;
    int x, y;
    bool confined;
};
// (299, 199) is the last pixel. (128, 128) is the first pixel of tile (1, 1), since x >> 7 picks
// the tile. (61, 41) is kConfine's top-left pixel.
const FloodCase kStarts[] = {
    {"centre", 150, 100, false},  {"last row and column", 299, 199, false},
    {"origin", 0, 0, false},      {"tile corner", 128, 128, false},
    {"confined", 150, 100, true}, {"confined at its edge", 61, 41, true},
};
// The arguments are x, y, width and height, so the rectangle covers x 61..230 and y 41..160.
const NRECT kConfine(61, 41, 170, 120);

// Random 300 × 200 images (tiles cut the shapes): each pixel is near the
// start colour (within the tolerance or not) or far from it.
TEST(FillBucket, EveryFormMatchesTheReferenceOnRandomImages) {
    // With 128-pixel tiles this image spans 3 × 2 tiles, and the last column and row of tiles are
    // partial.
    const int w = 300, h = 200;
    std::mt19937 rng(5401);
    for (int image = 0; image < 6; ++image) {
        // Six images with 30, 34, … 50 percent of pixels breaking.
        const int density = 30 + image * 4;  // percent of breaking pixels
        std::vector<uint32_t> v32(w * h);
        std::vector<uint8_t> v8(w * h), v1(w * h);
        const uint32_t base = 0xFF406080u;
        for (int i = 0; i < w * h; ++i) {
            const bool far = static_cast<int>(rng() % 100) < density;
            // A far pixel is transparent black or a random value. A near pixel adds 0 to 3 to each
            // of the three low bytes of `base`.
            v32[i] = far ? (rng() % 2 ? 0x00000000u : rng()) : base + (rng() % 4) * 0x00010101u;
            // Near 8-bit values are 100 to 102, so tolerances 1, 2 and 9 admit different sets of
            // pixels.
            v8[i] = static_cast<uint8_t>(far ? rng() % 256 : 100 + rng() % 3);
            // The 1-bit image is just the far/near flag.
            v1[i] = far ? 1 : 0;
        }
        Tile32 t32;
        Tile8 t8;
        Tile1 t1;
        t32.Resize(w, h);
        t8.Resize(w, h);
        t1.Resize(w, h);
        LinearReader32 reader{w, h, {}, {}, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = x + y * w;
                // For example, x = 299 goes to tile 2 at offset 43.
                t32.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, C32(v32[i]));
                t8.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp8(v8[i]));
                t1.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp1(v1[i]));
                reader.px.push_back(C32(v32[i]));
            }
        for (const FloodCase& c : kStarts) {
            const NRECT* rect = c.confined ? &kConfine : nullptr;
            // `s` is the start's linear index. Every pass test compares against the start pixel,
            // not against the neighbour being left.
            const int s = c.x + c.y * w;
            for (int tolerance : {1, 2, 9}) {
                const std::string what = std::string(c.name) + " image " + std::to_string(image) + " tolerance " +
                                         std::to_string(tolerance);
                // The 32-bit form uses BucketPixelBreak, the 8-bit form an absolute difference of
                // at most the tolerance, and the 1-bit form exact equality whatever the tolerance.
                auto pass32 = [&](int i) { return !BucketPixelBreak(C32(v32[i]), C32(v32[s]), tolerance); };
                auto pass8 = [&](int i) { return std::abs(int{v8[i]} - int{v8[s]}) <= tolerance; };
                auto pass1 = [&](int i) { return v1[i] == v1[s]; };
                const auto want32 = ReferenceFlood(w, h, c.x, c.y, pass32, rect);
                const auto want8 = ReferenceFlood(w, h, c.x, c.y, pass8, rect);
                const auto want1 = ReferenceFlood(w, h, c.x, c.y, pass1, rect);

                // There are three tile forms, one per depth. `mw` comes from the row wrapper over
                // 8-bit tiles, and `mr` from the linear 32-bit reader.
                Tile8 m32, m8, m1, mw, mr;
                for (Tile8* m : {&m32, &m8, &m1, &mw, &mr}) m->Resize(w, h);
                EXPECT_TRUE(FillBucket(&t32, &m32, c.x, c.y, TBpp8(255), tolerance, rect)) << what;
                EXPECT_TRUE(FillBucket(&t8, &m8, c.x, c.y, TBpp8(255), tolerance, rect)) << what;
                EXPECT_TRUE(FillBucket(&t1, &m1, c.x, c.y, TBpp8(255), tolerance, rect)) << what;
                {
                    CBucketFastWrapper<Tile8> rows(&t8);
                    // The arguments after the mask are the start, the fill value, the tolerance,
                    // the selection flag (off), the rectangle and a null budget.
                    EXPECT_TRUE((CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>::_FillBucket(
                        &rows, &mw, c.x, c.y, TBpp8(255), tolerance, false, rect, nullptr)))
                        << what;
                }
                EXPECT_TRUE((CFillBucketFast<LinearReader32, Tile8>::_FillBucket(&reader, &mr, c.x, c.y, TBpp8(255),
                                                                                 tolerance, false, rect, nullptr)))
                    << what;
                EXPECT_EQ(FirstDiff(Linear(m32), want32, w), "") << "32-bit tiles, " << what;
                EXPECT_EQ(FirstDiff(Linear(m8), want8, w), "") << "8-bit tiles, " << what;
                EXPECT_EQ(FirstDiff(Linear(m1), want1, w), "") << "1-bit tiles, " << what;
                // The row forms are checked against the reference of their own depth: 8-bit rows
                // against want8 and 32-bit rows against want32.
                EXPECT_EQ(FirstDiff(Linear(mw), want8, w), "") << "8-bit rows, " << what;
                EXPECT_EQ(FirstDiff(Linear(mr), want32, w), "") << "32-bit rows, " << what;
            }
        }
    }
}

// A diagonal line one pixel wide whose pixels touch only at corners stops
// every form; the passing pixels across it touch the fill only at corners.
TEST(FillBucket, DiagonalLineStopsTheFlood) {
    const int w = 300, h = 200;
    Tile8 src;
    src.Resize(w, h);
    // Pixel (i, i) is set to 200 for i = 0..199. The line reaches the bottom row, so the region
    // where x < y is closed off from the rest.
    for (int i = 0; i < h; ++i) src.TileAlloc(i >> 7, i >> 7)->PixelSetNC(i & 127, i & 127, TBpp8(200));
    Tile8 mask, rowsMask;
    mask.Resize(w, h);
    rowsMask.Resize(w, h);
    // At tolerance 1 the unset pixels at the start (10, 150) break against 200.
    ASSERT_TRUE(FillBucket(&src, &mask, 10, 150, TBpp8(255), 1, nullptr));
    CBucketFastWrapper<Tile8> rows(&src);
    ASSERT_TRUE((CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>::_FillBucket(&rows, &rowsMask, 10, 150, TBpp8(255),
                                                                                1, false, nullptr, nullptr)));
    for (const Tile8* m : {&mask, &rowsMask}) {
        // (0, 199) is in the lower triangle with the start. (299, 0) and (51, 50) are above the
        // line.
        EXPECT_EQ(m->PixelGet(0, 199).value, 255);
        EXPECT_EQ(m->PixelGet(50, 51).value, 255);  // just below the line
        EXPECT_EQ(m->PixelGet(51, 50).value, 0);    // just above it
        EXPECT_EQ(m->PixelGet(299, 0).value, 0);
        EXPECT_EQ(m->PixelGet(50, 50).value, 0);  // the line itself
    }
}

TEST(FillBucket, EightBitToleranceOneFlowsIntoElevenNotTwelve) {
    Tile8 src, mask;
    src.Resize(300, 10);
    mask.Resize(300, 10);
    // The columns form three bands: 10 for x < 100, 11 for 100..199 and 12 from 200. A height of
    // 10 keeps every row in tile row 0.
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 10; ++y)
            src.TileAlloc(x >> 7, 0)->PixelSetNC(x & 127, y, TBpp8(x < 100 ? 10 : x < 200 ? 11 : 12));
    // Starting from 10 at tolerance 1, the flood takes in 11. It stops at 12, because 12 differs
    // from the start by 2 even though it differs from its neighbour 11 by only 1.
    ASSERT_TRUE(FillBucket(&src, &mask, 5, 5, TBpp8(255), 1, nullptr));
    EXPECT_EQ(mask.PixelGet(199, 9).value, 255);
    EXPECT_EQ(mask.PixelGet(200, 0).value, 0);
}

// A start outside answers false and leaves the mask untouched.
TEST(FillBucket, StartOutsideIsRefused) {
    // Each start is one step past one side of the 300 × 200 canvas.
    const NPOS outside[] = {{-1, 0}, {0, -1}, {300, 0}, {0, 200}};
    Tile32 s32;
    Tile8 s8;
    Tile1 s1;
    s32.Resize(300, 200);
    s8.Resize(300, 200);
    s1.Resize(300, 200);
    LinearReader32 reader{300, 200, std::vector<TBpp32>(300 * 200, C32(0)), {}, {}};
    for (const NPOS& p : outside) {
        Tile8 mask;
        mask.Resize(300, 200);
        EXPECT_FALSE(FillBucket(&s32, &mask, p.x, p.y, TBpp8(255), 1, nullptr));
        EXPECT_FALSE(FillBucket(&s8, &mask, p.x, p.y, TBpp8(255), 1, nullptr));
        EXPECT_FALSE(FillBucket(&s1, &mask, p.x, p.y, TBpp8(255), 1, nullptr));
        CBucketFastWrapper<Tile8> rows(&s8);
        EXPECT_FALSE((CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>::_FillBucket(&rows, &mask, p.x, p.y, TBpp8(255),
                                                                                     1, false, nullptr, nullptr)));
        EXPECT_FALSE((CFillBucketFast<LinearReader32, Tile8>::_FillBucket(&reader, &mask, p.x, p.y, TBpp8(255), 1,
                                                                          false, nullptr, nullptr)));
        // One mask serves all five calls, so a null allocated rectangle shows that none of them
        // touched it.
        EXPECT_TRUE(mask.AllocatedRect().IsNull()) << p.x << ", " << p.y;
    }
}

// A start beside the confinement rectangle (on one of its rows) writes no
// run: the right scan would otherwise start left of the rectangle.
TEST(FillBucket, StartBesideTheRectangleWritesNothing) {
    Tile8 src, mask;
    src.Resize(300, 200);
    mask.Resize(300, 200);
    // The rectangle covers x 100..189 and y 50..129. Row 60 is one of its rows, but x = 20 and x =
    // 250 lie outside it.
    const NRECT rect(100, 50, 90, 80);
    // The call still answers true, yet the mask gets no run.
    EXPECT_TRUE(FillBucket(&src, &mask, 20, 60, TBpp8(255), 1, &rect));
    EXPECT_TRUE(mask.AllocatedRect().IsNull());
    CBucketFastWrapper<Tile8> rows(&src);
    EXPECT_TRUE((CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>::_FillBucket(&rows, &mask, 250, 60, TBpp8(255), 1,
                                                                                false, &rect, nullptr)));
    EXPECT_TRUE(mask.AllocatedRect().IsNull());
}

// With the flag the reader marks its selection into the rows, and the flood
// stops at the selection's border, from inside and from outside.
TEST(FillBucket, SelectionFlagStopsAtTheSelectionBorder) {
    const int w = 300, h = 200;
    // The image is all white. With the flag, the marked rectangle reads as 0x80808080, which
    // differs by 127 per byte and breaks at tolerance 2.
    LinearReader32 reader{w, h, std::vector<TBpp32>(w * h, C32(0xFFFFFFFFu)), NRECT(100, 50, 90, 80), {}};
    struct Row {
        int x, y;
        bool flag;
        NRECT want;  // the filled area
    };
    // From inside the selection, the flag limits the fill to exactly the selection. Without the
    // flag the whole canvas fills.
    const Row rows[] = {
        {120, 60, true, NRECT(100, 50, 90, 80)},
        {120, 60, false, NRECT(0, 0, w, h)},
    };
    for (const Row& r : rows) {
        Tile8 mask;
        mask.Resize(w, h);
        ASSERT_TRUE((CFillBucketFast<LinearReader32, Tile8>::_FillBucket(&reader, &mask, r.x, r.y, TBpp8(255), 2,
                                                                         r.flag, nullptr, nullptr)));
        EXPECT_EQ(mask.AllocatedRectDetail(), r.want) << r.flag;
    }
    // From outside: everything but the selection.
    Tile8 mask;
    mask.Resize(w, h);
    ASSERT_TRUE((CFillBucketFast<LinearReader32, Tile8>::_FillBucket(&reader, &mask, 5, 5, TBpp8(255), 2, true, nullptr,
                                                                     nullptr)));
    // These probes sit just left of the selection, on its first column, on its last pixel (189,
    // 129) and just right of it.
    EXPECT_EQ(mask.PixelGet(99, 60).value, 255);
    EXPECT_EQ(mask.PixelGet(100, 60).value, 0);
    EXPECT_EQ(mask.PixelGet(189, 129).value, 0);
    EXPECT_EQ(mask.PixelGet(190, 129).value, 255);
}

// A budget of 2048² on a blank canvas 4096 wide stops once the runs span
// 1024 rows.
TEST(FillBucket, BudgetStopsAfterTheRowsItAllows) {
    // The budget of 2048² is 4,194,304 pixels, which equals 4096 × 1024, so exactly 1024 full rows
    // fit.
    const int w = 4096, h = 2048;
    LinearReader32 reader{w, h, std::vector<TBpp32>(static_cast<size_t>(w) * h, C32(0)), {}, {}};
    Tile8 mask;
    mask.Resize(w, h);
    const int budget = 2048 * 2048;
    // Hitting the budget makes the call answer false, while the rows filled before the stop stay
    // in the mask.
    EXPECT_FALSE((CFillBucketFast<LinearReader32, Tile8>::_FillBucket(&reader, &mask, 0, 0, TBpp8(255), 1, false,
                                                                      nullptr, &budget)));
    EXPECT_EQ(mask.AllocatedRectDetail(), NRECT(0, 0, w, 1024));
}

// The row reader copies 64-row bands out of the tiles, flat tiles included,
// and answers null outside.
TEST(CBucketFastWrapper, ReadsRowsOfTilesAndFlatTiles) {
    Tile8 image;
    image.Resize(300, 200);
    // The flat tile (1, 1) covers x 128..255 and y 128..199 with the value 7.
    image.SetTileColor(1, 1, TBpp8(7));
    // Offset 299 − 256 = 43 in tile (2, 0) is pixel (299, 63).
    image.TileAlloc(2, 0)->PixelSetNC(299 - 256, 63, TBpp8(9));
    CBucketFastWrapper<Tile8> rows(&image);
    EXPECT_EQ(rows.CacheLine(-1, false), nullptr);
    EXPECT_EQ(rows.CacheLine(200, false), nullptr);
    ASSERT_NE(rows.CacheLine(63, false), nullptr);
    EXPECT_EQ(rows.CacheLine(63, false)[299].value, 9);
    // Row 199 at x = 130 lies in the flat tile and reads 7. At x = 127 it lies in the unset tile
    // (0, 1) and reads 0.
    EXPECT_EQ(rows.CacheLine(199, true)[130].value, 7);
    EXPECT_EQ(rows.CacheLine(199, true)[127].value, 0);
}

}  // namespace
