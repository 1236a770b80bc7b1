#include "engine/image/halftone.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "engine/base/thread.h"
#include "engine/image/circle.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using neet::CDither;
using neet::CHalftoneData;
using neet::CImage1;
using neet::CImage8;
using neet::TBpp1;
using neet::TBpp8;

// The 16 decisions of one 4 x 4 block as a bit mask, bit x + 4y.
int BlockMask(const CDither& d, uint8_t grey, int ox = 0, int oy = 0) {
    int m = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (d.Exists(ox + x, oy + y, grey)) m |= 1 << (x + 4 * y);
    return m;
}

TEST(Dither, KindsDecideByTheirMatrix) {
    struct Case {
        neet::TDither kind;
        uint8_t grey;
        int mask;
    } const cases[] = {
        {neet::DITHER_THRESHOLD, 127, 0},
        {neet::DITHER_THRESHOLD, 128, 0xFFFF},
        // Ordered: grey 1 sets only the M = 0 pixel; 240 all but M = 15 at
        // (0, 3); 241 all sixteen (threshold 240 < 241).
        {neet::DITHER_ORDERED, 1, 1 << 0},
        {neet::DITHER_ORDERED, 240, 0xFFFF & ~(1 << 12)},
        {neet::DITHER_ORDERED, 241, 0xFFFF},
        // Grey 17 reaches M = 0 and 1: (0, 0) and (2, 2).
        {neet::DITHER_ORDERED, 17, (1 << 0) | (1 << 10)},
        // Horizontal lines fill rows from the top, vertical ones columns from the left.
        {neet::DITHER_XLINE, 64, 0x000F},
        {neet::DITHER_YLINE, 64, 0x1111},
        {neet::DITHER_XLINE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " grey " << static_cast<int>(c.grey));
        CDither d;
        d.SetType(c.kind);
        EXPECT_EQ(BlockMask(d, c.grey), c.mask);
        // The pattern repeats every 4 pixels.
        EXPECT_EQ(BlockMask(d, c.grey, 8, 12), c.mask);
    }
}

TEST(Dither, HalftoneKindUsesTheStoredRulingAtSetType) {
    CDither d;
    EXPECT_EQ(d.halftone.CellWidth(), 7);  // 600 dpi at 60 lines by default
    d.SetHalftoneInfo(40, 1200);
    EXPECT_EQ(d.halftone.CellWidth(), 7);  // not until SetType
    d.SetType(neet::DITHER_HALFTONE);
    EXPECT_EQ(d.halftone.CellWidth(), 21);
    EXPECT_TRUE(d.Exists(5, 5, 255));
    EXPECT_FALSE(d.Exists(5, 5, 0));
}

TEST(Dither, MatrixEditsAndUnsizedMatrices) {
    CDither d;
    d.SetSize(2);
    d.Set(1, 1, 1);
    d.Set(2, 0, 9);   // outside: ignored
    d.Set(-1, 0, 9);  // outside: ignored
    d.type = neet::DITHER_ORDERED;
    // Threshold n * n * value: 0 everywhere but 4 at (1, 1).
    EXPECT_TRUE(d.Exists(0, 0, 1));
    EXPECT_FALSE(d.Exists(1, 1, 4));
    EXPECT_TRUE(d.Exists(1, 1, 5));
    EXPECT_TRUE(d.Exists(-1, -1, 5));  // negative coordinates wrap into the matrix
    d.Clear();
    EXPECT_TRUE(d.Exists(1, 1, 1));

    // A kind without a matrix of its own never sized one: no ink, no crash.
    CDither fresh;
    fresh.SetType(static_cast<neet::TDither>(7));
    EXPECT_FALSE(fresh.Exists(3, 3, 200));
}

TEST(HalftoneData, CellSizeFromRulingAndResolution) {
    struct Case {
        neet::THalftoneType type;
        double lines;
        int dpi;
        int cell;
    } const cases[] = {
        {neet::HALFTONE_CIRCLE, 60, 600, 7},    // 10 / sqrt 2 = 7.07
        {neet::HALFTONE_CIRCLE, 40, 1200, 21},  // 21.2, built from measured discs
        {neet::HALFTONE_XLINE, 60, 600, 10},
        {neet::HALFTONE_YLINE, 60, 600, 10},
        {neet::HALFTONE_CIRCLE, 600, 600, 2},  // raised to the smallest cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.lines << " " << c.dpi);
        CHalftoneData h;
        EXPECT_TRUE(h.Create(c.type, c.lines, c.dpi));
        EXPECT_EQ(h.CellWidth(), c.cell);
        EXPECT_EQ(h.CellHeight(), c.cell);
    }
}

// Grey 0 and 255 decide alone, whatever the screen; between them a screen
// without cells (no type, or a ruling that gives no cell) has no dots and
// must not divide by its 0 x 0 cell.
TEST(HalftoneData, EndGreysAndScreensWithoutCells) {
    struct Case {
        neet::THalftoneType type;
        double lines;
        int dpi;
        bool cells;
    } const cases[] = {
        {neet::HALFTONE_CIRCLE, 60, 600, true},
        {neet::HALFTONE_XLINE, 60, 600, true},
        {neet::HALFTONE_NONE, 60, 600, false},
        {static_cast<neet::THalftoneType>(9), 60, 600, false},
        {neet::HALFTONE_CIRCLE, 0, 600, false},
        {neet::HALFTONE_CIRCLE, -5, 600, false},
        {neet::HALFTONE_XLINE, 60, 0, false},
        {neet::HALFTONE_CIRCLE, 0.001, 1200, false},  // a cell far beyond any printable screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.lines << " " << c.dpi);
        CHalftoneData h;
        EXPECT_EQ(h.Create(c.type, c.lines, c.dpi), c.cells);
        EXPECT_EQ(h.HasCells(), c.cells);
        for (int y = -3; y < 25; y += 4) {
            for (int x = -3; x < 25; x += 3) {
                EXPECT_EQ(h.DitherPixel(x, y, 0), 0);
                EXPECT_EQ(h.DitherPixel(x, y, 255), 255);
                if (!c.cells) {
                    EXPECT_EQ(h.DitherPixel(x, y, 100), 0);
                    EXPECT_EQ(h.Pixel(x, y, 100), 0);
                }
            }
        }
        if (!c.cells) {
            EXPECT_EQ(h.CellWidth(), 0);
            uint8_t row[4] = {0xAA, 0xAA, 0xAA, 0xAA};
            h.DitherRow(0, 0, 32, nullptr, 100, row, 0);
            for (uint8_t b : row) EXPECT_EQ(b, 0);
        }
    }
}

// The pixels that growth step k adds, read from the base cells of a 3 x 3
// circle screen (base cell j is step trunc(j * 9 / 128)).
std::vector<std::pair<int, int>> GrowthOrder(const CHalftoneData& h, int first) {
    std::vector<std::pair<int, int>> added;
    const CImage1* prev = nullptr;
    int step = -1;
    for (int j = 0; j < 128; ++j) {
        const int k = static_cast<int>(j * (1.0 / 128) * 9);
        if (k == step) continue;
        step = k;
        const CImage1& cur = h.baseCells[first + j];
        if (prev) {
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    if (cur.PixelGet(x, y).value && !prev->PixelGet(x, y).value) added.emplace_back(x, y);
        }
        prev = &cur;
    }
    return added;
}

TEST(HalftoneData, GrowthOrdersOfASmallCircleCell) {
    CHalftoneData h;
    ASSERT_TRUE(h.Create(neet::HALFTONE_CIRCLE, 1, 4));  // pitch 4: 3 x 3 cells
    ASSERT_EQ(h.CellWidth(), 3);
    // Inward: the centre, the four edge pixels, then the corners in row order;
    // the last corner is never reached (eight steps).
    const std::vector<std::pair<int, int>> inward = {{1, 1}, {1, 0}, {0, 1}, {2, 1},
                                                     {1, 2}, {0, 0}, {2, 0}, {0, 2}};
    EXPECT_EQ(GrowthOrder(h, 0), inward);
    // Outward: the corners first, then the edges, never the centre.
    const std::vector<std::pair<int, int>> outward = {{0, 0}, {2, 0}, {0, 2}, {2, 2},
                                                      {1, 0}, {0, 1}, {2, 1}, {1, 2}};
    EXPECT_EQ(GrowthOrder(h, 128), outward);
}

int CellCount(const CHalftoneData& h, int v) {
    int n = 0;
    for (int y = 0; y < h.CellHeight(); ++y)
        for (int x = 0; x < h.CellWidth(); ++x) n += h.Pixel(x, y, v);
    return n;
}

TEST(HalftoneData, SevenPixelCircleScreen) {
    CHalftoneData h;
    ASSERT_TRUE(h.Create(neet::HALFTONE_CIRCLE, 60, 600));
    EXPECT_EQ(CellCount(h, 1), 0);
    EXPECT_EQ(CellCount(h, 2), 0);
    EXPECT_EQ(CellCount(h, 3), 1);
    EXPECT_EQ(h.Pixel(3, 3, 3), 1);

    // Greys 1 and 2 lie a third and two thirds of the way to grey 3, so the
    // centre dot shows in the even cells whose order value is at most 21 or 42.
    struct CellCase {
        int cx, cy;
        bool grey1, grey2;
    } const cells[] = {
        {0, 0, true, true},    // order 0
        {2, 0, false, true},   // order 27
        {1, 1, false, false},  // order 55
        {1, 0, false, false},  // an odd cell stays empty below grey 128
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cx << "," << c.cy);
        const int x = 7 * c.cx + 3, y = 7 * c.cy + 3;
        EXPECT_EQ(h.DitherPixel(x, y, 1), c.grey1 ? 1 : 0);
        EXPECT_EQ(h.DitherPixel(x, y, 2), c.grey2 ? 1 : 0);
    }
    // Over any 8 x 8 block of even cells the shares are 22 and 43 of 64.
    int shown1 = 0, shown2 = 0;
    for (int cy = 0; cy < 16; ++cy) {
        for (int cx = 0; cx < 16; ++cx) {
            if ((cx + cy) & 1) continue;
            shown1 += h.DitherPixel(7 * cx + 3, 7 * cy + 3, 1);
            shown2 += h.DitherPixel(7 * cx + 3, 7 * cy + 3, 2);
        }
    }
    EXPECT_EQ(shown1, 2 * 22);
    EXPECT_EQ(shown2, 2 * 43);

    // Greys 126 and 127 share the dot that lacks only the last corner (6, 6);
    // the next pattern (grey 128) is the full even cell, so grey 127, half
    // way there, fills the dot completely in the cells of order at most 32.
    struct LastCase {
        int cx, cy;
        bool full;
    } const last[] = {
        {0, 0, true},   // order 0
        {2, 0, true},   // order 27
        {3, 9, true},   // order 32
        {3, 1, false},  // order 33
        {1, 1, false},  // order 55
    };
    for (const LastCase& c : last) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cx << "," << c.cy);
        EXPECT_EQ(h.DitherPixel(7 * c.cx + 6, 7 * c.cy + 6, 126), 0);
        EXPECT_EQ(h.DitherPixel(7 * c.cx + 6, 7 * c.cy + 6, 127), c.full ? 1 : 0);
        EXPECT_EQ(h.DitherPixel(7 * c.cx + 5, 7 * c.cy + 6, 127), 1);
    }

    // Grey 128: the even cells full, the odd ones empty (the checkerboard).
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 28; ++x) {
            const bool even = ((x / 7 + y / 7) & 1) == 0;
            ASSERT_EQ(h.DitherPixel(x, y, 128), even ? 1 : 0) << x << "," << y;
        }
    }
}

TEST(HalftoneData, LineScreenCells) {
    struct Case {
        neet::THalftoneType type;
        int grey;
        int set;
    } const cases[] = {
        {neet::HALFTONE_XLINE, 1, 1},
        {neet::HALFTONE_XLINE, 128, 51},  // five rows and the first pixel of the sixth
        {neet::HALFTONE_XLINE, 254, 100},
        {neet::HALFTONE_YLINE, 128, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " grey " << c.grey);
        CHalftoneData h;
        ASSERT_TRUE(h.Create(c.type, 60, 600));
        EXPECT_EQ(CellCount(h, c.grey), c.set);
        // The first `set` pixels in reading order (rows, or columns for
        // vertical lines) and nothing after them.
        for (int i = 0; i < 100; ++i) {
            const int x = c.type == neet::HALFTONE_XLINE ? i % 10 : i / 10;
            const int y = c.type == neet::HALFTONE_XLINE ? i / 10 : i % 10;
            ASSERT_EQ(h.Pixel(x, y, c.grey), i < c.set ? 1 : 0) << i;
        }
    }
    // Grey 128 and 129 share a pattern, so grey 128 decides by its cell alone.
    CHalftoneData h;
    h.Create(neet::HALFTONE_XLINE, 60, 600);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(h.DitherPixel(x, y, 128), h.Pixel(x, y, 128));
}

TEST(HalftoneData, MeasuredDiscCells) {
    CHalftoneData h;
    ASSERT_TRUE(h.Create(neet::HALFTONE_CIRCLE, 40, 1200));
    ASSERT_EQ(h.CellWidth(), 21);
    EXPECT_EQ(CellCount(h, 0), 0);
    // Dots grow with the grey; the greys from 128 on are the inverted dots of
    // the complementary grey.
    int prev = 0;
    for (int v = 1; v < 128; ++v) {
        const int n = CellCount(h, v);
        EXPECT_GE(n, prev) << v;
        prev = n;
    }
    EXPECT_GT(prev, 21 * 21 * 9 / 10);
    for (int v : {128, 160, 200, 254})
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) ASSERT_EQ(h.Pixel(x, y, v), 1 - h.Pixel(x, y, 255 - v));
    // Half the grey range covers about half the cell.
    EXPECT_NEAR(CellCount(h, 64), 21 * 21 / 2, 21 * 21 / 10);
}

TEST(HalftoneData, CopyKeepsEveryDecision) {
    CHalftoneData a;
    a.Create(neet::HALFTONE_CIRCLE, 60, 600);
    CHalftoneData b(a);
    CHalftoneData c;
    c.Create(neet::HALFTONE_XLINE, 30, 600);
    c = a;
    a.Create(neet::HALFTONE_YLINE, 60, 600);  // the copies own their cells
    CHalftoneData ref;
    ref.Create(neet::HALFTONE_CIRCLE, 60, 600);
    for (int v = 1; v < 255; v += 7)
        for (int y = 0; y < 30; y += 2)
            for (int x = 0; x < 30; ++x) {
                ASSERT_EQ(b.DitherPixel(x, y, v), ref.DitherPixel(x, y, v));
                ASSERT_EQ(c.DitherPixel(x, y, v), ref.DitherPixel(x, y, v));
            }
}

// The row form that renders screens must decide every pixel exactly as
// DitherPixel does, at any start, bit offset and sign of the coordinates.
TEST(HalftoneData, RowDecisionsMatchSinglePixels) {
    for (neet::THalftoneType type : {neet::HALFTONE_CIRCLE, neet::HALFTONE_XLINE, neet::HALFTONE_YLINE}) {
        CHalftoneData h;
        ASSERT_TRUE(h.Create(type, 53, 600));
        std::vector<uint8_t> grey(300);
        for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>((i * 37 + i / 7) & 255);
        for (int y : {-20, -1, 0, 5, 133}) {
            for (int x0 : {-45, -1, 0, 3, 250}) {
                for (int bit : {0, 3}) {
                    uint8_t out[40];
                    std::fill(std::begin(out), std::end(out), 0x5A);
                    h.DitherRow(x0, y, 300, grey.data(), 0, out, bit);
                    for (int i = 0; i < 300; ++i) {
                        const int b = (out[(bit + i) >> 3] >> ((bit + i) & 7)) & 1;
                        ASSERT_EQ(b, h.DitherPixel(x0 + i, y, grey[i]) & 1)
                            << type << " x " << x0 + i << " y " << y;
                    }
                    // Bits before and after the run are kept.
                    EXPECT_EQ(out[0] & ((1 << bit) - 1), 0x5A & ((1 << bit) - 1));
                    EXPECT_EQ(out[39], 0x5A);
                }
            }
        }
    }
}

TEST(FillCircle1, RejectsAndMeasures) {
    neet::CCircleInfo<TBpp1> info{};
    info.color = TBpp1(1);
    info.opacity = 255;
    info.antialias = true;
    info.scale = 20;
    info.stepX = 1;
    info.stepY = 1;
    info.hardness = 1.0;
    struct Case {
        double x, y, r;
        bool ok;
    } const cases[] = {
        {20, 20, 0, false},   {20, 20, -1, false}, {20, 20, 2000.0001, false},
        {-50, 20, 5, false},  // misses the image
        {20, 20, 2000, true}, {20, 20, 10, true},  {0, 0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        CImage1 img(40, 40);
        img.Fill(false);
        neet::CCirclePos pos{};
        pos.x = c.x;
        pos.y = c.y;
        pos.r = c.r;
        EXPECT_EQ(neet::FillCircle1(&info, &img, pos), c.ok);
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) n += img.PixelGet(x, y).value;
        if (!c.ok) {
            EXPECT_EQ(n, 0);
        }
    }

    // A disc of radius 10 about the corner of pixel (20, 20) sets the pixels
    // at least half inside it: close to the disc's area, all within reach.
    CImage1 img(40, 40);
    img.Fill(false);
    neet::CCirclePos pos{};
    pos.x = 20;
    pos.y = 20;
    pos.r = 10;
    neet::FillCircle1(&info, &img, pos);
    int n = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (!img.PixelGet(x, y).value) continue;
            ++n;
            const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
            EXPECT_LT(dx * dx + dy * dy, 11.0 * 11.0) << x << "," << y;
        }
    }
    EXPECT_NEAR(n, 314, 10);
    // Symmetric about the centre.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(img.PixelGet(x, y).value, img.PixelGet(39 - x, 39 - y).value);
}

// --- the screen worker ---

using Screen = neet::Tile1;
using Grey = neet::Tile8;

TEST(HalftoneScreen, TileFollowsTheGreyAndThePhase) {
    CHalftoneData h;
    ASSERT_TRUE(h.Create(neet::HALFTONE_CIRCLE, 60, 600));  // period 14 for the checkerboard
    CImage8 grey(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) grey.PixelSet(x, y, TBpp8(static_cast<uint8_t>((x * 2 + y) & 255)));

    struct Case {
        bool withGrey;
        int offsetX, offsetY;
        int ex, ey;  // the shift the screen takes
    } const cases[] = {
        {true, 0, 0, 0, 0},   {true, 30, 5, 0, 0},  // a positive offset does not shift
        {true, -3, 0, 11, 0},                       // 14 - 3
        {true, -14, -17, 0, 11},                    // whole periods vanish; 14 - 3
        {false, -1, -29, 13, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withGrey << " " << c.offsetX << "," << c.offsetY);
        Screen screen;
        screen.Resize(400, 400);
        screen.TileAlloc(1, 2);
        neet::RenderHalftoneTile(h, screen, c.withGrey ? &grey : nullptr, TBpp8(90), 1, 2, c.offsetX, c.offsetY);
        for (int j = 0; j < 128; ++j) {
            for (int i = 0; i < 128; ++i) {
                const int v = c.withGrey ? grey.PixelGet(i, j).value : 90;
                const int want = h.DitherPixel(c.ex + 128 + i, c.ey + 256 + j, v) & 1;
                ASSERT_EQ(screen.PixelGet(128 + i, 256 + j).value, want) << i << "," << j;
            }
        }
        // Only that tile was touched.
        EXPECT_EQ(screen.Tile(0, 0), nullptr);
        EXPECT_EQ(screen.Tile(1, 1), nullptr);
    }

    // A tile outside the grid, or one that holds no pixels, is left alone.
    Screen screen;
    screen.Resize(300, 300);
    neet::RenderHalftoneTile(h, screen, nullptr, TBpp8(90), 0, 0, 0, 0);
    neet::RenderHalftoneTile(h, screen, nullptr, TBpp8(90), 5, 0, 0, 0);
    neet::RenderHalftoneTile(h, screen, nullptr, TBpp8(90), -1, 0, 0, 0);
    EXPECT_EQ(screen.Tile(0, 0), nullptr);
    EXPECT_TRUE(screen.AllocatedRect().IsNull());
}

// A stand-in for the layer's tile renderer: records what each job asked for.
std::mutex gCallsMutex;
std::set<std::tuple<int, int, int, int, int, bool>> gCalls;

void RecordTile(CHalftoneData&, Screen&, CImage8* grey, TBpp8 flat, int col, int row, int ox, int oy) {
    std::lock_guard<std::mutex> lock(gCallsMutex);
    gCalls.insert({col, row, ox, oy, flat.value, grey != nullptr});
}

TEST(HalftoneScreen, WorkerHandsEachJobToTheTileRenderer) {
    CHalftoneData h;
    h.Create(neet::HALFTONE_CIRCLE, 60, 600);
    Screen screen;
    screen.Resize(128 * 5, 128 * 4);
    CImage8 tile(128, 128);
    std::vector<neet::CUpdateHalftoneThread::Param> params;
    std::set<std::tuple<int, int, int, int, int, bool>> want;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            const bool withGrey = (col + row) % 3 == 0;
            params.push_back({&h, &screen, withGrey ? &tile : nullptr, TBpp8(static_cast<uint8_t>(col * 10 + row)),
                              col, row, -7, 3});
            want.insert({col, row, -7, 3, col * 10 + row, withGrey});
        }
    }
    std::vector<void*> list;
    for (auto& p : params) list.push_back(&p);

    gCalls.clear();
    neet::CUpdateHalftoneThread::SetRenderTile(&RecordTile);
    neet::NRunInfo info(&neet::CUpdateHalftoneThread::Func, nullptr);
    neet::NRun(&info, list);
    neet::CUpdateHalftoneThread::SetRenderTile(nullptr);  // back to the built-in renderer
    EXPECT_EQ(gCalls, want);
    EXPECT_NE(neet::CUpdateHalftoneThread::GetRenderTile(), &RecordTile);
}

TEST(HalftoneScreen, UpdateRendersGreyTilesAndFreesEmptyOnes) {
    CHalftoneData h;
    h.Create(neet::HALFTONE_XLINE, 60, 600);
    Grey grey;
    grey.Resize(300, 200);  // 3 x 2 tiles
    Screen screen;
    screen.Resize(300, 200);
    // Tile (0, 0) holds painted grey; tile (1, 0) is flat grey 200; tile
    // (2, 1) is empty but its screen tile still holds an old screen.
    CImage8* g = grey.TileAlloc(0, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) g->PixelSet(x, y, TBpp8(static_cast<uint8_t>(x + y)));
    grey.TileAlloc(1, 0)->Fill(TBpp8(200));
    grey.OptimizeTile(1, 0, false);
    ASSERT_EQ(grey.Tile(1, 0), nullptr);
    ASSERT_EQ(grey.TileColor(1, 0).value, 200);
    screen.TileAlloc(2, 1)->Fill(true);
    // Tile (1, 1) is empty too, and its old screen was stored as flat ink.
    screen.TileAlloc(1, 1)->Fill(true);
    screen.OptimizeTile(1, 1, false);
    ASSERT_EQ(screen.Tile(1, 1), nullptr);
    ASSERT_EQ(screen.TileColor(1, 1).value, 1);

    const neet::NRECT all(0, 0, 300, 200);
    neet::UpdateHalftoneScreen(h, screen, grey, &all, 0, 0);
    for (int col : {1, 2}) {
        EXPECT_EQ(screen.Tile(col, 1), nullptr) << col;
        EXPECT_EQ(screen.TileColor(col, 1).value, 0) << col;
    }
    EXPECT_EQ(screen.Tile(0, 1), nullptr);  // never had grey: stays empty
    ASSERT_NE(screen.Tile(0, 0), nullptr);
    ASSERT_NE(screen.Tile(1, 0), nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(screen.PixelGet(x, y).value, h.DitherPixel(x, y, grey.PixelGet(x, y).value) & 1)
                << x << "," << y;
}

}  // namespace
